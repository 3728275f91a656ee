#include "ui/sheet_canvas.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace examdesk {

SheetCanvas::SheetCanvas(QWidget* parent) : QWidget(parent), text_font_(font()) {
    setAutoFillBackground(true);
}

void SheetCanvas::WriteTextAt(int x, int y, const QString& text) {
    written_.push_back({QPoint(x, y), text, text_font_, text_colour_, text_background_});
    update();
}

void SheetCanvas::ClearWritten() {
    written_.clear();
    update();
}

namespace {

QStringList Lines(const QString& text) {
    static const QRegularExpression line_break("\r?\n");
    return text.split(line_break);
}

}  // namespace

int SheetCanvas::LineHeight(const QFont& font) {
    // The sheet leaves room below its last group for lines as high as the
    // designed 黑体's pixel size; the faces standing in add leading on top,
    // which pushed the second line of the score below what the scroll bar
    // reaches. Their Chinese glyphs fit the pixel size.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
}

QRect SheetCanvas::TextRect(const WrittenText& written) {
    const QFontMetrics metrics(written.font);
    const QStringList lines = Lines(written.text);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return QRect(written.at, QSize(width, LineHeight(written.font) * static_cast<int>(lines.size())));
}

void SheetCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const WrittenText& written : written_) {
        painter.setFont(written.font);
        const QFontMetrics metrics(written.font);
        const int line_height = LineHeight(written.font);
        int top = written.at.y();
        for (const QString& line : Lines(written.text)) {
            const QRect box(written.at.x(), top, metrics.horizontalAdvance(line), line_height);
            if (written.background) painter.fillRect(box, *written.background);
            painter.setPen(written.colour);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            top += line_height;
        }
    }
}

}  // namespace examdesk
