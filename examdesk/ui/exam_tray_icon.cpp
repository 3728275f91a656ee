/*
 * Draws the icon's picture at run time and puts it in a tray icon owned by `owner`, shown only
 * where a tray is available.
 */
#include "ui/exam_tray_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace examdesk {
namespace {

QIcon ExamIcon() {
    QPixmap picture(48, 48);
    picture.fill(QColor(0, 90, 170));
    QPainter painter(&picture);
    // Qt matches another font when this one is missing; the size and weight still apply.
    QFont font("黑体");
    font.setPixelSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, "考");
    return QIcon(picture);
}

}  // namespace

QSystemTrayIcon* MakeExamTrayIcon(QObject* owner, const QString& tip) {
    auto* tray = new QSystemTrayIcon(ExamIcon(), owner);
    tray->setToolTip(tip);
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray->show();
    return tray;
}

}  // namespace examdesk
