#pragma once
// 画板_page and the other canvases: a surface that keeps the texts written on
// it at a position, each in the font and colours the canvas had when it was
// written, and the controls placed on it.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace examdesk {

class SheetCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SheetCanvas(QWidget* parent = nullptr);

    // The canvas's current text font and colours; a background of nullopt
    // leaves the canvas showing behind the text.
    void SetTextFont(const QFont& font) { text_font_ = font; }
    void SetTextColour(const QColor& colour) { text_colour_ = colour; }
    void SetTextBackground(std::optional<QColor> colour) { text_background_ = colour; }

    // Writes `text` (lines split at CR LF or LF) with its top-left corner at
    // (x, y) in the current font and colours.
    void WriteTextAt(int x, int y, const QString& text);

    struct WrittenText {
        QPoint at;
        QString text;
        QFont font;
        QColor colour;
        std::optional<QColor> background;
    };
    const std::vector<WrittenText>& written() const { return written_; }
    // Where one written text stands, all its lines together.
    static QRect TextRect(const WrittenText& written);
    // The height of one line of `font` on the canvas.
    static int LineHeight(const QFont& font);
    void ClearWritten();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont text_font_;
    QColor text_colour_{Qt::black};
    std::optional<QColor> text_background_;
    std::vector<WrittenText> written_;
};

}  // namespace examdesk
