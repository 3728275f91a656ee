// A server notice on the smallest screen the school machines have, 1024x768:
// the box stays on the screen, its text scrolls, and every line of it, the
// line saying that text was left out too, can be read.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "core/server_messages.h"
#include "core/server_notice.h"
#include "platform/qt_dialogs.h"
#include "store/gbk.h"
#include "support/drive_modal.h"

namespace examdesk {
namespace {

// Before the application object exists: this executable's screen is
// 1024x768, whoever starts it.
const bool kOnSmallScreen = [] {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + SMALL_SCREEN_CONFIG);
    return true;
}();

struct SeenNotice {
    QRect screen;
    QRect frame;
    QRect ok_button;          // on the screen
    QString text;
    int label_height = 0;     // the label as laid out
    int text_height = 0;      // what its whole text needs at its width
    int label_bottom_seen = -1;  // label rows in view with the text scrolled to its end
    bool label_within_width = false;  // the label's right edge is in view
};

// `box_text` is UTF-8, as NoticeBoxText gives it.
SeenNotice ShowNotice(const std::string& box_text) {
    SeenNotice seen;
    platform::test_support::WhenModalShown([&seen](QWidget* box) {
        QApplication::processEvents();
        seen.screen = box->screen()->availableGeometry();
        seen.frame = box->frameGeometry();
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            seen.ok_button = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        if (label != nullptr) {
            seen.text = label->text();
            seen.label_height = label->height();
            seen.text_height = label->heightForWidth(label->width());
            QWidget* holder = box->findChild<QScrollArea*>() != nullptr
                                  ? box->findChild<QScrollArea*>()->viewport()
                                  : static_cast<QWidget*>(box);
            const int right = label->mapTo(holder, QPoint(label->width(), 0)).x();
            seen.label_within_width = right <= holder->width();
            if (auto* scroll = box->findChild<QScrollArea*>()) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QApplication::processEvents();
                const QRect in_view = scroll->viewport()->rect();
                seen.label_bottom_seen =
                    in_view.intersected(QRect(label->mapTo(scroll->viewport(), QPoint(0, 0)),
                                              label->size()))
                        .bottom() -
                    label->mapTo(scroll->viewport(), QPoint(0, 0)).y();
            } else {
                const QRect in_box = box->rect().intersected(
                    QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
                seen.label_bottom_seen = in_box.bottom() - label->mapTo(box, QPoint(0, 0)).y();
            }
        }
        platform::test_support::ClickButtonWithText(box, QString::fromUtf8("确定"));
    });
    platform::QtDialogs dialogs;
    dialogs.Message(box_text, "来自服务器的通告!", store::box::kIconInformation, 0);
    return seen;
}

TEST(SmallScreen, ATwentyMegabyteNoticeCanBeReadToItsCutLine) {
    ASSERT_TRUE(kOnSmallScreen);
    ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    const std::string line = store::gbk("考试将于十分钟后结束，请检查答卷。");
    const std::string latin = "Please_check_your_answers_before_the_end_of_the_exam.";
    const struct {
        const char* name;
        std::string piece;
    } notices[] = {
        {"one paragraph", line},
        {"lines", line + "\r\n"},
        {"short lines", "a\n"},
        {"words", latin + " "},
    };
    for (const auto& n : notices) {
        std::string notice;
        notice.reserve(20u << 20);
        while (notice.size() < (20u << 20)) notice += n.piece;
        const std::string box_text = NoticeBoxText(BuildServerNotice(notice));
        const SeenNotice seen = ShowNotice(box_text);
        EXPECT_TRUE(seen.screen.contains(seen.frame))
            << n.name << ": box at " << seen.frame.x() << "," << seen.frame.y() << " "
            << seen.frame.width() << "x" << seen.frame.height();
        EXPECT_TRUE(seen.screen.contains(seen.ok_button)) << n.name;
        EXPECT_TRUE(seen.text.endsWith(QString::fromUtf8(kNoticeCutLine))) << n.name;
        // Every line of the text is in the label, and the label's last row
        // comes into view.
        EXPECT_GE(seen.label_height, seen.text_height) << n.name;
        EXPECT_EQ(seen.label_bottom_seen, seen.label_height - 1) << n.name;
        EXPECT_TRUE(seen.label_within_width) << n.name;
    }
}

}  // namespace
}  // namespace examdesk
