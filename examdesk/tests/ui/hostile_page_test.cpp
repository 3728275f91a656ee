// Pages that hang or crash never hold the exam windows up: a paper whose
// inline script never ends, a paper that runs its page out of memory, a
// question that hangs its page in 单题 before 下一题 or 最前一题. The sheet
// and its answers, the countdown and the name box go on as ever; no box
// about a page shows; the page comes without its scripts or the view says
// that it cannot be shown.
#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <memory>
#include <string>

#include "core/exam_library_reader.h"
#include "platform/browser_control.h"
#include "platform/program_page.h"
#include "store/gbk.h"
#include "store/running_process.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/question_page.h"
#include "ui/question_window.h"
#include "ui/submission_flow.h"
#include "ui/window_timer.h"

namespace examdesk {
namespace {

using store::gbk;
using testing::WaitUntil;

// The engine may take its time on a machine with every core busy.
constexpr int kEngineBoundMs = 120000;

// The library on disk, with `spike` (GBK) after every question's content.
class SpikedLibrary : public QuestionLibrary {
public:
    explicit SpikedLibrary(std::string spike) : spike_(std::move(spike)) {}
    bool Open(const std::string& path, const std::string& password) override {
        return real_.Open(path, password);
    }
    void Close() override { real_.Close(); }
    int32_t error_code() const override { return real_.error_code(); }
    void ReadCandidates(CandidateLists& lists) override { real_.ReadCandidates(lists); }
    QuestionFields ReadQuestionFields(int32_t record_number) override {
        return real_.ReadQuestionFields(record_number);
    }
    std::string ReadContent(int32_t record_number) override { return real_.ReadContent(record_number) + spike_; }

private:
    std::string spike_;
    ExamLibraryReader real_;
};

using store::testing::ProcessRuns;

class HostilePageTest : public testing::DemoExam {
protected:
    // 开始! on the demo paper with `spike` in every question.
    void StartWith(const std::string& spike) {
        SeedDemo();
        ExamProgramOptions options;
        options.library = std::make_unique<SpikedLibrary>(spike);
        MakeProgram(std::move(options)).OpenStartWindow();
        ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
        window().findChild<QPushButton*>("按钮_生成试卷")->click();
        ASSERT_TRUE(session().sheet_built);
        EXPECT_TRUE(window().countdown_timer()->isActive()) << "the exam runs while the paper is on its way";
    }

    platform::ProgramPage& Page() { return *window().program_page(); }

    static QString Text(platform::BrowserControl* browser) {
        return browser->RunProgramScript("document.body ? document.body.innerText : ''").toString();
    }

    // The student answers the first question on the sheet.
    void AnswerFirstQuestion() {
        ASSERT_EQ(QuestionAt(1).first, kSingleChoice);
        auto* option = qobject_cast<QAbstractButton*>(sheet().ControlByTag(102));
        ASSERT_NE(option, nullptr);
        option->click();
        ASSERT_TRUE(option->isChecked());
    }

    // The countdown hands the paper in: the name box comes within the tick.
    void HandInByTheCountdown() {
        session().seconds_left = 1;
        dialogs_.QueueInput("李四");
        window().submission().CountdownTick();
        ASSERT_TRUE(session().submitted);
        ASSERT_EQ(dialogs_.shown().size(), 1u) << "no box about a page, before or after the name box";
        EXPECT_EQ(dialogs_.shown()[0].caption, "输入姓名：");
        EXPECT_EQ(QuestionAt(1).second->answer, "B") << "the answer given while the paper was on its way";
    }
};

TEST_F(HostilePageTest, APaperWhoseInlineScriptNeverEndsComesWithoutItsScripts) {
    StartWith(gbk("<script>for (;;) {}</script>"));
    EXPECT_FALSE(Page().shown());
    AnswerFirstQuestion();

    ASSERT_TRUE(WindowTimer::Fire(window().page_timer())) << "the load limit runs";
    ASSERT_TRUE(WaitUntil([&] { return Page().shown(); }, kEngineBoundMs));
    EXPECT_TRUE(Page().scripts_off());
    EXPECT_EQ(window().StatusText(0), QString::fromUtf8("试卷中的脚本运行过久，试卷已不带脚本显示。"));
    EXPECT_TRUE(Text(window().browser()).contains(QString::fromUtf8("中国的首都是哪座城市")));
    ASSERT_TRUE(WaitUntil([&] { return !window().browser()->covered(); }));
    EXPECT_TRUE(dialogs_.shown().empty());

    // The marked page holds the same script: the name box does not wait for it.
    HandInByTheCountdown();
    EXPECT_FALSE(Page().shown());
    ASSERT_TRUE(WindowTimer::Fire(window().page_timer()));
    ASSERT_TRUE(WaitUntil([&] { return Page().shown(); }, kEngineBoundMs));
    EXPECT_TRUE(Text(window().browser()).contains(QString::fromUtf8("你得了")));
    EXPECT_EQ(dialogs_.shown().size(), 1u);
}

// The page runs out of memory on every load: shown again once, then the view
// says that the paper cannot be shown, and the exam goes on.
TEST_F(HostilePageTest, APaperThatRunsItsPageOutOfMemoryLeavesTheExamGoingOn) {
    StartWith(gbk("<script>var hoard = []; for (;;) hoard.push(new Array(1 << 20).fill(1.5));</script>"));
    QSignalSpy shown_again(&Page(), &platform::ProgramPage::ShowingAgain);
    AnswerFirstQuestion();
    // Shown again once, in vain: the view says that it cannot be shown.
    ASSERT_TRUE(WaitUntil([&] { return Page().cannot_show(); }, kEngineBoundMs));
    EXPECT_EQ(shown_again.count(), 1);
    EXPECT_TRUE(window().StatusText(0).isEmpty()) << "the notice says it";
    EXPECT_TRUE(Page().notice()->isVisible());
    EXPECT_EQ(Page().notice()->text(),
              QString::fromUtf8("显示试卷的网页出错，试卷无法显示。答题卡上的答案没有丢失，可以继续答题。"));
    EXPECT_EQ(Page().notice()->geometry(), window().browser()->geometry());
    EXPECT_FALSE(window().browser()->covered());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_TRUE(window().countdown_timer()->isActive());
    window().grab().save(QString::fromStdString(ArtifactPath("paper_cannot_show.png")));

    HandInByTheCountdown();
    ASSERT_TRUE(WaitUntil([&] { return Page().cannot_show(); }, kEngineBoundMs));
}

// A question whose script hangs its page: 下一题 shows the next question in
// a new page process, the hung one is ended, and every question after it
// shows; back at the hung question, it comes without its scripts.
struct HungQuestion {
    const char* name;
    const char* first;
};

class HungQuestionTest : public HostilePageTest, public ::testing::WithParamInterface<HungQuestion> {};

TEST_P(HungQuestionTest, HoldsNoOtherQuestionBack) {
    SeedDemo();
    ASSERT_TRUE(StartExam());
    auto& html = session().Slot(kSingleChoice).question_html;
    ASSERT_GE(html.size(), 3u);
    html[0] = gbk(GetParam().first);
    html[1] = gbk("<p>second</p>");
    html[2] = gbk("<p>third</p>");
    program_->current_question_index = 1;
    QuestionWindow* single = program_->OpenQuestionWindow();
    ASSERT_NE(single, nullptr);
    QuestionPage* page = single->question_page();
    platform::BrowserControl* browser = single->browser();
    // The question is in the view, and its page stops answering.
    ASSERT_TRUE(WaitUntil([&] { return page->shown() || page->program_page()->writing(); }, kEngineBoundMs));
    ASSERT_TRUE(WaitUntil([&] {
        bool answered = true;
        browser->RunProgramScript("0", 200, &answered);
        return !answered;
    }, kEngineBoundMs));
    const qint64 hung = browser->page()->renderProcessPid();
    ASSERT_GT(hung, 0);

    // An answer given meanwhile reaches the sheet.
    auto* option = qobject_cast<QRadioButton*>(single->AnswerControl(102));
    ASSERT_NE(option, nullptr);
    option->click();
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(sheet().ControlByTag(102))->isChecked());

    single->findChild<QPushButton*>("按钮_下一题")->click();
    EXPECT_EQ(single->windowTitle(), single->question_list()->item(1)->text());
    ASSERT_TRUE(WaitUntil([&] { return page->shown(); }, kEngineBoundMs));
    EXPECT_EQ(Text(browser), "second");
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(hung); })) << "the hung page process is ended";
    EXPECT_FALSE(page->notice()->isVisible());

    single->findChild<QPushButton*>("按钮_下一题")->click();
    ASSERT_TRUE(WaitUntil([&] { return page->shown(); }, kEngineBoundMs));
    EXPECT_EQ(Text(browser), "third");

    // Back at the hung question: whatever holds it up, the load limit brings
    // it without its scripts.
    single->findChild<QPushButton*>("按钮_第一题")->click();
    ASSERT_TRUE(WindowTimer::Fire(single->page_timer()));
    ASSERT_TRUE(WaitUntil([&] { return page->shown(); }, kEngineBoundMs));
    EXPECT_EQ(Text(browser), "first");
    EXPECT_TRUE(page->program_page()->scripts_off());
    EXPECT_EQ(single->StatusText(0), QString::fromUtf8("本题的脚本运行过久，本题已不带脚本显示。"));
    EXPECT_TRUE(dialogs_.shown().empty());
    single->close();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HungQuestionTest,
    ::testing::Values(
        HungQuestion{"BoxesInALoop", "<p>first</p><script>setTimeout(function () { for (;;) alert('x'); }, 0);</script>"},
        HungQuestion{"EndlessInlineScript", "<p>first</p><script>for (;;) {}</script>"}),
    [](const ::testing::TestParamInfo<HungQuestion>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace examdesk
