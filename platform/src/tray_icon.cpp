/*
 * Puts a tray icon beside a window that brings the window back when the icon is activated, and
 * draws one-character icons for it. Whether a notification area exists can be overridden for tests
 * through one process-wide setting.
 */
#include "platform/tray_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace platform {

TrayIcon::TrayIcon(QWidget* window, const QIcon& icon, const QString& tip)
    : QObject(window), window_(window), icon_(new QSystemTrayIcon(icon, this)) {
    icon_->setToolTip(tip);
    connect(icon_, &QSystemTrayIcon::activated, this, [this] { BringWindowBack(); });
    // Shown only if a notification area exists at construction; otherwise it stays hidden here.
    if (QSystemTrayIcon::isSystemTrayAvailable()) icon_->show();
}

namespace {

std::optional<bool>& NotificationAreaForTests() {
    static std::optional<bool> available;
    return available;
}

}  // namespace

bool NotificationAreaAvailable() {
    // An override set for tests wins; while it is unset, the platform's own answer is used.
    return NotificationAreaForTests().value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void SetNotificationAreaForTests(std::optional<bool> available) {
    NotificationAreaForTests() = available;
}

bool TrayIcon::IsShown() const { return icon_->isVisible(); }

QString TrayIcon::Tip() const { return icon_->toolTip(); }

void TrayIcon::SetTip(const QString& tip) { icon_->setToolTip(tip); }

void TrayIcon::BringWindowBack() {
    if (window_) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
    emit Activated();
}

QIcon CharacterIcon(const QString& character, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x5f, 0xbf));
    painter.setPen(Qt::NoPen);
    // The corner radius is a sixth of the side and the glyph three quarters of it: size 32 gives a
    // radius of about 5.3 and a 24-pixel glyph.
    painter.drawRoundedRect(picture.rect(), size / 6.0, size / 6.0);
    QFont font;
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, character);
    painter.end();
    return QIcon(picture);
}

}  // namespace platform
