// Replacing the open bank in the work window: a file that is no bank, the
// unsaved question in the editor, and what the status bar keeps.
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "core/bank_fault.h"
#include "core/question_types.h"
#include "core/statistics.h"
#include "tests/core/bank_access.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

constexpr const char* kLeaveQuestion = "你刚才修改了文章内容却没有保存，真的离开吗？";

class BankSwitchTest : public WorkWindowTest {};

// The two ways a bank replaces the open one. Each queues its boxes' answers
// in the order they come; `leave` answers the unsaved question, when one is
// asked.
class BankReplacementTest : public BankSwitchTest {
protected:
    struct Way {
        const char* name;
        void (BankReplacementTest::*replace)(const std::string& bank, int leave);
    };
    static std::vector<Way> Ways() {
        return {{"open", &BankReplacementTest::OpenBy},
                {"create on an existing file", &BankReplacementTest::CreateOn}};
    }

    void OpenBy(const std::string& bank, int leave) {
        dialogs_.QueueFile(bank);
        dialogs_.QueueAnswer(leave);
        window().search->open_bank->click();
    }
    void CreateOn(const std::string& bank, int leave) {
        dialogs_.QueueFile(bank);
        dialogs_.QueueAnswer(store::answer::kOk);   // 此文件已经存在
        dialogs_.QueueAnswer(store::answer::kYes);  // 是否要打开这个新建的题库文件？
        dialogs_.QueueAnswer(leave);
        window().search->new_bank->click();
    }
};

// A file chosen by mistake (no bank, a bank whose table is someone's view)
// is refused with a box naming it; the program goes on with the bank it
// had, and the list, the editor and every typed box stay as they were. The
// file itself is not written.
TEST_F(BankReplacementTest, AFileThatIsNoBankIsRefusedAndEverythingStays) {
    const std::string view_bank = Path("view.tk");
    ASSERT_TRUE(WriteBankTemplate(view_bank));
    RunOnFile(view_bank,
              "DROP TABLE t_question; CREATE VIEW t_question AS WITH RECURSIVE r(n) AS (SELECT 1 "
              "UNION ALL SELECT n + 1 FROM r) SELECT n AS number FROM r");
    const std::string text = Path("notes.tk");
    store::testing::WriteFileBytes(text, "not a bank at all, only some notes");
    const std::string empty = Path("empty.tk");
    store::testing::WriteFileBytes(empty, "");
    const std::string first = Path("first.tk");
    MakeBankFile(first, {{"260101000000_100001", "kept row", kSingleChoice}});
    OpenBank(first);
    window().search->query->click();
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    const QString caption = window().windowTitle();

    for (const Way& way : Ways()) {
        for (const std::string& chosen : {view_bank, text, empty}) {
            SCOPED_TRACE(std::string(way.name) + ": " + chosen);
            const std::string bytes = store::testing::ReadFileBytes(chosen);
            window().editor->title->setText("T1");
            window().editor->key->setText("B");
            window().editor->analysis->setPlainText("why");
            TypeContent(U("<p>typed</p>"));
            dialogs_.Clear();

            (this->*way.replace)(chosen, store::answer::kYes);
            const auto texts = Texts();
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), "没有打开文件[" + chosen + "]：" +
                                        BankFaultReason(BankFault::kNotABank));
            EXPECT_EQ(dialogs_.shown().back().caption, "题库没有打开！");
            EXPECT_EQ(window().session().bank.BankPath(), first);
            EXPECT_TRUE(window().session().bank.IsConnected());
            EXPECT_EQ(window().windowTitle(), caption);
            EXPECT_EQ(window().StatusText(0), caption);
            EXPECT_EQ(window().lists->list->RowCount(), 1);
            EXPECT_EQ(window().editor->title->text(), "T1");
            EXPECT_EQ(window().editor->key->text(), "B");
            EXPECT_EQ(window().editor->analysis->toPlainText(), "why");
            EXPECT_TRUE(BodyHtml().contains(U("typed")));
            EXPECT_TRUE(window().EditorModified());
            EXPECT_EQ(store::testing::ReadFileBytes(chosen), bytes);
        }
    }
    // The program still works on the bank it had.
    dialogs_.Clear();
    window().search->query->click();
    EXPECT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_TRUE(Texts().empty());
}

// Typed into the editor, then the bank replaced: the user is asked first, No
// keeps the bank and the typed question, Yes goes on.
TEST_F(BankReplacementTest, UnsavedQuestionIsAskedForBeforeAnotherBankReplacesIt) {
    const std::string second = Path("second.tk");
    ASSERT_TRUE(WriteBankTemplate(second));
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        OpenNewBank(std::string(way.name) + ".tk");
        const std::string first = window().session().bank.BankPath();
        TypeContent(U("<p>typed</p>"));
        ASSERT_TRUE(window().EditorModified());

        (this->*way.replace)(second, store::answer::kNo);
        const auto texts = Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), kLeaveQuestion);
        EXPECT_EQ(dialogs_.shown().back().caption, "没有保存，是否离开？");
        EXPECT_EQ(dialogs_.shown().back().style,
                  store::box::kYesNo + store::box::kIconQuestion + store::box::kDefaultButton2);
        EXPECT_TRUE(BodyHtml().contains(U("typed")));
        EXPECT_TRUE(window().EditorModified());
        EXPECT_EQ(window().session().bank.BankPath(), first);
        dialogs_.Clear();

        (this->*way.replace)(second, store::answer::kYes);
        EXPECT_EQ(window().session().bank.BankPath(), second);
        EXPECT_FALSE(BodyHtml().contains(U("typed")));
        EXPECT_FALSE(window().EditorModified());
        dialogs_.Clear();
    }
}

// A title, key and analysis typed before a bank is opened (the teacher
// starts a question, presses 插入新题 and is sent to open a bank) lose
// nothing when the bank opens: they stay in their boxes, so there is nothing
// to ask about, and the No that would refuse the open cannot be given. They
// are still unsaved afterwards.
TEST_F(BankReplacementTest, TypedBoxesStayThroughAnotherBankWithoutAQuestion) {
    const std::string second = Path("second.tk");
    ASSERT_TRUE(WriteBankTemplate(second));
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        OpenNewBank(std::string(way.name) + ".tk");
        QTest::keyClicks(window().editor->title, "T1");
        QTest::keyClicks(window().editor->key, "B");
        window().editor->analysis->setFocus();
        QTest::keyClicks(window().editor->analysis, "why");
        ASSERT_TRUE(window().EditorModified());

        (this->*way.replace)(second, store::answer::kNo);
        const auto texts = Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), kLeaveQuestion), 0);
        EXPECT_EQ(window().session().bank.BankPath(), second);
        EXPECT_EQ(window().editor->title->text(), "T1");
        EXPECT_EQ(window().editor->key->text(), "B");
        EXPECT_EQ(window().editor->analysis->toPlainText(), "why");
        EXPECT_TRUE(window().EditorModified()) << "the typed boxes are not saved yet";
        dialogs_.Clear();
        window().editor->title->clear();
        window().editor->key->clear();
        window().editor->analysis->clear();
        window().editor->ResetEdited();
    }
}

// A bank that holds a question with the number of the one loaded from the
// bank before (a copy of it, or an import of its library): 修改本题 after the
// open must not write the emptied editor over that question.
TEST_F(BankSwitchTest, QuestionLoadedFromTheClosedBankIsNotWrittenIntoTheNextOne) {
    const FixtureRow shared{"260101000000_100001", "shared", kSingleChoice, "<P>kept content</P>"};
    const std::string first = Path("loaded from.tk");
    const std::string second = Path("same numbers.tk");
    MakeBankFile(first, {shared});
    MakeBankFile(second, {shared});
    OpenBank(first);
    window().search->query->click();
    SelectRow(0);
    ASSERT_EQ(window().editor->number->text(), U(shared.number.c_str()));
    OpenBank(second);

    EXPECT_TRUE(window().editor->number->text().isEmpty());
    window().editor->modify->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"你是不是按错了按钮?"});
    QuestionBank reader;
    ASSERT_TRUE(reader.Open(second));
    auto content = reader.Prepare("SELECT content FROM t_question WHERE number = ?", {shared.number});
    ASSERT_TRUE(content && content->Step());
    EXPECT_EQ(content->Bytes(0), store::gbk(shared.content));
}

TEST_F(BankSwitchTest, UnchangedQuestionIsLeftWithoutAsking) {
    OpenNewBank("first.tk");
    OpenNewBank("second.tk");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(BankSwitchTest, StatusBarShowsTheBanksPathAsItIsSpeltNotAsMarkup) {
    // The path holds "<b>x</b>.tk": a folder "<b>x<" with a bank "b>.tk".
    std::filesystem::create_directory(Path("<b>x<"));
    OpenNewBank("<b>x</b>.tk");
    const auto parts = window().status_bar->findChildren<QLabel*>();
    ASSERT_FALSE(parts.empty());
    for (const QLabel* part : parts) EXPECT_EQ(part->textFormat(), Qt::PlainText);
    EXPECT_EQ(window().StatusText(0), QString::fromStdString("当前数据库为：" + Path("<b>x</b>.tk")));
}

TEST_F(BankSwitchTest, StatusBarForgetsThePreviousBanksStatistics) {
    const std::string first = Path("first.tk");
    MakeBankFile(first, {{"260101000000_100001", "a", kSingleChoice}});
    OpenBank(first);
    window().search->statistics->click();
    EXPECT_TRUE(window().StatusText(1).contains(U("总记录数：1,")));
    OpenNewBank("second.tk");
    EXPECT_TRUE(window().StatusText(1).isEmpty());

    // A bank whose rows cannot be counted shows the failure; the next bank
    // does not keep it.
    window().session().bank.Execute("DROP TABLE t_question");
    window().search->statistics->click();
    EXPECT_EQ(window().StatusText(1), U(kStatisticsFailedText));
    OpenNewBank("third.tk");
    EXPECT_TRUE(window().StatusText(1).isEmpty());
}

class ClosingTest : public FreshWindowTest {};

// Before the first bank the editor holds nothing: opening that bank, or
// closing the program, has nothing to ask about.
TEST_F(ClosingTest, NothingTypedIsNothingToAskAboutInANewWindow) {
    window_.show();
    ASSERT_FALSE(window_.EditorModified());
    const std::string bank = folder_.Path("first.tk");
    ASSERT_TRUE(WriteBankTemplate(bank));
    dialogs_.QueueFile(bank);
    window_.search->open_bank->click();
    EXPECT_EQ(window_.session().bank.BankPath(), bank);
    EXPECT_TRUE(window_.close());
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{});
}

TEST_F(ClosingTest, UnsavedQuestionIsAskedForBeforeTheProgramCloses) {
    window_.show();
    QTest::keyClicks(window_.editor->title, "x");
    ASSERT_TRUE(window_.EditorModified());
    dialogs_.QueueAnswer(store::answer::kNo);
    EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{kLeaveQuestion});

    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
}

}  // namespace
}  // namespace qbforge::testing
