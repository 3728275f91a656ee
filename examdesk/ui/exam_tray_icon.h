#pragma once
// The notification-area icon of the single-question window: a 48 x 48
// picture of the character 考 with a tip. Where the desktop has no
// notification area the icon exists but shows nowhere.

#include <QString>
#include <QSystemTrayIcon>

namespace examdesk {

QSystemTrayIcon* MakeExamTrayIcon(QObject* owner, const QString& tip);

}  // namespace examdesk
