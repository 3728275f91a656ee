#pragma once
// A framed group with a caption, as the answer sheet and the single-question
// window use them: the caption has a colour of its own (the marks of the
// submission are caption colours) and the group a background colour; the
// controls inside keep their own colours. No control covers the caption: the
// rows of a control that reach into the caption's band are masked off (a
// button stands one row into a 12-pixel caption as designed).

#include <QColor>
#include <QString>
#include <QWidget>

namespace examdesk {

class CaptionGroup : public QWidget {
    Q_OBJECT
public:
    explicit CaptionGroup(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetCaptionColour(const QColor& colour);
    QColor CaptionColour() const { return caption_colour_; }
    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }
    // Where the caption is painted over the frame (empty without a caption);
    // the text may be cut to the group's width.
    QRect CaptionRect() const;
    // The rows the caption's glyphs may take, over the caption's width; the
    // controls are kept out of it.
    QRect CaptionBand() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void paintEvent(QPaintEvent* event) override;

private:
    int CaptionBaseline() const;
    void KeepControlOffCaption(QWidget* control) const;
    void KeepControlsOffCaption();

    QString caption_;
    QColor caption_colour_{Qt::black};
    QColor background_{Qt::white};
};

}  // namespace examdesk
