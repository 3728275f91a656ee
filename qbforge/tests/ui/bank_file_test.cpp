// The work window over a bank that another program holds or that may only
// be read: what the teacher typed stays, and the box says why nothing was
// stored or deleted.
#include "core/bank_fault.h"
#include "core/question_types.h"
#include "tests/core/bank_access.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

class BankFileTest : public WorkWindowTest {};

TEST_F(BankFileTest, AQuestionTheBankDoesNotCommitStaysInTheEditor) {
    OpenNewBank("held.tk");
    {
        BankReader reader(window().session().bank.BankPath());
        InsertQuestion(kSingleChoice, "held title", "C", U("<p>typed</p>"));
    }
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"题目没有写入题库，" + BankFaultReason(BankFault::kBusy)});
    EXPECT_EQ(window().lists->list->RowCount(), 0);
    EXPECT_EQ(window().editor->title->text(), "held title");
    EXPECT_EQ(window().editor->key->text(), "C");
    EXPECT_TRUE(BodyHtml().contains(U("typed")));
    EXPECT_TRUE(window().EditorModified());

    // Once the other program is done, the same question goes in.
    dialogs_.Clear();
    window().editor->insert->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_EQ(window().session().bank.RowCount(), 1);
}

TEST_F(BankFileTest, DeleteInAReadOnlyBankSaysNothingWasDeleted) {
    const std::string path = Path("read only.tk");
    MakeBankFile(path, {{"260101000000_100001", "kept", kSingleChoice, "<P>kept</P>"}});
    {
        // The bank is opened as a user who may only read it; the connection
        // stays read-only afterwards.
        ReadOnlyAccess read_only(path);
        ASSERT_TRUE(read_only.ReallyReadOnly());
        OpenBank(path);
    }
    window().search->query->click();
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    SelectRow(0);
    ASSERT_FALSE(window().editor->number->text().isEmpty());
    dialogs_.Clear();
    dialogs_.QueueAnswer(store::answer::kYes);
    window().editor->remove->click();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "确认删除？",
                           "题目没有删除，" + BankFaultReason(BankFault::kReadOnly)}));
    EXPECT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_EQ(window().session().bank.RowCount(), 1);
}

}  // namespace
}  // namespace qbforge::testing
