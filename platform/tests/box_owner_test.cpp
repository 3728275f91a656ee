// Every box and dialog belongs to the window it is shown for: the program's
// active window, a pinned one included, or its main window when none is
// active. The boxes are the real ones, driven offscreen.
#include "platform/box_owner.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/installed_dialogs.h"
#include "platform/password_dialog.h"
#include "platform/qt_dialogs.h"
#include "platform/timed_message.h"
#include "support/drive_modal.h"
#include "support/renewed_window.h"

namespace platform {
namespace {

using test_support::WhenModalShown;

struct ShownBox {
    QWindow* transient_parent = nullptr;
    QPoint centre;
};

// Shows a window as the user would see it, active.
std::unique_ptr<QWidget> ShowWindow(QRect geometry, Qt::WindowFlags flags = {}) {
    auto window = std::make_unique<QWidget>(nullptr, flags);
    window->setGeometry(geometry);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    return window;
}

// Notes where the next box stands and whose it is, then closes it.
void NoteAndClose(ShownBox& shown) {
    WhenModalShown([&shown](QWidget* box) {
        shown.transient_parent = box->windowHandle()->transientParent();
        shown.centre = box->geometry().center();
        static_cast<QDialog*>(box)->reject();
    });
}

struct BoxKind {
    const char* name;
    std::function<void()> show;
};

std::vector<BoxKind> EveryKindOfBox(store::Dialogs& dialogs) {
    store::FileDialogRequest files;
    files.title = "打开";
    files.start_folder = QFile::encodeName(QDir::tempPath()).toStdString();
    return {
        {"message", [&dialogs] { dialogs.Message("文字", "标题", store::box::kYesNo); }},
        {"timed message",
         [] { ShowTimedMessage("从右下角打开它！", "恢复窗口可单击右下角的‘考’", 60000); }},
        {"input", [&dialogs] { dialogs.Input("请输入姓名", "姓名"); }},
        {"password input", [&dialogs] { dialogs.PasswordInput("密码", "密码"); }},
        {"open file", [&dialogs, files] { dialogs.OpenFile(files); }},
        {"save file", [&dialogs, files] { dialogs.SaveFile(files); }},
        {"library password", [] { ShowPasswordDialog(""); }},
    };
}

TEST(BoxOwner, EveryBoxBelongsToTheActiveWindowAndStandsOnItsMiddle) {
    QtDialogs qt_dialogs;
    store::Dialogs& dialogs = qt_dialogs;
    ScopedDialogs installed(dialogs);
    auto other = ShowWindow({0, 0, 300, 200});
    auto window = ShowWindow({10, 20, 780, 550});
    for (const BoxKind& kind : EveryKindOfBox(dialogs)) {
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        ShownBox shown;
        NoteAndClose(shown);
        kind.show();
        EXPECT_EQ(shown.transient_parent, window->windowHandle()) << kind.name;
        EXPECT_LE((shown.centre - window->geometry().center()).manhattanLength(), 2)
            << kind.name;
    }
}

// A window kept on top hid every box without an owner; its own boxes stand
// above it.
TEST(BoxOwner, BoxOfAPinnedWindowBelongsToIt) {
    QtDialogs qt_dialogs;
    store::Dialogs& dialogs = qt_dialogs;
    ScopedDialogs installed(dialogs);
    auto main_window = ShowWindow({0, 0, 780, 550});
    SetMainWindow(main_window.get());
    auto pinned = ShowWindow({20, 20, 810, 549}, Qt::Window | Qt::WindowStaysOnTopHint);
    ShownBox shown;
    NoteAndClose(shown);
    dialogs.Message("来自服务器的通告", "来自服务器的通告!", store::box::kIconInformation);
    EXPECT_EQ(shown.transient_parent, pinned->windowHandle());

    // In the background, a box goes to the pinned window while the main
    // window is hidden, and to the main window while it is shown.
    main_window->hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(BoxOwner(), pinned.get());
    main_window->show();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(BoxOwner(), main_window.get());
    SetMainWindow(nullptr);
}

using test_support::RenewedWindow;

// Its open box follows it into the new native window instead of being left
// pointing at a window that is gone (and behind the new one).
TEST(BoxOwner, OpenBoxFollowsItsWindowIntoANewNativeWindow) {
    QtDialogs qt_dialogs;
    store::Dialogs& dialogs = qt_dialogs;
    RenewedWindow window;
    window.setGeometry(10, 20, 600, 400);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    const WId first_id = window.winId();
    QWindow* owner_after = nullptr;
    WhenModalShown([&](QWidget* box) {
        window.Renew();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        owner_after = box->windowHandle()->transientParent();
        static_cast<QDialog*>(box)->reject();
    });
    dialogs.Message("来自服务器的通告", "来自服务器的通告!", store::box::kIconInformation);
    ASSERT_NE(window.winId(), first_id);
    EXPECT_EQ(owner_after, window.windowHandle());
}

// The owner is not the box's parent: a window destroyed while its box is
// open leaves the box, and the answer given there, in place.
TEST(BoxOwner, WindowDestroyedUnderItsBoxDoesNotTakeTheAnswer) {
    QtDialogs qt_dialogs;
    store::Dialogs& dialogs = qt_dialogs;
    auto window = ShowWindow({100, 100, 400, 300});
    WhenModalShown([&window](QWidget* box) {
        window.reset();
        QApplication::processEvents();
        auto* input = static_cast<QInputDialog*>(box);
        input->setTextValue(QString::fromUtf8("张三"));
        input->accept();
    });
    EXPECT_EQ(dialogs.Input("请输入姓名", "姓名"), std::optional<std::string>("张三"));
}

}  // namespace
}  // namespace platform
