// Whole exams through the exam window: the paper drawn from the demo library,
// answers given on the sheet, the submission by the button and by the
// countdown, and what they leave behind.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <set>

#include "core/answer_key.h"
#include "core/results_log.h"
#include "core/scoring.h"
#include "core/to_text.h"
#include "platform/browser_control.h"
#include "platform/busy_pointer.h"
#include "store/built_in_password.h"
#include "store/clock.h"
#include "store/commands.h"
#include "store/fake_clock.h"
#include "store/process_temp_folder.h"
#include "store/whole_file.h"
#include "tests/core/support/read_only_library.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/caption_group.h"
#include "ui/sheet_canvas.h"
#include "ui/submission_flow.h"

namespace examdesk {
namespace {

using testing::WaitUntil;

// The caption colours expected for right (blue) and wrong (red) objective questions after marking.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0);

// Collects the number field of every record, so duplicate numbers collapse. If the library cannot
// be opened, the result is a one-element marker set, which cannot equal a set of question numbers.
std::set<std::string> LibraryNumbers(const std::string& path) {
    std::set<std::string> numbers;
    if (!store::OpenDatabase(path, store::BuiltInPassword())) return {"<cannot open>"};
    store::GoToFirstRecord();
    while (!store::IsAfterLastRecord()) {
        numbers.insert(store::ReadFieldText("number"));
        store::SkipRecords(1);
    }
    store::CloseDatabase();
    return numbers;
}

// The result lines of a results log: each ends in CR LF, and so does the
// log itself (the header's second line end).
int ResultLines(const std::string& log) {
    int ends = 0;
    // Searching again from at + 2 counts each CR LF pair once, even in a run such as "\r\n\r\n".
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
        ++ends;
    }
    // One end belongs to the header, so a log holding one result line has two ends and gives 1.
    return ends - 1;
}

class ExamFlowTest : public testing::DemoExam {
protected:
    // Answers every objective question on the sheet, every third one wrongly;
    // returns the numbers of the questions that end up wrong (the unscored
    // subjective ones included).
    std::set<std::string> AnswerMixRightAndWrong() {
        std::set<std::string> wrong;
        for (int n = 1; n <= session().QuestionTotal(); ++n) {
            auto [type, q] = QuestionAt(n);
            // Questions 3, 6, 9 and so on are answered wrongly, and every other objective question
            // rightly.
            const bool right = n % 3 != 0;
            // Subjective questions count as wrong because nothing scores them during this test.
            if (type == kSubjective || !right) wrong.insert(q->number);
            switch (type) {
                case kSingleChoice: {
                    // The key letter becomes a 1-based choice: 'C' gives 3. The wrong answer is
                    // the next choice, wrapping round: key 4 with 4 choices gives 1.
                    const int key = q->key[0] - 'A' + 1;
                    Click(AnswerTag(n, right ? key : key % q->keycount + 1));
                    break;
                }
                case kMultipleChoice:
                    // A right answer ticks every key letter. A wrong one ticks only the first.
                    for (size_t i = 0; i < (right ? q->key.size() : 1); ++i) {
                        Click(AnswerTag(n, q->key[i] - 'A' + 1));
                    }
                    break;
                case kTrueFalse:
                    // Choice 1 is taken when the key is √ and the answer should be right, or when
                    // the key is not √ and it should be wrong. A × key answered wrongly therefore
                    // picks choice 1.
                    Click(AnswerTag(n, (q->key == store::gbk("√")) == right ? 1 : 2));
                    break;
                case kFillIn: {
                    // Each blank gets its own part of the key, or "x" when the question is to be
                    // wrong.
                    const auto blanks = SplitBlanks(q->key);
                    for (size_t k = 0; k < blanks.size(); ++k) {
                        Type(AnswerTag(n, static_cast<int>(k) + 1), right ? blanks[k] : "x");
                    }
                    break;
                }
                default:
                    break;
            }
        }
        return wrong;
    }

    void SaveScreenshot(const std::string& name) {
        // The window is set to a fixed client size, so screenshots from different runs are the
        // same size.
        window().resize(ClientSize());
        // The browser paints a page a little after it has loaded it.
        QTest::qWait(500);
        const QPixmap shot = window().grab();
        // A failed save is only recorded and does not stop the test.
        EXPECT_TRUE(shot.save(QString::fromStdString(ArtifactPath(name)))) << name;
    }

    static QSize ClientSize() { return {774, 518}; }

    // The score line's time stamp comes from this fixed clock, so the expected log line can be
    // built exactly.
    store::FakeClock clock_{{2025, 3, 4, 10, 20, 30}};
    // Installs the fake clock for the fixture's life. It is declared after `clock_`, so it is
    // built after the clock it refers to and destroyed before it.
    store::ScopedClock clock_installed_{clock_};
};

TEST_F(ExamFlowTest, WholeExamSubmittedByTheButtonMarksLogsAndExportsTheWrongQuestions) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    ASSERT_EQ(session().QuestionTotal(), 20);
    EXPECT_FALSE(window().findChild<QWidget*>("标签_考生守则")->isVisible());
    EXPECT_TRUE(window().countdown_timer()->isActive());

    const std::set<std::string> wrong = AnswerMixRightAndWrong();
    SaveScreenshot("exam_window_paper.png");

    // The button's path shows two warnings and then asks for the name. Answers are queued in that
    // order.
    dialogs_.QueueAnswer(store::answer::kOk);  // 警告！
    dialogs_.QueueAnswer(store::answer::kOk);  // 再次警告！
    dialogs_.QueueInput("张三");
    QPushButton* submit = sheet().SubmitButton();
    ASSERT_NE(submit, nullptr);
    submit->click();

    ASSERT_TRUE(session().submitted);
    EXPECT_FALSE(window().countdown_timer()->isActive());
    // Captions and colours of every objective question.
    for (int n = 1; n <= session().ObjectiveTotal(); ++n) {
        const auto [type, q] = QuestionAt(n);
        CaptionGroup* group = sheet().Group(n);
        const bool right = n % 3 != 0;
        const std::string caption = group->Caption().toStdString();
        EXPECT_NE(caption.find(right ? "√" : "×"), std::string::npos) << n << caption;
        EXPECT_EQ(group->CaptionColour(), right ? kBlue : kRed) << n;
        // A wrong fill-in is also flagged in the blank itself, with white text on red.
        if (type == kFillIn && !right) {
            auto* blank = qobject_cast<QLineEdit*>(sheet().ControlByTag(AnswerTag(n, 1)));
            EXPECT_EQ(blank->palette().color(QPalette::Base), kRed);
            EXPECT_EQ(blank->palette().color(QPalette::Text), QColor(255, 255, 255));
        }
    }
    // Subjective questions follow the objective ones on the sheet, so the first of them is
    // numbered one past the objective total.
    const int first_essay = session().ObjectiveTotal() + 1;
    auto* essay_button = qobject_cast<QPushButton*>(sheet().ControlByTag(AnswerTag(first_essay, 1)));
    EXPECT_EQ(essay_button->text().toStdString(), "评第(" + std::to_string(first_essay) + ")题");
    EXPECT_TRUE(window().findChild<QPushButton*>("按钮_计算主观题")->isVisible());
    EXPECT_FALSE(window().findChild<QPushButton*>("按钮_单题呈现")->isEnabled());

    // The score line below the closing group.
    const auto& written = window().page()->written();
    ASSERT_FALSE(written.empty());
    // The score line is written at x 5, directly below the sheet's last group.
    EXPECT_EQ(written.back().at, QPoint(5, sheet().sheet_bottom()));
    EXPECT_TRUE(written.back().text.startsWith("总分（不含主观题）76分,"));

    // The marked page is shown.
    ASSERT_TRUE(PageShown());
    const std::string page_path = QUrl(window().browser()->Address()).toLocalFile().toStdString();
    const auto page = store::ReadWholeFile(page_path);
    ASSERT_TRUE(page) << page_path;
    // The page file is GBK, so the expected sentence is converted to GBK before it is searched
    // for.
    const std::string paper_line = store::gbk("总分100分，你得了") +
                                   ToText(static_cast<double>(ObjectiveScore(session()))) +
                                   store::gbk("分");
    EXPECT_NE(page->find(paper_line), std::string::npos);

    // One line in the results log, at offset 50.
    const auto log = store::ReadWholeFile(dir_ / "成绩.csv");
    ASSERT_TRUE(log);
    const std::string line =
        ResultsLogLine(MakeScoreLine(session(), "20250304_102030", store::gbk("张三")));
    // The whole log is compared byte for byte: header, the one result line and the closing line
    // ends.
    EXPECT_EQ(*log, ResultsLogHeader() + "\r" + line + "\r\n" + "\n\r\n");

    // Exactly the wrong questions went to the wrong-question library.
    EXPECT_EQ(LibraryNumbers(dir_ / "做错的题.edb"), wrong);
    EXPECT_TRUE(BoxShown("恭喜！"));
    EXPECT_EQ(submit->text().toStdString(), "已导出错题！");
    // No exit was requested during the flow.
    EXPECT_TRUE(exit_codes_.empty());
    SaveScreenshot("exam_window_marked.png");
}

TEST_F(ExamFlowTest, CountdownWithOneSecondLeftSubmitsWithoutWarningsOrExport) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    Click(AnswerTag(1, 1));
    // With 2 seconds left, one tick leaves one second, shown as 0 minutes 1 second. The next tick
    // submits.
    session().seconds_left = 2;
    window().submission().CountdownTick();
    EXPECT_EQ(window().StatusText(1), "剩余 [0：1]");
    EXPECT_FALSE(session().submitted);
    // The countdown still asks for the name, so the answer is queued before the tick that submits.
    dialogs_.QueueInput("李四");
    window().submission().CountdownTick();

    EXPECT_TRUE(session().submitted);
    // -1 marks a finished countdown.
    EXPECT_EQ(session().seconds_left, -1);
    EXPECT_TRUE(window().StatusText(1).isEmpty());  // the last second does not stay on show
    EXPECT_FALSE(window().countdown_timer()->isActive());
    // The countdown path skips both warnings and does not export.
    EXPECT_FALSE(BoxShown("警告！"));
    EXPECT_TRUE(BoxShown("输入姓名："));
    EXPECT_FALSE(BoxShown("恭喜！"));
    const auto log = store::ReadWholeFile(dir_ / "成绩.csv");
    ASSERT_TRUE(log);
    EXPECT_EQ(ResultLines(*log), 1);

    // The button now offers the export only; No leaves everything as it is.
    dialogs_.QueueAnswer(store::answer::kNo);
    sheet().SubmitButton()->click();
    EXPECT_TRUE(BoxShown("你已经交过卷了，导出错题吗？"));
    EXPECT_FALSE(store::FileExists(dir_ / "做错的题.edb"));
    EXPECT_EQ(*store::ReadWholeFile(dir_ / "成绩.csv"), *log);
}

// A library on a shared drive: it may be read, not written.
TEST_F(ExamFlowTest, AReadOnlyLibraryIsSatLoggedAndGivesItsWrongQuestions) {
    SeedDemo();
    // The library is kept read-only for the whole test by this object's lifetime.
    testing::ReadOnlyLibrary read_only(demo::kDemoLibraryName);

    ASSERT_TRUE(StartExam());
    EXPECT_GT(session().QuestionTotal(), 0);
    session().seconds_left = 1;
    dialogs_.QueueInput("赵六");
    window().submission().CountdownTick();
    ASSERT_TRUE(session().submitted);
    const auto log = store::ReadWholeFile(dir_ / "成绩.csv");
    ASSERT_TRUE(log);
    EXPECT_EQ(ResultLines(*log), 1);

    // The wrong questions are written to a library of their own, so the export succeeds even
    // though the source library cannot be written.
    dialogs_.QueueAnswer(store::answer::kYes);
    sheet().SubmitButton()->click();
    EXPECT_TRUE(BoxShown("恭喜！"));
    EXPECT_FALSE(BoxShown("失败！"));
    EXPECT_FALSE(BoxShown("考试库错误！"));
    EXPECT_TRUE(exit_codes_.empty());
}

// The countdown runs out while the first warning is open.
class TickingDialogs : public store::ScriptedDialogs {
public:
    std::function<void()> during_first_warning;
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        // std::exchange empties the callback before calling it. It therefore runs only at the
        // first warning, and not again if the countdown's submission opens another warning box.
        if (caption == "警告！" && during_first_warning) std::exchange(during_first_warning, {})();
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
};

TEST_F(ExamFlowTest, CountdownDuringTheWarningsDoesNotSubmitASecondTime) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    TickingDialogs ticking;
    platform::ScopedDialogs installed(ticking);
    // Runs the countdown out while the first warning is open, so the countdown submits in the
    // middle of the button's flow.
    ticking.during_first_warning = [&] {
        session().seconds_left = 1;
        window().submission().CountdownTick();
    };
    // A single name is queued, so a second name box would get no answer.
    ticking.QueueInput("王五");
    sheet().SubmitButton()->click();

    EXPECT_TRUE(session().submitted);
    int name_boxes = 0;
    for (const auto& shown : ticking.shown()) {
        if (shown.caption == "输入姓名：") ++name_boxes;
    }
    // The countdown's submission asked for the name once, and the button's flow must not ask
    // again.
    EXPECT_EQ(name_boxes, 1);
    const auto log = store::ReadWholeFile(dir_ / "成绩.csv");
    ASSERT_TRUE(log);
    EXPECT_EQ(ResultLines(*log), 1);
    // The flow ends without exporting.
    EXPECT_FALSE(store::FileExists(dir_ / "做错的题.edb"));
}

TEST_F(ExamFlowTest, ResultsLogThatCannotBeWrittenIsReportedAndTheExamGoesOn) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    // A folder where the log should be: it can be neither read nor replaced.
    std::filesystem::create_directory(dir_ / "成绩.csv");
    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueAnswer(store::answer::kOk);
    sheet().SubmitButton()->click();
    EXPECT_TRUE(session().submitted);
    EXPECT_TRUE(BoxShown("成绩没有记录！"));
    EXPECT_TRUE(BoxShown("恭喜！"));  // the export still follows
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(ExamFlowTest, AReplacedPageIsRemovedUnlessItWasOpenedOutside) {
    // Pages are written into this temporary folder, created under the test's folder.
    store::ProcessTempFolder temp("examdesk-test", dir_.path());
    ASSERT_FALSE(temp.path().empty());
    const auto shown_page = [this] {
        return QUrl(window().browser()->Address()).toLocalFile().toStdString();
    };
    SeedDemo();
    ASSERT_TRUE(StartExam());
    const std::string paper = shown_page();
    EXPECT_EQ(std::filesystem::path(paper).parent_path(), std::filesystem::path(temp.path()));
    // Records the current page as opened in an outside browser.
    window().ShowPageOutside();
    ASSERT_EQ(opened_.opened.size(), 1u);

    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueInput("孙七");
    sheet().SubmitButton()->click();
    ASSERT_TRUE(PageShown());
    const std::string marked = shown_page();
    ASSERT_NE(marked, paper);
    // A page once opened outside is kept when it is replaced.
    EXPECT_TRUE(store::FileExists(paper)) << "the outside browser may still read it";
    EXPECT_TRUE(store::FileExists(marked));

    window().submission().ComputeSubjectiveScore();
    ASSERT_TRUE(PageShown());
    const std::string rescored = shown_page();
    ASSERT_NE(rescored, marked);
    // The marked page was never opened outside, so it is deleted once the rescored page replaces
    // it.
    EXPECT_FALSE(store::FileExists(marked));
    EXPECT_TRUE(store::FileExists(rescored));
}

// Records, for every box, whether the busy pointer showed over it.
class BusyWatchingDialogs : public store::ScriptedDialogs {
public:
    std::vector<std::string> boxes_under_busy_pointer;
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        // The caption is recorded whenever a box opens while the busy pointer shows. The box is
        // then answered as scripted.
        if (platform::BusyPointer::Showing()) boxes_under_busy_pointer.push_back(caption);
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
    std::optional<std::string> Input(const std::string& prompt, const std::string& caption,
                                      const std::string& initial) override {
        if (platform::BusyPointer::Showing()) boxes_under_busy_pointer.push_back(caption);
        return ScriptedDialogs::Input(prompt, caption, initial);
    }
};

TEST_F(ExamFlowTest, MarkingShowsTheBusyPointerButNeverOverABox) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    AnswerMixRightAndWrong();
    BusyWatchingDialogs watching;
    platform::ScopedDialogs installed(watching);
    // The marked page reports its progress in the title while it is built.
    std::vector<bool> busy_while_building;
    // Every title change that reports build progress records whether the busy pointer is showing
    // at that moment.
    QObject::connect(&window(), &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title.contains("处理进度")) busy_while_building.push_back(platform::BusyPointer::Showing());
    });
    watching.QueueAnswer(store::answer::kOk);
    watching.QueueAnswer(store::answer::kOk);
    watching.QueueInput("赵六");
    sheet().SubmitButton()->click();
    ASSERT_TRUE(session().submitted);
    EXPECT_EQ(watching.shown().back().caption, "恭喜！");
    // The subjective total builds the marked page again.
    const size_t pages_built = busy_while_building.size();
    window().submission().ComputeSubjectiveScore();
    EXPECT_GT(busy_while_building.size(), pages_built);

    ASSERT_FALSE(busy_while_building.empty());
    // The pointer was busy at every progress report, no box opened under it, and it is gone once
    // everything has finished.
    EXPECT_EQ(std::count(busy_while_building.begin(), busy_while_building.end(), false), 0);
    EXPECT_EQ(watching.boxes_under_busy_pointer, std::vector<std::string>{});
    EXPECT_FALSE(platform::BusyPointer::Showing());
}

}  // namespace
}  // namespace examdesk
