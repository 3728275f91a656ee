#include "ui/sheet_canvas.h"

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

void SheetCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    static const QRegularExpression line_break("\r?\n");
    for (const WrittenText& written : written_) {
        painter.setFont(written.font);
        const QFontMetrics metrics(written.font);
        int top = written.at.y();
        for (const QString& line : written.text.split(line_break)) {
            const QRect box(written.at.x(), top, metrics.horizontalAdvance(line), metrics.height());
            if (written.background) painter.fillRect(box, *written.background);
            painter.setPen(written.colour);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, line);
            top += metrics.height();
        }
    }
}

}  // namespace examdesk
