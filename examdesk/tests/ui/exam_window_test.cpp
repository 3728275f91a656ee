// The exam window's own behaviour around the answer sheet: the Enter key,
// the wheel, collapsing to the screen edge and the layout on resize.
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <filesystem>

#include "platform/browser_control.h"
#include "tests/ui/support/demo_exam.h"
#include "store/whole_file.h"
#include "ui/sheet_canvas.h"
#include "ui/start_window.h"

namespace examdesk {
namespace {

using testing::WaitUntil;

class ExamWindowTest : public testing::DemoExam {
protected:
    // Builds one wheel event whose vertical angle delta is notches × 120, Qt's unit for one wheel
    // notch, so notches = -3 gives -360. The pixel delta is left empty, so only the angle delta
    // counts. Positive values scroll towards the top and negative ones towards the bottom.
    void Wheel(QWidget* target, int notches) {
        QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers the event synchronously, so the sheet's new position can be checked
        // on the very next line.
        QApplication::sendEvent(target, &event);
    }
    // Returns the first descendant widget with this object name, or null when there is none;
    // callers dereference the result without checking it.
    QWidget* Named(const char* name) { return window().findChild<QWidget*>(name); }
};

// Answer controls are tagged question × 100 + option: 101 is question 1 option 1, and 201 is
// question 2 option 1.
TEST_F(ExamWindowTest, EnterMovesToTheNextOptionThenToTheNextQuestion) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    // Key clicks only move the focus in an active window, so the test waits for activation before
    // any focus check.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // With 4 options, the last control of question 1 is tag 104, and Enter there jumps to tag 201.
    const int options = QuestionAt(1).second->keycount;

    QWidget* first = sheet().ControlByTag(101);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sheet().ControlByTag(102));

    QWidget* last = sheet().ControlByTag(100 + options);
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sheet().ControlByTag(201));

    QWidget* submit = sheet().SubmitButton();
    submit->setFocus();
    // Enter on the submit button neither moves the focus nor hands the paper in.
    QTest::keyClick(submit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), submit);
    EXPECT_FALSE(session().submitted);
}

TEST_F(ExamWindowTest, WheelScrollsTheSheetAndStopsAtItsEnds) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    SheetCanvas* page = window().page();
    QWidget* viewport = Named("画板_backgroup");
    const int start = page->y();  // the designed top, 8
    // Each notch moves the sheet 10 pixels, so three notches down raise it by 30.
    Wheel(viewport, -3);
    EXPECT_EQ(page->y(), start - 30);
    // A wheel event over an answer control scrolls the sheet as well: one notch up gives start -
    // 20.
    Wheel(sheet().ControlByTag(101), 1);  // the wheel over an answer works as well
    EXPECT_EQ(page->y(), start - 20);
    // Five notches up from start - 20 would reach start + 30, but the sheet clamps at y 0, not at
    // its designed top.
    Wheel(viewport, 5);
    EXPECT_EQ(page->y(), 0);
    // At the bottom, the sheet's lower edge lines up with the viewport's, so y is viewport height
    // minus page height (negative).
    Wheel(viewport, -1000);
    EXPECT_EQ(page->y(), viewport->height() - page->height());
    auto* bar = window().findChild<QScrollBar*>("纵向滚动条1");
    // The bar's value mirrors the sheet's offset (value = -y), so at the bottom it equals page
    // height minus viewport height.
    EXPECT_EQ(bar->value(), page->height() - viewport->height());
    // Moving the bar moves the sheet: lowering the value by 50 raises y by 50.
    bar->setValue(bar->value() - 50);
    EXPECT_EQ(page->y(), viewport->height() - page->height() + 50);
}

TEST_F(ExamWindowTest, AfterAResizeTheScrollBarStillReachesTheLastGroups) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    SheetCanvas* page = window().page();
    QWidget* viewport = Named("画板_backgroup");
    auto* bar = window().findChild<QScrollBar*>("纵向滚动条1");
    QWidget* submit = sheet().SubmitButton();
    // These sizes shrink, grow and widen the window, so the bar's range must be recomputed after
    // every resize.
    for (const QSize size : {QSize(774, 400), QSize(774, 700), QSize(874, 450)}) {
        window().resize(size);
        EXPECT_EQ(bar->maximum(), page->height() - viewport->height()) << size.height();
        bar->setValue(bar->maximum());
        // This is the submit button's top in viewport coordinates with the bar at its maximum; the
        // whole button must fit inside the viewport.
        const int submit_top = submit->mapTo(viewport, QPoint(0, 0)).y();
        EXPECT_GE(submit_top, 0) << size.height();
        EXPECT_LE(submit_top + submit->height(), viewport->height()) << "the last group shows";
    }
    // Taller again: the sheet's bottom does not float above the viewport's.
    window().resize(774, 650);
    // After the window grows, the sheet's bottom stays at or below the viewport's bottom, so no
    // gap shows under it.
    EXPECT_GE(page->y() + page->height(), viewport->height());
}

TEST_F(ExamWindowTest, EnterScrollsTheNextAnswerIntoView) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    SheetCanvas* page = window().page();
    QWidget* viewport = Named("画板_backgroup");
    auto* bar = window().findChild<QScrollBar*>("纵向滚动条1");
    // True only when the control lies entirely within the viewport's height.
    auto in_view = [&](QWidget* control) {
        const int top = control->mapTo(viewport, QPoint(0, 0)).y();
        return top >= 0 && top + control->height() <= viewport->height();
    };
    // Enter from question to question down to the last one, and from the
    // top again after the sheet was scrolled to its end.
    const int questions = session().QuestionTotal();
    for (int n = 1; n < questions; ++n) {
        // True/false questions have two options and the others have keycount options; for a
        // true/false question 3, the last option is tag 302.
        const int last_option = n * 100 + (QuestionAt(n).first == kTrueFalse ? 2 : QuestionAt(n).second->keycount);
        QWidget* from = sheet().ControlByTag(last_option);
        ASSERT_NE(from, nullptr) << n;
        // The loop ends at the first subjective question, but its tag must still exist because the
        // ASSERT_NE above runs first.
        if (QuestionAt(n).first == kSubjective) break;
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        QWidget* next = QApplication::focusWidget();
        ASSERT_EQ(next, sheet().ControlByTag((n + 1) * 100 + 1)) << n;
        EXPECT_TRUE(in_view(next)) << n;
        // The bar follows -y, floored at its minimum: a sheet still at y 8 gives -8, which the
        // floor lifts to 0.
        EXPECT_EQ(bar->value(), std::max(bar->minimum(), -page->y())) << "the bar follows";
    }
    // At least one Enter had to scroll the sheet up.
    EXPECT_LT(page->y(), 0);  // the sheet did move
}

TEST_F(ExamWindowTest, CollapsesToAStripAtTheScreenEdgeAndComesBack) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    // The screen's right edge is taken from the window's current screen, so the checks hold on any
    // monitor layout.
    const QRect screen = window().screen()->geometry();
    const int screen_right = screen.x() + screen.width();
    auto* collapse = window().findChild<QPushButton*>("按钮_收缩");
    collapse->click();
    EXPECT_EQ(collapse->text(), "<<<<<");
    // Collapsed, the window's left edge sits 336 pixels from the screen's right edge, and the
    // browser is hidden.
    EXPECT_EQ(window().width() + 6, 336);
    EXPECT_EQ(window().x(), screen_right - 336);
    EXPECT_FALSE(window().browser()->isVisible());
    EXPECT_EQ(Named("画板_backgroup")->x(), 6);

    // A second click restores the full layout with the browser shown, again anchored to the
    // screen's right edge.
    collapse->click();
    EXPECT_EQ(collapse->text(), ">>>>>");
    EXPECT_EQ(window().width() + 6, 780);
    EXPECT_EQ(window().x(), screen_right - 780);
    EXPECT_TRUE(window().browser()->isVisible());
}

TEST_F(ExamWindowTest, LayoutFollowsTheWindowSize) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    // The expected rectangles are exact pixels for this size. For example, the status bar spans
    // the full 874 width at y = 618 - 20 = 598.
    window().resize(874, 618);  // designed 880 x 650
    EXPECT_EQ(Named("纵向滚动条1")->geometry(), QRect(850, 8, 16, 524));
    EXPECT_EQ(Named("画板_backgroup")->geometry(), QRect(550, 8, 295, 524));
    EXPECT_EQ(Named("分组框_试卷")->pos(), QPoint(556, 532));
    EXPECT_EQ(window().browser()->size(), QSize(544, 596));
    EXPECT_EQ(Named("状态条1")->geometry(), QRect(0, 598, 874, 20));
}

}  // namespace
}  // namespace examdesk

namespace examdesk {
namespace {

using PaperFailures = ExamWindowTest;

TEST_F(PaperFailures, LibraryGoneBeforeThePaperEndsWithTheLibraryErrorBox) {
    SeedDemo();
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
    // The library vanishes after the start window has handed over, but before the paper is built.
    std::filesystem::remove(dir_ / demo::kDemoLibraryName);
    window().StartPaper();
    EXPECT_TRUE(BoxShown("考试库错误！"));
    EXPECT_FALSE(session().sheet_built);
    // The start window comes back, finds no library left and says so.
    ASSERT_TRUE(WaitUntil([&] { return !exit_codes_.empty(); }));
    EXPECT_TRUE(BoxShown("未发现考试库！"));
    // The program ends exactly once, with code 0.
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
}

// The library passes the start window (its table is whole); its contents
// fail at 开始!. The student is told and chooses again: here the same
// library, whose contents are mended meanwhile.
TEST_F(PaperFailures, ContentsCutShortStopThePaperAndTheStartWindowComesBack) {
    SeedDemo();
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
    const std::string library = dir_ / demo::kDemoLibraryName;
    // The contents file sits beside the library, with the last four characters of its name
    // replaced by ".EDT"; a lowercase ".edt" is tried when that does not exist.
    std::string edt = library.substr(0, library.size() - 4) + ".EDT";
    if (!std::filesystem::exists(edt)) edt = library.substr(0, library.size() - 4) + ".edt";
    // The full contents are kept so that they can be written back later in the test.
    const std::string whole = store::ReadWholeFile(edt).value_or("");
    // Cutting the file to a quarter leaves the library's table readable but the question contents
    // unreadable.
    std::filesystem::resize_file(edt, std::filesystem::file_size(edt) / 4);
    // The QPointer turns null once the failed exam window is deleted, which lets the test wait for
    // that.
    QPointer<ExamWindow> failed = &window();
    failed->findChild<QPushButton*>("按钮_生成试卷")->click();
    const auto* box = FindBox("考试库错误！");
    ASSERT_NE(box, nullptr);
    // rfind(prefix, 0) == 0 checks that the message starts with this text followed by the reason.
    EXPECT_EQ(box->text.rfind("考试库【" + library + "】已损坏，试题内容无法读取：", 0), 0u)
        << box->text;
    EXPECT_FALSE(session().sheet_built);

    StartWindow* start = program_->start_window();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(program_->exam_window(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return failed.isNull(); }));
    // Listed again, but the only library is not started by itself.
    ASSERT_TRUE(WaitUntil([&] { return start->library_list()->topLevelItemCount() == 1; }));
    QApplication::processEvents();
    EXPECT_EQ(program_->exam_window(), nullptr);
    EXPECT_TRUE(exit_codes_.empty());

    // With the contents restored, choosing the same library again builds the sheet.
    ASSERT_TRUE(store::WriteWholeFile(edt, whole));
    start->library_list()->setCurrentItem(start->library_list()->topLevelItem(0));
    start->start_button()->click();
    ASSERT_NE(program_->exam_window(), nullptr);
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    EXPECT_TRUE(session().sheet_built);
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(PaperFailures, PageThatCannotBeWrittenNamesTheTemporaryFolderAndLetsTheStudentRetry) {
    SeedDemo();
    MakeProgram().OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
    const std::string missing = dir_ / "no-such-folder";
    // The temporary folder points at a path that does not exist for this test's lifetime.
    testing::TempFolderIs temp(missing);
    // The folder must be open by the time the box asks to look for it.
    struct CountingOpenedAtBox : store::ScriptedDialogs {
        store::ScriptedDialogs* fixture_dialogs = nullptr;
        const std::vector<QUrl>* opened = nullptr;
        std::vector<std::size_t> opened_at_box;
        int Message(const std::string& text, const std::string& caption, int style, int timeout_ms) override {
            if (caption == "临时文件夹故障！") opened_at_box.push_back(opened->size());
            return fixture_dialogs->Message(text, caption, style, timeout_ms);
        }
    } counting;
    counting.fixture_dialogs = &dialogs_;
    counting.opened = &opened_.opened;
    const platform::ScopedDialogs use_counting(counting);
    window().StartPaper();
    // Exactly one URL, the folder, was opened before the box appeared.
    EXPECT_EQ(counting.opened_at_box, std::vector<std::size_t>{1});
    const auto* box = FindBox("临时文件夹故障！");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("no-such-folder"), std::string::npos) << box->text;
    EXPECT_EQ(box->style, store::box::kIconError);
    ASSERT_FALSE(opened_.opened.empty());
    // The last opened URL is a local path that begins with the missing folder.
    EXPECT_EQ(opened_.opened.back().toLocalFile().toStdString().rfind(missing, 0), 0u);
    // After the failure, the start button works again, the countdown is stopped and the program
    // keeps running.
    EXPECT_TRUE(window().findChild<QPushButton*>("按钮_生成试卷")->isEnabled());
    EXPECT_FALSE(window().countdown_timer()->isActive());
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(ExamWindowTest, PageButtonsCopyThePageOpenItOutsideAndOpenTheResultsLog) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    window().findChild<QPushButton*>("按钮_显示网页")->click();
    ASSERT_FALSE(opened_.opened.empty());
    // The page opens outside the program at the browser's own address.
    EXPECT_EQ(opened_.opened.back(), QUrl(window().browser()->Address()));

    window().findChild<QPushButton*>("按钮_试卷另存为")->click();
    const auto* box = FindBox("试卷内容已经复制！");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style, store::box::kIconInformation);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("中国的首都是哪座城市"));

    window().findChild<QPushButton*>("按钮_scoreList")->click();
    // The results log is opened as the CSV file in the exam folder.
    EXPECT_EQ(opened_.opened.back().toLocalFile().toStdString(), dir_ / "成绩.csv");
}

}  // namespace
}  // namespace examdesk
