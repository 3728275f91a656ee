// Texts of the exam client fit the boxes they were designed for, in the fonts
// the programs use: measured with the real controls' fonts against their
// rectangles, and pictured for a person to look at.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "core/countdown_text.h"
#include "core/to_text.h"
#include "store/gbk.h"
#include "support/text_fit.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/caption_group.h"
#include "ui/question_window.h"
#include "ui/sheet_canvas.h"

namespace examdesk {
namespace {

using platform::test_support::ButtonCaptions;
using platform::test_support::ExpectAllFit;
using platform::test_support::LabelText;
using platform::test_support::SeenLabelText;
using platform::test_support::TextBox;

// `text` in a status part, as far as the bar shows it: up to the bar's
// right edge.
TextBox StatusPart(const QStatusBar* bar, int part, const std::string& text) {
    const auto parts = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    return SeenLabelText(parts.at(part), QString::fromStdString(text));
}

// The longest texts the clocks show.
std::string LongestDateTime() {
    std::tm late{};
    late.tm_year = 2026 - 1900;
    late.tm_mon = 11;
    late.tm_mday = 24;
    late.tm_hour = 23;
    late.tm_min = 59;
    late.tm_sec = 59;
    return store::GbkToUtf8(DateTimeText(late));
}
constexpr int32_t kLongestExam = 99 * 60 + 59;

// A group's caption stands clear of its controls: every pixel of the caption
// band that the group paints alone is the same with its controls drawn.
void ExpectCaptionClear(CaptionGroup* group) {
    const QString caption = group->Caption();
    const int text_width = QFontMetrics(group->font()).horizontalAdvance(caption);
    EXPECT_LE(text_width, group->CaptionRect().width()) << caption.toStdString();
    QImage alone(group->size(), QImage::Format_RGB32);
    group->render(&alone, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QImage with_controls(group->size(), QImage::Format_RGB32);
    group->render(&with_controls, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QRect band = group->CaptionBand() & group->rect();
    ASSERT_FALSE(band.isEmpty()) << caption.toStdString();
    int ink = 0;
    int covered = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            if (alone.pixel(x, y) == group->Background().rgb()) continue;
            ++ink;
            if (with_controls.pixel(x, y) != alone.pixel(x, y)) ++covered;
        }
    }
    EXPECT_GT(ink, 0) << caption.toStdString();
    EXPECT_EQ(covered, 0) << caption.toStdString() << ": " << covered << " of " << ink
                          << " caption pixels under a control";
}

class TextFitTest : public testing::DemoExam {
protected:
    void Save(QWidget& w, const char* name) {
        QTest::qWait(300);  // the page paints a little after it is written
        EXPECT_TRUE(w.grab().save(QString::fromStdString(ArtifactPath(name)))) << name;
    }
    QStatusBar* StatusBarOf(QWidget& w) { return w.findChild<QStatusBar*>("状态条1"); }
};

TEST_F(TextFitTest, AnswerSheetCaptionsButtonsAndHeadingsFitTheirBoxes) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    window().resize(774, 518);
    ExpectAllFit({LabelText(window().findChild<QLabel*>("标签_考生守则"))});
    ExpectAllFit(ButtonCaptions(window()));
    for (int i = 1; i <= sheet().GroupCount(); ++i) ExpectCaptionClear(sheet().Group(i));

    // Headings: on the page and clear of the groups below them.
    const SheetCanvas& page = *window().page();
    ASSERT_FALSE(page.written().empty());
    for (const SheetCanvas::WrittenText& heading : page.written()) {
        const QRect box = SheetCanvas::TextRect(heading);
        EXPECT_TRUE(page.rect().contains(box)) << heading.text.toStdString();
        for (int i = 1; i <= sheet().GroupCount(); ++i) {
            EXPECT_FALSE(sheet().Group(i)->geometry().intersects(box))
                << heading.text.toStdString();
        }
    }

    // One tick of the countdown and of the clock, so the status bar shows them.
    QMetaObject::invokeMethod(static_cast<QObject*>(window().countdown_timer()), "timeout");
    QMetaObject::invokeMethod(static_cast<QObject*>(window().clock_timer()), "timeout");
    QScrollBar* bar = window().findChild<QScrollBar*>("纵向滚动条1");
    bar->setValue(bar->maximum());
    Save(window(), "exam_window_sheet_end.png");

    window().findChild<QPushButton*>("按钮_收缩")->click();
    ASSERT_TRUE(window().collapsed());
    ExpectAllFit({StatusPart(StatusBarOf(window()), 1, CountdownText(kLongestExam)),
                  StatusPart(StatusBarOf(window()), 2, LongestDateTime())});
    Save(window(), "exam_window_collapsed.png");
    window().findChild<QPushButton*>("按钮_收缩")->click();
}

// The score written below the last group after the submission has two lines.
// With the stand-in face's taller lines the second ran into the strip at the
// sheet's end that the scroll bar never brings into view, and was cut off.
TEST_F(TextFitTest, BothLinesOfTheScoreShowWithTheSheetScrolledToItsEnd) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueAnswer(store::answer::kOk);
    sheet().SubmitButton()->click();
    ASSERT_TRUE(session().submitted);
    const SheetCanvas& page = *window().page();
    ASSERT_FALSE(page.written().empty());
    const SheetCanvas::WrittenText& score = page.written().back();
    ASSERT_TRUE(score.text.contains("\n")) << score.text.toStdString();
    EXPECT_TRUE(page.rect().contains(SheetCanvas::TextRect(score)));

    QScrollBar* bar = window().findChild<QScrollBar*>("纵向滚动条1");
    bar->setValue(bar->maximum());
    const QWidget* viewport = window().findChild<QWidget*>("画板_backgroup");
    const QRect seen = SheetCanvas::TextRect(score).translated(page.pos());
    EXPECT_TRUE(viewport->rect().contains(seen))
        << "score lines " << seen.top() << ".." << seen.bottom() << ", viewport height "
        << viewport->height();
    // The lines stand one below the other: a Chinese line's ink fits its step.
    EXPECT_LE(QFontMetrics(score.font).tightBoundingRect("你得了分").height(),
              SheetCanvas::LineHeight(score.font));
    Save(window(), "exam_window_score_lines.png");
}

TEST_F(TextFitTest, SingleQuestionWindowHasItsDesignedSizeAndItsTextsFit) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    window().findChild<QPushButton*>("按钮_单题呈现")->click();
    QuestionWindow* single = program_->question_window();
    ASSERT_NE(single, nullptr);
    // 816 x 581 outside, frame included, like the exam window.
    EXPECT_EQ(single->size(), QSize(810, 549));

    std::vector<TextBox> boxes = ButtonCaptions(*single);
    boxes.push_back(LabelText(single->findChild<QLabel*>("标签_提示")));
    boxes.push_back(LabelText(single->findChild<QLabel*>("标签_score")));
    boxes.push_back(StatusPart(StatusBarOf(*single), 1, RemainingTimeText(kLongestExam)));
    boxes.push_back(StatusPart(StatusBarOf(*single), 2, LongestDateTime()));
    const QListWidget* list = single->question_list();
    for (int row = 0; row < list->count(); ++row) {
        boxes.push_back({"题目列表 row", list->item(row)->text(), list->font(),
                         QRect(QPoint(0, 0), list->visualItemRect(list->item(row)).size())});
    }
    ExpectAllFit(boxes);
    ExpectCaptionClear(single->frame());
    single->ClockTick();
    Save(*single, "question_window_texts.png");
    single->close();
}

}  // namespace
}  // namespace examdesk
