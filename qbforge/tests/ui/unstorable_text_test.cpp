// Characters that GBK cannot hold, typed into the work window's editor: the
// content and the key keep them as character references (the key as the
// exam client keeps a student's answer), the other plain-text boxes ask first.
#include <QClipboard>
#include <QGuiApplication>

#include "core/question_loading.h"
#include "core/question_types.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

class UnstorableTextTest : public WorkWindowTest {
protected:
    std::optional<LoadedQuestion> Stored(const std::string& number) {
        return LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number));
    }
    std::string BoxText() const {
        return dialogs_.shown().empty() ? std::string() : dialogs_.shown().back().text;
    }
};

TEST_F(UnstorableTextTest, ContentKeepsEveryCharacterAndShowsItAgainAsTyped) {
    OpenNewBank("content.tk");
    const std::string number =
        InsertQuestion(kSingleChoice, "plain", "A", U("<p>笑\U0001F600 价\u20A9 成绩 &amp; ×</p>"));
    ASSERT_FALSE(number.empty());
    // The content alone asks nothing: only the success box.
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
    const auto stored = Stored(number);
    ASSERT_TRUE(stored);
    // Ordinary characters keep their GBK bytes; the others are references.
    EXPECT_EQ(stored->content, store::gbk("<p>笑&#128512; 价&#8361; 成绩 &amp; ×</p>"));

    // Loaded again, the editor shows the characters themselves.
    SelectRow(0);
    const QString shown = window().editor->browser->BodyInnerHtml();
    EXPECT_TRUE(shown.contains(U("笑\U0001F600 价\u20A9 成绩")));
    EXPECT_FALSE(window().EditorModified());
    // Saved again unchanged, the bytes stay the same.
    window().editor->modify->click();
    EXPECT_EQ(Stored(number)->content, stored->content);
}

TEST_F(UnstorableTextTest, PlainTextBoxesNameTheirCharactersAndTheTeacherMayGoBack) {
    OpenNewBank("boxes.tk");
    EditorGroup& e = *window().editor;
    e.TypeRadio(kSubjective)->click();
    e.title->setText(U("题\U0001F600"));
    e.key->setText(U("\u20A9"));
    e.analysis->setPlainText(U("析\U0001F600"));
    TypeContent(U("<p>x</p>"));

    dialogs_.QueueAnswer(store::answer::kNo);
    e.insert->click();
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(BoxText(),
              "以下字符无法存入题库，将保存为“?”：\n标题：\U0001F600\n"
              "试题分析：\U0001F600\n仍然保存吗？选“否”可以返回修改。");
    EXPECT_EQ(window().lists->list->RowCount(), 0);
    EXPECT_EQ(e.title->text(), U("题\U0001F600"));  // the boxes are as typed
    EXPECT_TRUE(window().EditorModified());
    dialogs_.Clear();

    dialogs_.QueueAnswer(store::answer::kYes);
    e.insert->click();
    EXPECT_EQ(Texts().back(), "题目入库完毕！");
    ASSERT_EQ(window().lists->list->RowCount(), 1);
    const auto stored = Stored(window().lists->list->CellGbk(0, QuestionList::kNumberColumn));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, store::gbk("题?"));
    EXPECT_EQ(stored->key, "&#8361;");
    EXPECT_EQ(stored->analysis, store::gbk("析?"));
}

TEST_F(UnstorableTextTest, SmartPasteKeepsThemInTheContent) {
    OpenNewBank("paste.tk");
    QGuiApplication::clipboard()->setText(U("笑\U0001F600\n\n\n价\u20A9\n\n\n"));
    window().editor->smart_paste->click();
    QuestionList& list = *window().lists->list;
    ASSERT_EQ(list.RowCount(), 2);
    const auto second = Stored(list.CellGbk(0, QuestionList::kNumberColumn));
    const auto first = Stored(list.CellGbk(1, QuestionList::kNumberColumn));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->content, store::gbk("笑&#128512;"));
    EXPECT_EQ(second->content, store::gbk("价&#8361;"));
    // Titles are plain text, taken from the piece as it is.
    EXPECT_EQ(list.CellGbk(1, QuestionList::kTitleColumn), store::gbk("笑?"));
}

TEST_F(UnstorableTextTest, TrueFalseKeyBoxIsNotLookedAt) {
    OpenNewBank("truefalse.tk");
    window().editor->key->setText(U("\u20A9"));
    InsertQuestion(kTrueFalse, "plain", "", U("<p>x</p>"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"题目入库完毕！"});
}

}  // namespace
}  // namespace qbforge::testing
