// The work window's tools: smart paste, the statistics, the export options,
// and what every operation does while no bank is open.
#include <QClipboard>
#include <QGuiApplication>

#include "core/question_types.h"
#include "store/clock.h"
#include "store/fake_clock.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// A fixture that starts with the work window open.
class ToolsTest : public WorkWindowTest {};

TEST_F(ToolsTest, SmartPasteMakesOneQuestionPerPieceOfTheClipboard) {
    OpenNewBank("paste.tk");
    window().editor->key->clear();
    // The value 5 typed here is carried into every pasted question. The key is cleared, yet each
    // stored question still ends with key A, as the checks below show.
    window().editor->value->setText("5");
    // Lines end with LF on this desktop; two empty lines part the questions.
    QGuiApplication::clipboard()->setText(U("第一题：1+1=?\n\n\n第二题：2+2=?\n\n\n"));
    window().editor->smart_paste->click();

    const auto texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().rfind("智能粘贴的工作原理", 0), 0u);
    EXPECT_EQ(texts.back(), "请修改左侧列表中的题目，包括内容、可供选项、分值、答案等，");
    EXPECT_EQ(dialogs_.shown().back().caption, "一定要修改左侧列表中各题。");
    // The two pieces of the clipboard give two inserts, and each insert shows its own 题目入库完毕 box.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "题目入库完毕！"), 2);

    QuestionList& list = *window().lists->list;
    ASSERT_EQ(list.RowCount(), 2);
    // The newest question comes first, so the second piece is row 0.
    EXPECT_EQ(store::GbkToUtf8(list.CellGbk(0, QuestionList::kTitleColumn)), "第二题：2+2=?");
    EXPECT_EQ(store::GbkToUtf8(list.CellGbk(1, QuestionList::kTitleColumn)), "第一题：1+1=?");
    // Reading the rows ordered by rowid gives them in insertion order. Each row should have key A,
    // value 5 and keycount 4.
    auto row = window().session().bank.Prepare(
        "SELECT key, value, keycount, content FROM t_question ORDER BY rowid");
    ASSERT_TRUE(row.has_value());
    int rows = 0;
    while (row->Step()) {
        ++rows;
        EXPECT_EQ(row->Text(0), "A");
        EXPECT_EQ(row->Int(1), 5);
        EXPECT_EQ(row->Int(2), 4);
    }
    EXPECT_EQ(rows, 2);
}

// The four scope radios are one group: a click on the selected one keeps it
// selected, so 开始导出 never quietly takes another scope's rows.
TEST_F(ToolsTest, ClickingTheSelectedExportScopeKeepsItSelected) {
    ExportGroup& e = *window().exports;
    // A random click with counts in place counts nothing.
    for (QLineEdit* box : e.random_counts) box->setText("9");
    const std::pair<QRadioButton*, ExportScope> scopes[] = {
        {e.random, ExportScope::kRandom},
        {e.search_result, ExportScope::kSearchResult},
        {e.all, ExportScope::kAll},
        {e.checked, ExportScope::kChecked},
    };
    for (const auto& [radio, scope] : scopes) {
        for (int click = 0; click < 2; ++click) {
            // The click lands at x = 6, level with the middle of the radio. The inner loop clicks
            // twice, so the second click hits a radio that is already selected.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            EXPECT_TRUE(radio->isChecked()) << radio->objectName().toStdString() << " click " << click;
            // Request() must report the scope of whichever radio is checked, so both are checked
            // after every click.
            EXPECT_EQ(e.Request().scope, scope) << radio->objectName().toStdString();
        }
        radio->setChecked(false);  // as a program might: refused as well
        EXPECT_TRUE(radio->isChecked());
        int selected = 0;
        // After every round, exactly one of the four radios is checked.
        for (const auto& [other, unused] : scopes) selected += other->isChecked() ? 1 : 0;
        EXPECT_EQ(selected, 1);
    }
    // Not one dialog appears, including for the random scope while its boxes hold 9.
    EXPECT_TRUE(dialogs_.shown().empty());
    e.all->click();
    for (QLineEdit* box : e.random_counts) box->setText("0");
}

TEST_F(ToolsTest, SmartPasteOfAnEmptyClipboardInsertsNothingButEmptiesTheList) {
    const std::string path = Path("some.tk");
    // Builds a bank file holding one question, with the given number and title.
    MakeBankFile(path, {{"260101000000_100001", "kept"}});
    OpenBank(path);
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    QGuiApplication::clipboard()->clear();
    window().editor->smart_paste->click();
    // The list is emptied even though nothing is inserted; the bank still holds its one row.
    EXPECT_EQ(window().lists->list->RowCount(), 0);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(window().session().bank.RowCount(), 1);

    // No means nothing happens at all.
    window().search->query->click();
    dialogs_.Clear();
    // When the first box is answered No, the paste stops before the list is touched. The row
    // listed by the search stays, and only that one text is recorded.
    dialogs_.QueueAnswer(store::answer::kNo);
    window().editor->smart_paste->click();
    EXPECT_EQ(window().lists->list->RowCount(), 1);
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(ToolsTest, StatisticsOfAnEmptyBankShowZeroes) {
    OpenNewBank("empty.tk");
    for (QLineEdit* box : window().exports->random_counts) box->setText("9");
    // The fake clock fixes the time shown in the status line. ScopedClock installs it only while
    // scoped_clock lives, so it must outlive the click. The time shows as 9:5:30', with no zero
    // padding.
    const store::FakeClock clock({2026, 3, 4, 9, 5, 30});
    const store::ScopedClock scoped_clock(clock);
    window().search->statistics->click();
    EXPECT_EQ(window().StatusText(1), U("【9:5:30'】总记录数：0,单选0条，多选0条,判断0条,填空0条,主观0条"));
    // Statistics overwrite the 9s in the random count boxes with the bank's counts, which are all
    // zero here.
    for (QLineEdit* box : window().exports->random_counts) EXPECT_EQ(box->text(), U("0"));
    EXPECT_TRUE(Texts().empty());

    // The statistics button in the search group shows no box. This one, in the export group, adds
    // a box that points to the status bar.
    window().exports->statistics->click();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "统计结果在状态栏中有显示。");
    EXPECT_EQ(dialogs_.shown()[0].caption, "当前统计结果：");
}

TEST_F(ToolsTest, RandomScopeCountsTheBankWhenItsFirstBoxIsZero) {
    const std::string path = Path("counted.tk");
    MakeBankFile(path, {{"260101000000_100001", "a", kSingleChoice},
                        {"260101000000_100002", "b", kSingleChoice},
                        {"260101000000_100003", "c", kFillIn}});
    OpenBank(path);
    ExportGroup& exports = *window().exports;
    exports.random_counts[0]->setText("0");
    // With 0 in the first box, clicking random fills every box from the bank: 2 in box 0 for the
    // single-choice questions and 1 in box 3 for the fill-in. When the first box holds 1, the
    // typed counts are kept as they are.
    exports.random->click();
    EXPECT_EQ(exports.random_counts[0]->text(), U("2"));
    EXPECT_EQ(exports.random_counts[3]->text(), U("1"));
    exports.random_counts[0]->setText("1");
    exports.random->click();
    EXPECT_EQ(exports.random_counts[0]->text(), U("1"));
    exports.all->click();
}

TEST_F(ToolsTest, ExportCaptionsFollowTheTargetKind) {
    ExportGroup& exports = *window().exports;
    ASSERT_FALSE(exports.to_bank->isChecked());
    // Switching the target kind forgets any export target remembered before.
    window().session().export_target = "old";
    exports.to_bank->click();
    EXPECT_TRUE(window().session().export_target.empty());
    EXPECT_EQ(exports.search_result->text(), U("导出当前的搜索结果到目的题库"));
    EXPECT_EQ(exports.all->text(), U("导出库中所有数据到目的题库"));
    EXPECT_EQ(exports.checked->text(), U("导出表中打勾的数据到目的题库"));
    // The score group is shown only while the export goes to an exam library.
    EXPECT_FALSE(exports.score_group->isVisibleTo(&window()));
    exports.to_bank->click();
    EXPECT_EQ(exports.search_result->text(), U("导出当前的搜索结果到考试库"));
    EXPECT_EQ(exports.all->text(), U("导出库中所有数据到考试库"));
    EXPECT_EQ(exports.checked->text(), U("导出表中打勾的数据到考试库"));
    EXPECT_TRUE(exports.score_group->isVisibleTo(&window()));
}

TEST_F(ToolsTest, ExportOfTickedRowsIntoABankCopiesThemAndRefusesTheBankItself) {
    const std::string path = Path("source.tk");
    MakeBankFile(path, {{"260101000000_100001", "a"}, {"260101000000_100002", "b"},
                        {"260101000000_100003", "c"}});
    OpenBank(path);
    QuestionList& list = *window().lists->list;
    // Unticks the middle row, so the checked scope exports only rows 0 and 2.
    list.SetTicked(1, false);
    ExportGroup& exports = *window().exports;
    exports.to_bank->click();
    exports.checked->click();

    // Choosing the open bank's own file as the target is refused, and no copy is made.
    dialogs_.QueueFile(path);
    exports.start->click();
    EXPECT_EQ(Texts().back(), "不允许自身复制！");

    dialogs_.Clear();
    const std::string target = Path("target.tk");
    dialogs_.QueueFile(target);
    exports.start->click();
    EXPECT_EQ(Texts().back(), "恭喜你，成功的完成了任务。目标文件是：" + target);
    // After a successful export the session remembers the target file.
    EXPECT_EQ(window().session().export_target, target);
    QuestionBank copy;
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(copy.RowCount(), 2);
    // The unticked row 1 is looked up by its number and must be absent from the copy.
    EXPECT_FALSE(testing::HasNumber(copy, list.CellGbk(1, QuestionList::kNumberColumn)));

    exports.to_bank->click();
    exports.all->click();
}

// A fixture with no bank open. It checks the guard box each bank operation shows, then forgets it.
class NoBankTest : public FreshWindowTest {
protected:
    // The guard's box, and whether the open dialog followed it.
    void ExpectGuard(int icon, bool with_open_dialog) {
        const auto& shown = dialogs_.shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].text, "你没有打开题库，请打开或新建一个！");
        EXPECT_EQ(shown[0].caption, "没有题库错误！");
        EXPECT_EQ(shown[0].style, icon);
        // The open dialog counts only when it is the second entry shown and of the open-file kind.
        // No file is queued for it, so nothing gets opened.
        const bool opened = shown.size() > 1 && shown[1].kind == store::ScriptedDialogs::Kind::kOpenFile;
        EXPECT_EQ(opened, with_open_dialog);
        if (opened) {
            EXPECT_EQ(shown[1].text, "打开存在的题库文件");
        }
        // Clears the record, so the next check sees only the dialogs of the next operation.
        dialogs_.Clear();
    }
};

TEST_F(NoBankTest, EveryBankOperationShowsTheGuardAndChangesNothing) {
    window_.search->query->click();
    ExpectGuard(store::box::kIconError, true);
    window_.editor->insert->click();
    ExpectGuard(store::box::kIconError, true);
    window_.editor->modify->click();
    // Modify shows the guard with a question icon and no open dialog, and remove shows an error
    // icon without one. Every other operation here follows its error box with the open dialog.
    ExpectGuard(store::box::kIconQuestion, false);
    window_.editor->remove->click();
    ExpectGuard(store::box::kIconError, false);
    window_.editor->optimise->click();
    ExpectGuard(store::box::kIconError, true);
    window_.exports->start->click();
    ExpectGuard(store::box::kIconError, true);
    window_.search->statistics->click();
    ExpectGuard(store::box::kIconError, true);
    window_.menu_list->Item(ListMenuItem::kMergeOtherBank)->trigger();
    ExpectGuard(store::box::kIconError, true);
    window_.menu_list->Item(ListMenuItem::kImportExamLibrary)->trigger();
    ExpectGuard(store::box::kIconError, true);
    // Nothing was opened, so the title and the second status part stay as they were at the start.
    EXPECT_FALSE(session_.bank.BankOpen());
    EXPECT_EQ(window_.windowTitle(), U("试题库编辑器 V1.0"));
    EXPECT_TRUE(window_.StatusText(1).isEmpty());
}

TEST_F(NoBankTest, StatisticsOpenTheChosenBankWithoutListingIt) {
    const std::string path = folder_.Path("chosen.tk");
    MakeBankFile(path, {{"260101000000_100001", "a", kTrueFalse}});
    // The queued file answers the open dialog that follows the guard, so statistics opens that
    // bank.
    dialogs_.QueueFile(path);
    window_.search->statistics->click();
    EXPECT_TRUE(session_.bank.BankOpen());
    // The bank is opened but not listed, yet the counts are still filled in: box 2 gets the single
    // true/false question.
    EXPECT_EQ(window_.lists->list->RowCount(), 0);
    EXPECT_EQ(window_.exports->random_counts[2]->text(), U("1"));
    EXPECT_TRUE(window_.StatusText(1).contains(U("总记录数：1,")));
}

}  // namespace
}  // namespace qbforge::testing
