// The question list of the work window: searching, paging, sorting by a
// clicked column and the commands of menu_list.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <filesystem>

#include "core/question_types.h"
#include "store/whole_file.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

std::string NumberOf(int i) { return "260101000000_" + std::to_string(100000 + i); }

class ListTest : public WorkWindowTest {
protected:
    QuestionList& list() { return *window().lists->list; }

    // A bank of `count` questions titled "q<i>", numbered in order.
    void OpenBankOf(int count, const std::string& name = "list.tk") {
        std::vector<FixtureRow> rows;
        for (int i = 1; i <= count; ++i) rows.push_back({NumberOf(i), "q" + std::to_string(i)});
        const std::string path = Path(name);
        MakeBankFile(path, rows);
        OpenBank(path);
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (int row = 0; row < list().RowCount(); ++row) {
            titles.push_back(store::GbkToUtf8(list().CellGbk(row, QuestionList::kTitleColumn)));
        }
        return titles;
    }
    void ClickHeader(int column) { emit list().header()->sectionClicked(column); }
};

// Whenever the list scrolls, its vertical scroll bar takes room from the
// title, never from 类别; the title gets it back when the scroll bar goes.
TEST_F(ListTest, TheTypeColumnStaysWholeBesideTheScrollBar) {
    OpenBankOf(40);
    const auto show_page_of = [&](const char* size) {
        window().lists->page_size->setText(size);
        window().lists->first_page->click();
        QApplication::processEvents();
    };
    const auto type_column_end = [&] {
        return list().columnViewportPosition(QuestionList::kTypeColumn) +
               list().columnWidth(QuestionList::kTypeColumn);
    };
    show_page_of("3");
    ASSERT_FALSE(list().verticalScrollBar()->isVisible());
    const int title_width = list().columnWidth(QuestionList::kTitleColumn);
    EXPECT_LE(type_column_end(), list().viewport()->width());

    show_page_of("40");
    ASSERT_TRUE(list().verticalScrollBar()->isVisible());
    EXPECT_LE(type_column_end(), list().viewport()->width());
    EXPECT_EQ(list().columnWidth(QuestionList::kTypeColumn), 50);
    EXPECT_FALSE(list().horizontalScrollBar()->isVisible());

    show_page_of("3");
    ASSERT_FALSE(list().verticalScrollBar()->isVisible());
    EXPECT_EQ(list().columnWidth(QuestionList::kTitleColumn), title_width);
}

TEST_F(ListTest, PagesMoveThroughTheWholeTableNewestFirst) {
    window().lists->page_size->setText("3");
    OpenBankOf(7);
    ListGroup& lists = *window().lists;
    EXPECT_EQ(lists.page_size->text(), U("10"));  // raised when the bank opened
    lists.page_size->setText("3");
    lists.first_page->click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q7", "q6", "q5"}));
    EXPECT_TRUE(list().IsTicked(0));
    lists.next_page->click();
    lists.next_page->click();
    EXPECT_EQ(Titles(), std::vector<std::string>{"q1"});
    lists.next_page->click();  // past the end of the table: an empty page
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_EQ(window().session().page_offset, 9);
    lists.next_page->click();  // the offset stays once it reached the table's end
    EXPECT_EQ(window().session().page_offset, 9);
    lists.last_page->click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q3", "q2", "q1"}));
    lists.previous_page->click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q6", "q5", "q4"}));
    lists.previous_page->click();  // below 0: read as the first page
    EXPECT_EQ(window().session().page_offset, -2);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q7", "q6", "q5"}));
    EXPECT_FALSE(lists.progress->isVisible());

    // Appending keeps the rows already listed.
    window().search->append->setChecked(true);
    lists.first_page->click();
    EXPECT_EQ(list().RowCount(), 6);
    window().search->append->setChecked(false);

    // A page size that is no number lists nothing.
    lists.page_size->setText("x");
    window().search->query->click();
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ListTest, SearchOptionsAndTheProgressBarsPlace) {
    OpenBankOf(3);
    SearchGroup& search = *window().search;
    EXPECT_FALSE(search.end->isVisibleTo(&window()));
    search.field->setCurrentIndex(kSearchByNumberRange);
    EXPECT_TRUE(search.end->isVisibleTo(&window()));
    EXPECT_TRUE(search.separator->isVisibleTo(&window()));
    search.begin->setText(QString::fromStdString(NumberOf(2)));
    search.query->click();  // up to "*", which sorts before the digits
    EXPECT_TRUE(Titles().empty());
    search.end->setText(QString::fromStdString(NumberOf(3)));
    search.query->click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q3", "q2"}));
    search.end->setText("*");
    search.field->setCurrentIndex(kSearchByTitle);
    EXPECT_FALSE(search.separator->isVisibleTo(&window()));
    search.begin->setText(U("q1，q"));
    search.query->click();
    EXPECT_EQ(Titles(), std::vector<std::string>{"q1"});
    search.begin->setText(U("　 "));  // nothing to search for: the list stays
    search.query->click();
    EXPECT_EQ(Titles(), std::vector<std::string>{"q1"});
    search.begin->setText("*");
    QTest::keyClick(search.query, Qt::Key_Return);  // Enter on the focused button
    EXPECT_EQ(list().RowCount(), 3);

    ListGroup& lists = *window().lists;
    lists.ShowProgress(4);
    EXPECT_TRUE(lists.progress->isVisible());
    EXPECT_EQ(lists.progress->y(), lists.list->y() + lists.list->height() - 35);
    EXPECT_EQ(lists.progress->maximum(), 4);
    lists.HideProgress();
    EXPECT_FALSE(lists.progress->isVisible());
}

TEST_F(ListTest, ClickedColumnsSortOnlyWhenAskedAndFlipEachTime) {
    std::vector<FixtureRow> rows = {{NumberOf(1), "10"}, {NumberOf(2), "9"}, {NumberOf(3), "100"}};
    MakeBankFile(Path("sort.tk"), rows);
    OpenBank(Path("sort.tk"));
    const auto listed = Titles();
    ClickHeader(QuestionList::kTitleColumn);
    EXPECT_EQ(Titles(), listed);

    window().lists->sort_enabled->setChecked(true);
    const bool before = window().session().sort_ascending;
    ClickHeader(QuestionList::kTitleColumn);
    const std::vector<std::string> ascending = {"10", "100", "9"};
    const std::vector<std::string> descending = {"9", "100", "10"};
    EXPECT_EQ(Titles(), before ? descending : ascending);
    ClickHeader(QuestionList::kTitleColumn);
    EXPECT_EQ(Titles(), before ? ascending : descending);

    // Numbers compare as numbers; "3-其它类型" sorts as text.
    window().lists->sort_kind->setCurrentIndex(0);
    window().session().sort_ascending = false;
    ClickHeader(QuestionList::kTitleColumn);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"9", "10", "100"}));
    window().lists->sort_kind->setCurrentIndex(3);
    window().session().sort_ascending = false;
    ClickHeader(QuestionList::kTitleColumn);
    EXPECT_EQ(Titles(), ascending);
    window().lists->sort_kind->setCurrentIndex(1);
    window().lists->sort_enabled->setChecked(false);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ListTest, ChineseTitlesSortByPinyinWhenTheHeaderIsClicked) {
    std::vector<FixtureRow> rows;
    int i = 0;
    for (const char* title : {"主观", "判断", "单选", "填空", "多选"}) rows.push_back({NumberOf(++i), title});
    MakeBankFile(Path("pinyin.tk"), rows);
    OpenBank(Path("pinyin.tk"));
    window().lists->sort_enabled->setChecked(true);
    window().lists->sort_kind->setCurrentIndex(1);
    window().session().sort_ascending = false;
    ClickHeader(QuestionList::kTitleColumn);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"单选", "多选", "判断", "填空", "主观"}));
    window().lists->sort_enabled->setChecked(false);
}

TEST_F(ListTest, TitleWithLineBreaksShowsOnOneRowAndKeepsItsBytes) {
    const char* stored = "第一行\r\n第二行\r\n\r\n第四行\n";
    // Newest first: the title with line breaks is the first row.
    MakeBankFile(Path("lines.tk"), {{NumberOf(1), "one"}, {NumberOf(2), stored}});
    OpenBank(Path("lines.tk"));
    ASSERT_EQ(list().RowCount(), 2);
    QTreeWidgetItem* item = list().topLevelItem(0);
    EXPECT_EQ(item->text(QuestionList::kTitleColumn), U("第一行 第二行  第四行 "));
    EXPECT_EQ(list().CellGbk(0, QuestionList::kTitleColumn), store::gbk(stored));
    EXPECT_LT(list().visualItemRect(item).height(), 2 * list().fontMetrics().lineSpacing());
}

TEST_F(ListTest, MenuTicksAndRemovesRowsWithOrWithoutTheBank) {
    ListMenu& menu = *window().menu_list;
    EXPECT_EQ(menu.objectName(), U("menu_list"));
    int separators = 0;
    for (QAction* action : menu.actions()) separators += action->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 4);
    EXPECT_EQ(menu.actions().size(), 12 + 4);
    EXPECT_TRUE(menu.actions()[3]->isSeparator());
    emit list().customContextMenuRequested(QPoint(20, 20));  // the right button
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    OpenBankOf(6);
    QuestionBank& bank = window().session().bank;
    menu.Item(ListMenuItem::kUntickAll)->trigger();
    EXPECT_EQ(list().Ticked(), std::vector<bool>(6, false));
    list().SetTicked(0, true);
    menu.Item(ListMenuItem::kInvertTicks)->trigger();
    EXPECT_EQ(list().Ticked(), (std::vector<bool>{false, true, true, true, true, true}));
    menu.Item(ListMenuItem::kTickAll)->trigger();
    EXPECT_EQ(list().Ticked(), std::vector<bool>(6, true));

    // Rows q6 q5 q4 q3 q2 q1: the list only, then the bank too.
    menu.Item(ListMenuItem::kUntickAll)->trigger();
    list().SetTicked(0, true);
    menu.Item(ListMenuItem::kRemoveTickedRows)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q5", "q4", "q3", "q2", "q1"}));
    EXPECT_EQ(bank.RowCount(), 6);
    list().SetTicked(0, true);
    menu.Item(ListMenuItem::kDeleteTickedRows)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q4", "q3", "q2", "q1"}));
    EXPECT_EQ(bank.RowCount(), 5);

    SelectRow(0);
    menu.Item(ListMenuItem::kRemoveCurrentRow)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q3", "q2", "q1"}));
    EXPECT_EQ(list().CurrentRow(), -1);
    SelectRow(0);
    menu.Item(ListMenuItem::kDeleteCurrentRow)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"q2", "q1"}));
    EXPECT_EQ(bank.RowCount(), 4);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ListTest, DuplicatesGoFromTheListAndFromTheBank) {
    MakeBankFile(Path("dups.tk"), {{NumberOf(1), "one"}, {NumberOf(1), "one"}, {NumberOf(2), "two"}});
    OpenBank(Path("dups.tk"));
    window().search->append->setChecked(true);
    window().search->query->click();  // every row twice
    window().search->append->setChecked(false);
    ASSERT_EQ(list().RowCount(), 6);
    window().menu_list->Item(ListMenuItem::kRemoveListDuplicates)->trigger();
    EXPECT_EQ(list().RowCount(), 4);  // two, one, two, one: no neighbours alike
    window().lists->sort_enabled->setChecked(true);
    window().lists->sort_kind->setCurrentIndex(1);
    window().session().sort_ascending = false;
    ClickHeader(QuestionList::kNumberColumn);  // one, one, two, two
    window().lists->sort_enabled->setChecked(false);
    // Each duplicate shows the very bank row of the row above it: it goes
    // from the list only, and the bank keeps those questions.
    window().menu_list->Item(ListMenuItem::kDeleteListDuplicates)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(window().session().bank.RowCount(), 3);

    // The two copies of "one" listed once each: the lower row deletes its
    // own copy, and the row that stays stands for a row still in the bank.
    window().search->query->click();
    ASSERT_EQ(list().RowCount(), 3);
    window().menu_list->Item(ListMenuItem::kDeleteListDuplicates)->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(window().session().bank.RowCount(), 2);
    for (int row = 0; row < list().RowCount(); ++row) {
        EXPECT_TRUE(window().session().bank.HasRow(list().RowRef(row))) << row;
    }

    // The bank's own duplicates, after the question.
    MakeBankFile(Path("dups2.tk"), {{NumberOf(1), "one"}, {NumberOf(1), "one"}, {NumberOf(1), "uno"}});
    OpenBank(Path("dups2.tk"));
    window().menu_list->Item(ListMenuItem::kRemoveBankDuplicates)->trigger();
    EXPECT_EQ(Texts().front(), "确认清除重复数据？");
    EXPECT_EQ(Texts().back(), "恭喜你，成功的完成了任务。");
    EXPECT_EQ(window().session().bank.RowCount(), 2);
    EXPECT_EQ(list().RowCount(), 2);
}

TEST_F(ListTest, ImportAndMergeAddRowsToTheBankAndTheList) {
    // An exam library exported from one bank, imported into another.
    MakeBankFile(Path("from.tk"), {{NumberOf(1), "first"}, {NumberOf(2), "second"}});
    OpenBank(Path("from.tk"));
    dialogs_.QueueFile(Path("lib.edb"));
    window().exports->start->click();
    ASSERT_TRUE(store::FileExists(Path("lib.edb")));

    OpenBankOf(1, "into.tk");
    dialogs_.QueueFile(Path("lib.edb"));
    window().menu_list->Item(ListMenuItem::kImportExamLibrary)->trigger();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(window().session().bank.RowCount(), 3);
    ASSERT_EQ(list().RowCount(), 3);
    EXPECT_FALSE(list().IsTicked(0));
    EXPECT_TRUE(list().IsTicked(2));
    EXPECT_EQ(Titles()[2], "q1");

    dialogs_.QueueFile(Path("from.tk"));
    window().menu_list->Item(ListMenuItem::kMergeOtherBank)->trigger();
    EXPECT_EQ(window().session().bank.RowCount(), 5);
    EXPECT_EQ(list().RowCount(), 5);
    EXPECT_TRUE(Texts().empty());
}

// A bank spoiled in the middle opens (the checks on opening read its ends
// only); a search or a count that meets the damage says so, and the list
// never shows a part of the bank as the whole.
TEST_F(ListTest, ASearchOrCountThatCannotReadTheBankSaysItIsDamaged) {
    std::vector<FixtureRow> rows;
    for (int i = 1; i <= 400; ++i) {
        rows.push_back({NumberOf(i), "q" + std::to_string(i), 1, std::string(300, 'c')});
    }
    const std::string path = Path("spoiled.tk");
    MakeBankFile(path, rows);
    OpenBank(path);
    window().search->begin->setText("*");
    window().search->query->click();
    ASSERT_GT(list().RowCount(), 0);

    const auto pages = static_cast<int64_t>(std::filesystem::file_size(path) / 1024);
    std::string bytes = store::testing::ReadFileBytes(path);
    bytes.replace(static_cast<size_t>(pages / 2 * 1024), 1024, std::string(1024, '\xff'));
    ASSERT_TRUE(store::WriteWholeFile(path, bytes));
    OpenBank(path);

    window().search->query->click();
    EXPECT_EQ(list().RowCount(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"题库文件已经损坏。"});
    dialogs_.Clear();

    window().search->statistics->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{"题库文件已经损坏。"});
    EXPECT_EQ(window().StatusText(1), U("统计失败：题库无法读取！"));
}

}  // namespace
}  // namespace qbforge::testing
