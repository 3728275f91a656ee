#include "platform/line_edit_width.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace platform {

int LineEditWidthFor(const QLineEdit& box, const QString& text) {
    const QFontMetrics metrics(box.font());
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // QLineEdit keeps this much free beside its text, each side; the cursor
    // after the last character and the last glyph's overhang take two more
    // pixels.
    constexpr int kEditHorizontalMargin = 2;
    const QMargins margins = box.textMargins();
    const QSize contents(metrics.horizontalAdvance(text) + 2 * kEditHorizontalMargin +
                             margins.left() + margins.right() + 2,
                         metrics.height());
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &box).width();
}

}  // namespace platform
