// The question editor in the work window: what loading a question shows,
// the type radios' rules, the unsaved-changes question, the tool bar.
#include "core/question_types.h"
#include "tests/core/bank_fixture.h"
#include "ui/editor_toolbar.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Fixture for the editor group of the work window; each test builds its own bank through
// OpenBankWith.
class EditorTest : public WorkWindowTest {
protected:
    // A bank of the given rows, opened and listed.
    void OpenBankWith(const std::vector<FixtureRow>& rows) {
        const std::string path = Path("editor.tk");
        MakeBankFile(path, rows);
        OpenBank(path);
        // The list must show one row per fixture row before any test goes on.
        ASSERT_EQ(window().lists->list->RowCount(), static_cast<int>(rows.size()));
    }
    EditorGroup& editor() { return *window().editor; }
};

TEST_F(EditorTest, LoadingShowsEachTypeAsItsBoxesExpectIt) {
    OpenBankWith({{"260101000000_100001", "填空", kFillIn, "<p>fill</p>", "a\tb*c\t", 3},
                  {"260101000000_100002", "判断对", kTrueFalse, "<p>yes</p>", "√"},
                  {"260101000000_100003", "判断错", kTrueFalse, "<p>no</p>", "×"},
                  {"260101000000_100004", "单选", kSingleChoice, "<p>one</p>", "C"}});

    SelectRow(RowOf("260101000000_100001"));
    EXPECT_TRUE(editor().TypeRadio(kFillIn)->isChecked());
    EXPECT_EQ(window().session().current_type, kFillIn);
    // Stored "a\tb*c\t" reads back as a, then * for the tab, b, ** for the literal star, c, and *
    // for the final tab, giving "a*b**c*".
    EXPECT_EQ(editor().key->text(), U("a*b**c*"));  // the "*" of an answer as typed
    EXPECT_EQ(editor().title->text(), U("填空"));
    EXPECT_EQ(editor().value->text(), U("3"));
    EXPECT_EQ(editor().option_count->text(), U("4"));
    EXPECT_EQ(editor().number->text(), U("260101000000_100001"));
    EXPECT_EQ(editor().analysis->toPlainText(), U("分析 填空"));
    EXPECT_TRUE(BodyHtml().contains(U("<p>fill</p>")));
    EXPECT_TRUE(editor().key->isVisibleTo(&window()));
    EXPECT_FALSE(editor().yesno->isVisibleTo(&window()));

    // A true/false key of "√" checks the yes radio; the key box is hidden and left empty, and the
    // yes/no group is shown instead.
    SelectRow(RowOf("260101000000_100002"));
    EXPECT_TRUE(editor().yes->isChecked());
    EXPECT_FALSE(editor().no->isChecked());
    EXPECT_FALSE(editor().key->isVisibleTo(&window()));
    EXPECT_TRUE(editor().key->text().isEmpty());
    EXPECT_TRUE(editor().yesno->isVisibleTo(&window()));

    SelectRow(RowOf("260101000000_100003"));
    EXPECT_TRUE(editor().no->isChecked());
    EXPECT_FALSE(editor().yes->isChecked());

    SelectRow(RowOf("260101000000_100004"));
    EXPECT_TRUE(editor().key->isVisibleTo(&window()));
    EXPECT_FALSE(editor().yesno->isVisibleTo(&window()));
    EXPECT_EQ(editor().key->text(), U("C"));
    // No row of any type raised a box while loading.
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(EditorTest, FillInAndSubjectiveRadiosWriteTheirHintsIntoTheKeyBox) {
    OpenBankWith({});
    // Text already in the key box is replaced by the fill-in hint, and the subjective radio then
    // replaces that with its own hint.
    editor().key->setText(U("an answer"));
    ChooseType(kFillIn);
    EXPECT_EQ(editor().key->text(), U(kFillInKeyHint));
    EXPECT_FALSE(editor().option_count->isVisibleTo(&window()));
    EXPECT_EQ(window().session().current_type, kFillIn);
    ChooseType(kSubjective);
    EXPECT_EQ(editor().key->text(), U(kSubjectiveKeyHint));
    // True/false hides the key box and the option label and shows the yes/no group.
    ChooseType(kTrueFalse);
    EXPECT_FALSE(editor().key->isVisibleTo(&window()));
    EXPECT_TRUE(editor().yesno->isVisibleTo(&window()));
    EXPECT_FALSE(editor().option_label->isVisibleTo(&window()));
    // Multiple choice shows the option count and key box again but writes no hint, so the
    // subjective one remains.
    ChooseType(kMultipleChoice);
    EXPECT_EQ(editor().key->text(), U(kSubjectiveKeyHint));  // unchanged
    EXPECT_TRUE(editor().option_count->isVisibleTo(&window()));
    EXPECT_TRUE(editor().key->isVisibleTo(&window()));
}

TEST_F(EditorTest, UnmatchedTypeNameUnchecksEveryRadioAndKeepsTheType) {
    OpenBankWith({{"260101000000_100001", "odd", 6, "<p>odd</p>"},
                  {"260101000000_100002", "multi", kMultipleChoice, "<p>m</p>"}});
    // Loading the multiple-choice row first sets the session type; the row of type 6, which
    // matches no radio, then unchecks them all while that type stays, and its list cell in column
    // 2 is empty.
    SelectRow(RowOf("260101000000_100002"));
    SelectRow(RowOf("260101000000_100001"));
    EXPECT_EQ(editor().CheckedType(), 0);
    EXPECT_EQ(window().session().current_type, kMultipleChoice);
    EXPECT_TRUE(window().lists->list->CellGbk(RowOf("260101000000_100001"), 2).empty());
}

TEST_F(EditorTest, ChangesInTheEditorAreNotLostWhenAnotherRowIsChosen) {
    OpenBankWith({{"260101000000_100001", "first", kSingleChoice, "<p>first</p>"},
                  {"260101000000_100002", "second", kSingleChoice, "<p>second</p>"}});
    const int first = RowOf("260101000000_100001");
    const int second = RowOf("260101000000_100002");
    SelectRow(first);
    EXPECT_FALSE(window().EditorModified());

    // Content typed in the editor: switching asks, and No keeps the edit.
    TypeContent(U("<p>more</p>"));
    // Typing into the page alone marks the editor modified.
    EXPECT_TRUE(window().EditorModified());
    dialogs_.QueueAnswer(store::answer::kNo);
    SelectRow(second);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "你刚才修改了文章内容却没有保存，真的离开吗？");
    EXPECT_EQ(dialogs_.shown()[0].caption, "没有保存，是否离开？");
    // A yes/no box with a question icon whose default is the second button, No.
    EXPECT_EQ(dialogs_.shown()[0].style,
              store::box::kYesNo + store::box::kIconQuestion + store::box::kDefaultButton2);
    // No leaves the first question loaded with the typed paragraph still in place.
    EXPECT_EQ(editor().number->text(), U("260101000000_100001"));
    EXPECT_TRUE(BodyHtml().contains(U("more")));

    // Yes lets the edit go and loads the other row.
    SelectRow(first);
    // Choosing the loaded row again still asks, so a second text is recorded; with no answer
    // queued the reload goes ahead and the stored content replaces the typed paragraph.
    EXPECT_EQ(editor().number->text(), U("260101000000_100001"));
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(BodyHtml().contains(U("more")));
    EXPECT_FALSE(window().EditorModified());

    // A box typed in by hand counts too; a save clears it.
    QTest::keyClicks(editor().title, "x");
    EXPECT_TRUE(window().EditorModified());
    editor().key->setText("A");
    // 修改本题 writes the boxes over the loaded row, reports success and clears the modified flag, so
    // the next switch asks nothing.
    editor().modify->click();
    EXPECT_EQ(Texts().back(), "题目入库完毕！");
    EXPECT_FALSE(window().EditorModified());
    dialogs_.Clear();
    SelectRow(second);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(editor().number->text(), U("260101000000_100002"));
}

TEST_F(EditorTest, SavingFollowsTheLoadedQuestionAndDeletingLeavesARowBelowTheCurrentOne) {
    OpenBankWith({{"260101000000_100001", "first", kSingleChoice, "<p>first</p>"},
                  {"260101000000_100002", "second", kSingleChoice, "<p>second</p>"},
                  {"260101000000_100003", "third", kSingleChoice, "<p>third</p>"}});
    SelectRow(RowOf("260101000000_100001"));
    TypeContent(U("<p>edit</p>"));
    dialogs_.QueueAnswer(store::answer::kNo);
    // After No the editor keeps the first question, so the save below goes to it.
    SelectRow(RowOf("260101000000_100002"));  // stays on the first question
    editor().title->setText(U("first, changed"));
    editor().modify->click();
    QuestionList& list = *window().lists->list;
    // Only the first question's title cell changes; the second keeps its own.
    EXPECT_EQ(list.CellGbk(RowOf("260101000000_100001"), 1), store::gbk("first, changed"));
    EXPECT_EQ(list.CellGbk(RowOf("260101000000_100002"), 1), "second");

    // The deleted question's row stands below the chosen row: the bank row
    // goes, the list keeps every row.
    ASSERT_GT(RowOf("260101000000_100001"), list.CurrentRow());
    // Delete acts on the question in the editor, the first, not on the list's current row, and
    // empties the number box.
    editor().remove->click();
    EXPECT_TRUE(editor().number->text().isEmpty());
    EXPECT_NE(RowOf("260101000000_100001"), -1);
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_FALSE(testing::HasNumber(window().session().bank, "260101000000_100001"));
    EXPECT_TRUE(testing::HasNumber(window().session().bank, "260101000000_100002"));
}

// A library exported from the bank and imported back leaves two rows of
// one number. Each list row loads, rewrites and deletes its own row: the
// second copy is shown and saved as itself, and deleting the first leaves
// the second.
TEST_F(EditorTest, TwoRowsOfOneNumberEachLoadChangeAndDeleteTheirOwnRow) {
    const std::string number = "260101000000_100001";
    OpenBankWith({{number, "first copy", kSingleChoice, "<p>first copy</p>", "A"},
                  {number, "second copy", kSingleChoice, "<p>second copy</p>", "B"}});
    QuestionList& list = *window().lists->list;
    QuestionBank& bank = window().session().bank;
    // Both list rows carry the shared number, told apart only by the first part of their
    // BankRowRef, 1 and 2.
    ASSERT_EQ(list.RowRef(0), (BankRowRef{1, number}));
    ASSERT_EQ(list.RowRef(1), (BankRowRef{2, number}));

    SelectRow(1);
    EXPECT_EQ(editor().title->text(), U("second copy"));
    EXPECT_EQ(editor().key->text(), U("B"));
    EXPECT_TRUE(BodyHtml().contains(U("second copy")));
    editor().title->setText(U("second, changed"));
    TypeContent(U("<p>added</p>"));
    // The save goes to ref 2 alone: both list titles and both stored rows are checked, and the
    // first copy's content is still exactly as made.
    editor().modify->click();
    EXPECT_EQ(Texts().back(), "题目入库完毕！");
    EXPECT_EQ(list.CellGbk(1, QuestionList::kTitleColumn), "second, changed");
    EXPECT_EQ(list.CellGbk(0, QuestionList::kTitleColumn), "first copy");
    const auto second = qbforge::LoadQuestion(bank, {2, number});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "second, changed");
    EXPECT_NE(second->content.find("added"), std::string::npos);
    const auto first = qbforge::LoadQuestion(bank, {1, number});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "first copy");
    EXPECT_EQ(first->content, "<p>first copy</p>");

    // The first copy loads its own content, without the paragraph added to the second.
    SelectRow(0);
    EXPECT_EQ(editor().title->text(), U("first copy"));
    EXPECT_TRUE(BodyHtml().contains(U("first copy")));
    EXPECT_FALSE(BodyHtml().contains(U("added")));
    dialogs_.Clear();
    // Deleting the loaded copy after 确认删除？ removes its list row and its bank row by ref 1; ref 2
    // remains and now sits at row 0 with the saved title.
    editor().remove->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"确认删除？"});
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.RowRef(0), (BankRowRef{2, number}));
    EXPECT_FALSE(bank.HasRow({1, number}));
    EXPECT_TRUE(bank.HasRow({2, number}));
    SelectRow(0);
    EXPECT_EQ(editor().title->text(), U("second, changed"));
}

TEST_F(EditorTest, AQuestionThatCannotBeWrittenGetsNoListRow) {
    OpenBankWith({});
    // Another program is writing the bank and holds it.
    QuestionBank other;
    ASSERT_TRUE(other.Open(window().session().bank.BankPath()));
    ASSERT_TRUE(other.Execute("INSERT INTO t_question (number) VALUES ('x')"));
    editor().title->setText(U("blocked"));
    editor().key->setText("A");
    TypeContent(U("<p>blocked</p>"));
    editor().insert->click();
    other.Rollback();
    // The failed insert adds no list row, shows no success text and keeps the editor modified with
    // its content, so nothing typed is lost.
    EXPECT_EQ(window().lists->list->RowCount(), 0);
    EXPECT_NE(Texts().back(), "题目入库完毕！");
    EXPECT_TRUE(window().EditorModified());
    EXPECT_TRUE(BodyHtml().contains(U("blocked")));
}

TEST_F(EditorTest, WorkingInTheEditorShowsThePasteHint) {
    OpenBankWith({});
    // Focus starts in the title box so that moving it to the page is a change the window sees.
    window().activateWindow();
    editor().title->setFocus();
    QApplication::processEvents();
    // The page's focus proxy takes keyboard focus when the browser has one; otherwise the browser
    // widget itself does.
    QWidget* target = editor().browser->focusProxy() != nullptr ? editor().browser->focusProxy()
                                                                : editor().browser;
    target->setFocus();
    QApplication::processEvents();
    // The first status bar field then shows the editor hint.
    EXPECT_EQ(window().StatusText(0), U(kEditorHint));
}

TEST_F(EditorTest, ToolbarHasItsThirtySevenButtonsWithTheirTips) {
    EditorToolbar& toolbar = *editor().toolbar;
    ASSERT_EQ(toolbar.actions().size(), kToolbarButtonCount);
    EXPECT_EQ(toolbar.objectName(), U("工具条_browser"));
    const std::vector<std::pair<int, const char*>> tips = {
        {6, "前景色，从右侧选"}, {10, "背景色，从右铡选"}, {15, "加粗"}, {18, "删除线"},
        {20, "分散对齐，同左对齐"}, {25, "下标"}, {26, "插入一张图片，插入后可以调整"},
        {29, "从其它地方粘贴到此处"}, {31, "重复到下一步"},
        {32, "插入链接。如果用fttp:///(可用ftp://)开头，将会加载文件到数据库中"},
        {33, "断开链接"}, {36, "插入本机上的文件，不要太大了。"}};
    // Tips are checked by button index; 19, 23 and 34 must be separators.
    for (const auto& [index, tip] : tips) EXPECT_EQ(toolbar.Button(index)->toolTip(), U(tip)) << index;
    for (int index : {19, 23, 34}) EXPECT_TRUE(toolbar.Button(index)->isSeparator()) << index;
    // Every button is shown in the bar's one row, the blank ones too; none
    // goes into an overflow menu.
    for (int index = 0; index < kToolbarButtonCount; ++index) {
        if (toolbar.Button(index)->isSeparator()) continue;
        const QWidget* button = toolbar.widgetForAction(toolbar.Button(index));
        ASSERT_NE(button, nullptr) << index;
        EXPECT_TRUE(button->isVisible()) << index;
        EXPECT_TRUE(toolbar.rect().contains(button->geometry())) << index;
        // Each button lies inside the bar and shares button 0's top edge, so all stand on one row.
        EXPECT_EQ(button->geometry().top(), toolbar.widgetForAction(toolbar.Button(0))->geometry().top());
    }
    // These buttons have no icon yet are shown like the rest.
    for (int index : {0, 5, 7, 9, 11, 14}) EXPECT_TRUE(toolbar.Button(index)->icon().isNull()) << index;
}

TEST_F(EditorTest, FormattingAndLinksActOnTheSelection) {
    OpenBankWith({});
    TypeContent(U("<p>word</p>"));
    window().question_editor().RunToolbarCommand(-1);  // nothing happens
    editor().browser->SelectAll();
    // Button 15, tip 加粗, wraps the whole selection in <b>.
    editor().toolbar->Button(15)->trigger();
    EXPECT_TRUE(BodyHtml().contains(U("<b>word</b>"))) << BodyHtml().toStdString();

    editor().browser->SelectAll();
    // Button 32 asks for the address through an input box, answered from the queue, and makes the
    // selection a link to it.
    dialogs_.QueueInput("http://example.org/a");
    editor().toolbar->Button(32)->trigger();
    EXPECT_TRUE(BodyHtml().contains(U("<A href=\"http://example.org/a\">"))) << BodyHtml().toStdString();

    editor().browser->SelectAll();
    // setCurrentIndex emits no activated signal, so it is sent by hand; index 5 gives size="6".
    editor().size->setCurrentIndex(5);
    emit editor().size->activated(5);
    EXPECT_TRUE(BodyHtml().contains(U("size=\"6\""))) << BodyHtml().toStdString();

    // The attachment's display name is text, not markup.
    dialogs_.QueueFile(Path("a b.txt"));
    dialogs_.QueueInput("<i>x</i>");
    editor().toolbar->Button(36)->trigger();
    EXPECT_TRUE(BodyHtml().contains(U("&lt;i&gt;x&lt;/i&gt;</A>"))) << BodyHtml().toStdString();
    EXPECT_TRUE(BodyHtml().contains(U("a%20b.txt\""))) << BodyHtml().toStdString();

    // 清空页面 empties the editor and the boxes a question of its own has.
    editor().key->setText("B");
    editor().analysis->setPlainText("why");
    editor().title->setText(U("kept"));
    editor().clear_page->click();
    EXPECT_FALSE(BodyHtml().contains(U("word")));
    EXPECT_TRUE(editor().key->text().isEmpty());
    EXPECT_TRUE(editor().analysis->toPlainText().isEmpty());
    // The title survives the clear and is left selected, so typing replaces it.
    EXPECT_EQ(editor().title->text(), U("kept"));
    EXPECT_EQ(editor().title->selectedText(), U("kept"));
}

}  // namespace
}  // namespace qbforge::testing
