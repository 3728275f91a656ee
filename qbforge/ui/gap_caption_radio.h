#pragma once
// A radio button whose caption has gaps that edit boxes stand in: the
// random export's "从[单选题]中选      条，..." and the score rules'
// "分值统一为：　　分". The caption text stays as designed; it is drawn with
// each run of spaces (ASCII or full-width) widened to a fixed gap, so a box
// fits whatever the font's space width.

#include <QRadioButton>
#include <QRect>
#include <QVector>

namespace qbforge {

class GapCaptionRadio : public QRadioButton {
    Q_OBJECT
public:
    GapCaptionRadio(const QString& caption, int gap_width, QWidget* parent);

    // The gaps in caption order, in the parent's coordinates.
    QVector<QRect> GapRects() const;
    // Gaps of another width, for boxes that must hold more than designed.
    void SetGapWidth(int gap_width);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    struct Piece {
        QString text;  // empty for a gap
        QRect rect;    // in the button's coordinates
    };
    QVector<Piece> Layout() const;

    int gap_width_;
};

}  // namespace qbforge
