#pragma once
// A notification-area icon with a tip for a window. Any click on it brings
// the window back (normal state, in front) and then says so. Where the
// desktop has no notification area nothing shows and nothing fails.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QSystemTrayIcon;

namespace platform {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The TrayIcon lives as a child of `window`; it goes with it.
    TrayIcon(QWidget* window, const QIcon& icon, const QString& tip);

    bool IsShown() const;
    QString Tip() const;
    void SetTip(const QString& tip);

    // What a click does; also for tests.
    void BringWindowBack();

signals:
    void Activated();

private:
    QPointer<QWidget> window_;
    QSystemTrayIcon* icon_;
};

// Whether the desktop has a notification area for such an icon. Where it has
// none, a window minimises to the task bar only, and what the program says
// about finding it again must say so. Tests decide with
// SetNotificationAreaForTests (nullopt: ask the desktop again).
bool NotificationAreaAvailable();
void SetNotificationAreaForTests(std::optional<bool> available);

// A square picture holding one character, for icons that the programs draw
// rather than ship (the exam client's '考').
QIcon CharacterIcon(const QString& character, int size = 48);

}  // namespace platform
