#pragma once
// A framed group with a caption, as the answer sheet and the single-question
// window use them: the caption has a colour of its own (the marks of the
// submission are caption colours) and the group a background colour; the
// controls inside keep their own colours.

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor caption_colour_{Qt::black};
    QColor background_{Qt::white};
};

}  // namespace examdesk
