/*
 * Tests a DropTarget that registers a window and passes local file paths dropped on the window or
 * its children to a callback, and a TrayIcon that must also work where no notification area
 * exists. DropOn imitates a drag by sending a drag-enter event and then a drop event directly, so
 * no real drag is needed.
 */
#include "platform/drop_target.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/tray_icon.h"
#include "support/qt_printers.h"

namespace platform {
namespace {

// Sends a drag over `target` and drops it; true when the drop was taken.
bool DropOn(QWidget* target, QMimeData& data) {
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter counts as not taken, and then no drop is sent.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST(DropTarget, FilesDroppedAnywhereOnTheWindowArriveAsCrLfJoinedPaths) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    QStringList received;
    new DropTarget(&window, [&](const QString& paths) { received << paths; });
    window.show();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.edb"),
                   QUrl::fromLocalFile(QString::fromUtf8("/tmp/考试 b.EDT")),
                   QUrl("http://example.com/c.edb")});
    files.setText("file:///tmp/a.edb");  // what an edit box would take
    // Dropping on the child edit box must reach the target and not the edit box, which is why the
    // same data then arrives twice and the edit stays empty.
    EXPECT_TRUE(DropOn(edit, files));
    EXPECT_TRUE(DropOn(&window, files));
    ASSERT_EQ(received.size(), 2);
    // Only local files are kept: the http URL is left out, and the two paths keep their case and
    // spaces and are joined with CR LF.
    EXPECT_EQ(received[0], QString::fromUtf8("/tmp/a.edb\r\n/tmp/考试 b.EDT"));
    EXPECT_EQ(edit->text(), "") << "the edit box did not take the drop";

    QMimeData web;
    web.setUrls({QUrl("http://example.com/c.edb")});
    // A drag that holds no local file is refused and never reaches the callback.
    EXPECT_FALSE(DropOn(&window, web));
    EXPECT_EQ(received.size(), 2);
}

TEST(DropTarget, OtherWindowsAndEndedRegistrationsGetNothing) {
    QWidget window;
    QWidget other;
    int drops = 0;
    auto* target = new DropTarget(&window, [&](const QString&) { ++drops; });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.edb")});
    other.setAcceptDrops(true);
    // The other window accepts drops itself, so the drag does reach it, but only the registered
    // window reports drops.
    DropOn(&other, files);
    EXPECT_EQ(drops, 0);
    // Deleting the target switches off drop acceptance on the window it registered.
    delete target;
    EXPECT_FALSE(window.acceptDrops());
    DropOn(&window, files);
    EXPECT_EQ(drops, 0);
}

TEST(TrayIcon, WithoutANotificationAreaNothingFailsAndClicksBringTheWindowBack) {
    QWidget window;
    window.showMinimized();
    TrayIcon tray(&window, CharacterIcon(QString::fromUtf8("考")), QString::fromUtf8("考试系统!"));
    EXPECT_EQ(tray.Tip(), QString::fromUtf8("考试系统!"));
    int activated = 0;
    QObject::connect(&tray, &TrayIcon::Activated, [&] { ++activated; });
    // Called directly in place of a tray click, it must emit Activated once and restore the
    // minimized window.
    tray.BringWindowBack();
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(window.isMinimized());
    // The first size a CharacterIcon offers is 48 by 48.
    EXPECT_EQ(CharacterIcon("x").availableSizes().value(0), QSize(48, 48));
}

}  // namespace
}  // namespace platform
