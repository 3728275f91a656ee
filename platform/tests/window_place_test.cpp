// A window keeps its place when it is shown again and when it gets a new
// native window, and a box shown over it afterwards is centred where it now
// stands.
#include "platform/window_place.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/box_owner.h"
#include "platform/qt_dialogs.h"
#include "support/drive_modal.h"
#include "support/renewed_window.h"

namespace platform {
namespace {

using test_support::RenewedWindow;

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(WindowPlace, WindowComesBackWhereItStoodAndItsBoxIsCentredThere) {
    RenewedWindow window;
    KeepWindowPlace(window);
    window.resize(500, 300);
    window.show();
    window.activateWindow();
    Settle();
    const QPoint place(137, 91);
    window.move(place);
    Settle();

    window.hide();  // the single-question window stands in for it
    Settle();
    window.show();
    Settle();
    EXPECT_EQ(window.pos(), place);

    const WId first_id = window.winId();
    window.Renew();  // as the paper's browser does
    Settle();
    ASSERT_NE(window.winId(), first_id);
    EXPECT_EQ(window.pos(), place);

    window.activateWindow();
    Settle();
    QPoint box_centre;
    test_support::WhenModalShown([&box_centre](QWidget* box) {
        box_centre = box->frameGeometry().center();
        static_cast<QDialog*>(box)->reject();
    });
    QtDialogs dialogs;
    dialogs.Message("交卷后不可再做题了。", "再次警告！", store::box::kIconWarning, 0);
    EXPECT_LE((box_centre - window.frameGeometry().center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace platform
