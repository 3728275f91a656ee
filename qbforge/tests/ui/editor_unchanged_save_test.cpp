// What 修改本题 stores for a question loaded in the real editor: unedited, the
// row stays byte for byte what it was, whatever another program stored;
// edited, each key type comes back as it was typed.
#include "core/answer_key.h"
#include "core/question_loading.h"
#include "core/question_types.h"
#include "store/base64.h"
#include "store/file_bytes.h"
#include "tests/core/bank_access.h"
#include "tests/core/bank_fixture.h"
#include "work_window_support.h"

namespace qbforge::testing {
namespace {

// Questions as other programs store them: tags in upper case and a bare
// attribute, which the browser writes back as "<p>", "<strong>" and
// open=""; a title over two lines, which the list shows on one; a
// real-number score; a multiple-choice key with separators; fill-in keys
// with a literal "*" and with a blank that begins with one; bytes after a
// NUL; an analysis with bare line feeds; another user.
constexpr const char* kForeignRows =
    "INSERT INTO t_question (number, type, key, keycount, title, value, user, content, other1) "
    "VALUES "
    "('260101000000_100001', 2, ' ,AC', 5, 'two' || char(13, 10) || 'lines', 2.5, 'colleague', "
    " CAST('<P>text <STRONG>bold</STRONG></P><DETAILS open><SUMMARY>s</SUMMARY>d</DETAILS>' "
    "      || char(0) || 'after' AS BLOB), "
    " CAST('one' || char(10) || 'two' AS BLOB)), "
    "('260101000000_100002', 5, '屏幕*', 1, '填空', 3, 'guest', CAST('<P>fill</P>' AS BLOB), NULL), "
    "('260101000000_100003', 5, 'a' || char(9) || '*b', 2, 'star', 2, 'guest', "
    " CAST('<P>star</P>' AS BLOB), CAST('' AS BLOB))";

class UnchangedSaveTest : public WorkWindowTest {
protected:
    EditorGroup& editor() { return *window().editor; }

    void OpenForeignBank() {
        const std::string path = Path("foreign.tk");
        MakeBankFile(path, {});
        RunOnFile(path, kForeignRows);
        OpenBank(path);
        ASSERT_EQ(window().lists->list->RowCount(), 3);
    }

    // Every column of the row as an SQL literal: class and bytes.
    std::vector<std::string> Row(const std::string& number) {
        auto statement = window().session().bank.Prepare(
            "SELECT quote(number), quote(type), quote(key), quote(keycount), quote(title), "
            "quote(value), quote(user), quote(content), quote(other1), quote(text1) "
            "FROM t_question WHERE number = ?",
            {number});
        std::vector<std::string> columns;
        if (!statement || !statement->Step()) return columns;
        for (int i = 0; i < statement->ColumnCount(); ++i) columns.push_back(statement->Bytes(i));
        return columns;
    }

    std::string Key(const std::string& number) {
        auto statement = window().session().bank.Prepare(
            "SELECT key FROM t_question WHERE number = ?", {number});
        return statement && statement->Step() ? statement->Text(0) : "<none>";
    }

    void Modify() {
        dialogs_.Clear();
        editor().modify->click();
        ASSERT_FALSE(Texts().empty());
        ASSERT_EQ(Texts().back(), "题目入库完毕！");
    }
};

TEST_F(UnchangedSaveTest, AQuestionSavedWithoutAnEditStaysByteForByte) {
    OpenForeignBank();
    for (const char* number : {"260101000000_100001", "260101000000_100002", "260101000000_100003"}) {
        SCOPED_TRACE(number);
        SelectRow(RowOf(number));
        ASSERT_EQ(editor().number->text(), U(number));
        const std::vector<std::string> before = Row(number);
        ASSERT_FALSE(before.empty());
        Modify();
        EXPECT_EQ(Row(number), before);
        // Twice over: the first save changed nothing to compare against.
        Modify();
        EXPECT_EQ(Row(number), before);
    }
    EXPECT_FALSE(window().EditorModified());
}

TEST_F(UnchangedSaveTest, AFillInKeyShowsAsTypedSoThatOtherEditsKeepIt) {
    OpenForeignBank();
    const std::string number = "260101000000_100002";
    SelectRow(RowOf(number));
    EXPECT_EQ(editor().key->text(), U("屏幕**"));

    // The title changed: the key stays as stored.
    editor().title->setText(U("填空 二"));
    Modify();
    EXPECT_EQ(Key(number), store::gbk("屏幕*"));

    // The content changed: still the same key.
    TypeContent(U("<p>more</p>"));
    Modify();
    EXPECT_EQ(Key(number), store::gbk("屏幕*"));

    // The key box itself changed: it is read as typed.
    editor().key->setText(editor().key->text() + U("*亮度"));
    Modify();
    EXPECT_EQ(Key(number), store::gbk("屏幕*\t亮度"));
    SelectRow(RowOf("260101000000_100001"));
    SelectRow(RowOf(number));
    EXPECT_EQ(editor().key->text(), U("屏幕***亮度"));
}

TEST_F(UnchangedSaveTest, AMultipleChoiceKeyTypedWithSeparatorsIsStoredAsItsLetters) {
    OpenNewBank("letters.tk");
    const std::string number = InsertQuestion(kMultipleChoice, "多选", "c, a", U("<p>q</p>"));
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(Key(number), "AC");
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0], "多选题的答案只记选项字母，这些字符没有保存：“,”“ ”\n保存的答案是：AC");
    EXPECT_EQ(dialogs_.shown()[0].caption, kDroppedKeyCharactersCaption);

    // A key that was stored with separators is written as letters once the
    // key box is changed, and the box shows what was stored.
    OpenForeignBank();
    SelectRow(RowOf("260101000000_100001"));
    EXPECT_EQ(editor().key->text(), U(" ,AC"));
    editor().key->setText(U("a c"));
    Modify();
    EXPECT_EQ(Key("260101000000_100001"), "AC");
    EXPECT_EQ(editor().key->text(), U("AC"));
}

// A picture named by its path and again by its file: address: both
// references carry the picture.
TEST_F(UnchangedSaveTest, AFileNamedTwiceIsEmbeddedInBothReferences) {
    OpenNewBank("twice.tk");
    const std::string picture = Path("pic.png");
    store::testing::WriteFileBytes(picture, "PNGBYTES");
    dialogs_.QueueAnswer(store::answer::kYes);  // store the picture named here
    const std::string html = "<p><img src=\"" + picture + "\"><img src=\"file://" + picture + "\"></p>";
    const std::string number = InsertQuestion(kSubjective, "twice", "", U(html.c_str()));
    ASSERT_FALSE(number.empty());
    const auto question = qbforge::LoadQuestion(window().session().bank, testing::RowOf(window().session().bank, number));
    ASSERT_TRUE(question);
    const std::string data = "src=\"data:image/png;base64," + store::Base64Encode("PNGBYTES") + "\"";
    const std::string& content = question->content;
    const size_t first = content.find(data);
    ASSERT_NE(first, std::string::npos) << content;
    EXPECT_NE(content.find(data, first + data.size()), std::string::npos) << content;
    EXPECT_EQ(content.find("file:"), std::string::npos) << content;
}

}  // namespace
}  // namespace qbforge::testing
