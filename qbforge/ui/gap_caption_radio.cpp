/*
 * Splits the caption into pieces line by line: text runs measured with the button's font, and gaps
 * of a fixed width. Painting and the size hint both use this one layout, so what is drawn matches
 * the space the button asks for. GapRects gives the gap rectangles in the parent's coordinates,
 * shrunk by one pixel on each side, for edit boxes to sit over. SetGapWidth changes the width,
 * then asks for a new layout and a repaint.
 */
#include "ui/gap_caption_radio.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace qbforge {
namespace {

// The ASCII space and the full-width space (U+3000) both count as spaces.
bool IsSpace(QChar c) { return c == QChar(' ') || c == QChar(0x3000); }

}  // namespace

GapCaptionRadio::GapCaptionRadio(const QString& caption, int gap_width, QWidget* parent)
    : QRadioButton(caption, parent), gap_width_(gap_width) {}

QVector<GapCaptionRadio::Piece> GapCaptionRadio::Layout() const {
    const QFontMetrics metrics(font());
    const QStringList lines = text().split('\n');
    // Text starts after the indicator's width plus the style's label spacing, so it never overlaps
    // the circle.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
                       style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
    // Each line is at least the font's height, or an equal share of the button's height if that is
    // larger. For example, a height of 48 with 2 lines and a font height of 16 gives lines of 24,
    // and top = (48 - 48) / 2 = 0.
    const int line_height = std::max(metrics.height(), height() / std::max<int>(1, lines.size()));
    const int top = (height() - line_height * static_cast<int>(lines.size())) / 2;
    QVector<Piece> pieces;
    for (int line = 0; line < lines.size(); ++line) {
        const QString& text = lines[line];
        int x = indent;
        const int y = top + line * line_height;
        qsizetype i = 0;
        while (i < text.size()) {
            qsizetype j = i;
            // Two or more spaces make a gap; one space is text.
            const bool gap = IsSpace(text[i]) && i + 1 < text.size() && IsSpace(text[i + 1]);
            // A gap run goes on over spaces; a text run stops only before a pair of spaces. So "从
            // 条" gives the text "从", then a gap over both spaces, then the text "条".
            while (j < text.size() && (gap ? IsSpace(text[j])
                                           : !(IsSpace(text[j]) && j + 1 < text.size() &&
                                               IsSpace(text[j + 1])))) {
                ++j;
            }
            const QString piece = gap ? QString() : text.mid(i, j - i);
            const int width = gap ? gap_width_ : metrics.horizontalAdvance(piece);
            pieces.push_back({piece, QRect(x, y, width, line_height)});
            x += width;
            i = j;
        }
    }
    return pieces;
}

QVector<QRect> GapCaptionRadio::GapRects() const {
    QVector<QRect> gaps;
    for (const Piece& piece : Layout()) {
        // Text pieces are skipped; only the empty gap pieces become box rectangles.
        if (piece.text.isEmpty()) gaps.push_back(piece.rect.translated(pos()).adjusted(1, 1, -1, -1));
    }
    return gaps;
}

void GapCaptionRadio::SetGapWidth(int gap_width) {
    gap_width_ = gap_width;
    updateGeometry();
    update();
}

QSize GapCaptionRadio::sizeHint() const {
    int right = 0;
    int bottom = 0;
    for (const Piece& piece : Layout()) {
        right = std::max(right, piece.rect.right());
        bottom = std::max(bottom, piece.rect.bottom());
    }
    // QRect::right and bottom are inclusive, so +2 leaves one pixel beyond the last covered column
    // and row.
    return {right + 2, bottom + 2};
}

void GapCaptionRadio::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without clearing the text, the style would also draw the caption with its narrow spaces
    // under the pieces.
    option.text.clear();
    // The indicator alone, in the middle of the button's height.
    style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
    const QVector<Piece> pieces = Layout();
    // A disabled button takes its text colour from the Disabled group, so the pieces grey out the
    // way a normal caption would.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    for (const Piece& piece : pieces) {
        // Gaps draw nothing; the edit boxes placed over them fill the space.
        if (!piece.text.isEmpty()) painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter, piece.text);
    }
}

}  // namespace qbforge
