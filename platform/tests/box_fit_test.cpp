// Real message boxes fit the desktop: the whole caption fits beside the
// window manager's icon and buttons, a long text scrolls inside a box that
// stays on the screen with its buttons in view, and a box over a window at
// the screen's edge stays on the screen.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <memory>

#include "platform/installed_dialogs.h"
#include "platform/qt_dialogs.h"
#include "support/drive_modal.h"

namespace platform {
namespace {

using test_support::ClickButtonWithText;
using test_support::WhenModalShown;

struct SeenBox {
    QRect frame;
    int caption_width = 0;  // the caption in bold, as title bars set it
    QRect ok_button;        // on the screen
    bool text_scrolls = false;
    QString text;
};

SeenBox ShowAndLook(const std::string& text, const std::string& caption) {
    SeenBox seen;
    WhenModalShown([&seen](QWidget* box) {
        QApplication::processEvents();
        seen.frame = box->frameGeometry();
        QFont bold = box->font();
        bold.setBold(true);
        seen.caption_width = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8("确定")) {
                seen.ok_button = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            }
        }
        auto* scroll = box->findChild<QScrollArea*>();
        seen.text_scrolls = scroll != nullptr && scroll->widget() != nullptr &&
                            scroll->widget()->height() > scroll->viewport()->height();
        seen.text = static_cast<QMessageBox*>(box)->text();
        ClickButtonWithText(box, QString::fromUtf8("确定"));
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.Message(text, caption, store::box::kIconInformation, 0), store::answer::kOk);
    return seen;
}

std::unique_ptr<QWidget> ShownWindow(QRect geometry) {
    auto window = std::make_unique<QWidget>();
    window->setGeometry(geometry);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    return window;
}

TEST(BoxFit, WholeCaptionFitsBesideTheTitleBarsButtons) {
    auto owner = ShownWindow({100, 100, 400, 300});
    // Short texts under captions of every length the programs use.
    const struct {
        const char* caption;
        const char* text;
    } cases[] = {
        {"警告", "x"},
        {"已经有程序运行！", "请先关闭它"},
        {"你已经交过卷了，导出错题吗？", "是"},
        {"来自服务器的通告!", ""},
    };
    for (const auto& c : cases) {
        const SeenBox seen = ShowAndLook(c.text, c.caption);
        // Room for the caption and at least an icon and three buttons.
        EXPECT_GE(seen.frame.width(), seen.caption_width + 4 * 24) << c.caption;
    }
}

TEST(BoxFit, LongNoticeScrollsInABoxThatFitsTheScreen) {
    auto owner = ShownWindow({100, 100, 400, 300});
    std::string notice;
    while (notice.size() < 10 * 1024) notice += "考试将于十分钟后结束，请检查答卷。\n";
    const QRect screen = owner->screen()->availableGeometry();

    const SeenBox seen = ShowAndLook(notice, "来自服务器的通告!");
    EXPECT_TRUE(screen.contains(seen.frame)) << "box at " << seen.frame.x() << "," << seen.frame.y()
                                             << " " << seen.frame.width() << "x" << seen.frame.height();
    EXPECT_FALSE(seen.ok_button.isEmpty());
    EXPECT_TRUE(screen.contains(seen.ok_button));
    EXPECT_TRUE(seen.text_scrolls);
    EXPECT_EQ(seen.text, QString::fromStdString(notice));

    // A text that fits shows as it always did, without a scrolling area.
    EXPECT_FALSE(ShowAndLook("考试将于十分钟后结束。", "来自服务器的通告!").text_scrolls);
}

TEST(BoxFit, BoxOverAWindowAtTheScreensEdgeStaysOnTheScreen) {
    auto probe = ShownWindow({0, 0, 100, 100});
    const QRect screen = probe->screen()->availableGeometry();
    probe.reset();
    auto owner = ShownWindow({screen.right() - 120, screen.bottom() - 80, 400, 300});
    const SeenBox seen = ShowAndLook("请检查答卷，交卷后不可再做题了。", "再次警告！");
    EXPECT_TRUE(screen.contains(seen.frame));
}

}  // namespace
}  // namespace platform
