#include "core/question_saving.h"

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "core/editor_html.h"
#include "core/question_loading.h"
#include "core/question_number.h"
#include "store/base64.h"
#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/fake_random_source.h"
#include "store/file_bytes.h"
#include "store/question_html.h"
#include "store/random_source.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

using store::gbk;

std::string Body(const std::string& inner_utf8) {
    return "<body contenteditable=\"true\">" + gbk(inner_utf8) + "</body>";
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("save.tk"), {{"old_number", "old title"}});
        draft_.title = gbk("题目一");
        draft_.key = " bcd ";
        draft_.analysis = gbk("见课本");
    }

    std::string Column(const std::string& number, const char* column) {
        auto statement = bank_.Prepare(std::string("SELECT ") + column +
                                           " FROM t_question WHERE number = ? ORDER BY rowid",
                                       {number});
        return statement && statement->Step() ? BoxText(statement->Value(0)) : "<none>";
    }

    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
    store::FakeClock clock_{{2024, 3, 5, 10, 20, 30}};
    store::ScopedClock scoped_clock_{clock_};
    store::FakeRandomSource random_{{123456, 654321}};
    store::ScopedRandomSource scoped_random_{random_};
    QuestionDraft draft_;
    int current_type_ = kSingleChoice;
};

TEST(QuestionNumber, IsTwelveDigitsOfTimeAndSixRandomOnes) {
    EXPECT_EQ(FormatQuestionNumber({2024, 3, 5, 9, 8, 7}, 100000), "240305090807_100000");
    store::FakeClock clock({2031, 12, 31, 23, 59, 59});
    store::ScopedClock scoped(clock);
    store::FakeRandomSource random({999999});
    store::ScopedRandomSource scoped_random(random);
    EXPECT_EQ(MakeQuestionNumber(), "311231235959_999999");
    EXPECT_EQ(random.ranges_asked(), (std::vector<std::pair<int, int>>{{100000, 999999}}));
}

TEST_F(SavingTest, InsertWritesTheNormalisedRowAndReportsSuccess) {
    const SaveResult result = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("<P>题干</P>"));
    ASSERT_EQ(result.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(result.number, "240305102030_123456");
    EXPECT_EQ(draft_.key, "bcd");  // trimmed back into the box
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});

    const auto loaded = LoadQuestion(bank_, result.number);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->key, "B");
    EXPECT_EQ(BoxText(loaded->keycount), "4");
    EXPECT_EQ(BoxText(loaded->value), "2");
    EXPECT_EQ(loaded->title, gbk("题目一"));
    EXPECT_EQ(loaded->content, gbk("<P>题干</P>"));
    EXPECT_EQ(loaded->analysis, gbk("见课本"));
    EXPECT_EQ(Column(result.number, "user"), "guest");
    EXPECT_EQ(Column(result.number, "typeof(content)"), "blob");
    EXPECT_EQ(Column(result.number, "typeof(text1)"), "null");
    // The title column holds UTF-8 in the file.
    EXPECT_EQ(Column(result.number, "hex(title)"), "E9A298E79BAEE4B880");
}

TEST_F(SavingTest, PlainTextThatCannotBeKeptIsNamedAndTheUserMayGoBack) {
    draft_.title = store::Utf8ToGbk("题\U0001F600");
    draft_.unstorable = {*FindUnstorableCharacters("标题", "题\U0001F600"),
                         *FindUnstorableCharacters("答案", "\u20A9b\u20A9")};
    // Going back saves nothing, in either button.
    for (bool insert : {true, false}) {
        dialogs_.QueueAnswer(store::answer::kNo);
        const SaveResult result =
            insert ? InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"))
                   : ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), "old_number");
        EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].text,
                  "以下字符无法存入题库，将保存为“?”：\n标题：\U0001F600\n答案：\u20A9\n"
                  "仍然保存吗？选“否”可以返回修改。");
        EXPECT_EQ(dialogs_.shown()[0].style,
                  store::box::kYesNo + store::box::kIconWarning + store::box::kDefaultButton2);
        dialogs_.Clear();
    }
    EXPECT_EQ(testing::CountRows(bank_), 1);
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));

    dialogs_.QueueAnswer(store::answer::kYes);
    const SaveResult saved = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"));
    ASSERT_EQ(saved.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(Column(saved.number, "title"), gbk("题?"));

    // Nothing to name: no box.
    dialogs_.Clear();
    draft_.unstorable.clear();
    EXPECT_EQ(InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x")).outcome,
              SaveOutcome::kSaved);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});
    EXPECT_FALSE(FindUnstorableCharacters("标题", "题目 abc √"));
}

TEST_F(SavingTest, ModifyRewritesTheFirstRowWithTheLoadedNumberOnly) {
    testing::InsertRows(bank_, {{"old_number", "second copy"}});
    draft_.checked_type = kFillIn;
    draft_.key = "x*y**z*";
    draft_.value = "5";
    const SaveResult result = ModifyQuestion(bank_, dialogs_, draft_, current_type_,
                                             Body("<P>new</P>"), "old_number");
    ASSERT_EQ(result.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(current_type_, kFillIn);
    auto statement = bank_.Prepare("SELECT title, key, keycount, value FROM t_question WHERE "
                                   "number = 'old_number' ORDER BY rowid");
    ASSERT_TRUE(statement && statement->Step());
    EXPECT_EQ(statement->Text(0), gbk("题目一"));
    EXPECT_EQ(statement->Text(1), "x\ty*z\t");
    EXPECT_EQ(statement->Int(2), 2);
    EXPECT_EQ(statement->Int(3), 5);
    ASSERT_TRUE(statement->Step());
    EXPECT_EQ(statement->Text(0), gbk("second copy"));
    EXPECT_EQ(testing::CountRows(bank_), 2);
}

TEST_F(SavingTest, WrongButtonsAndMissingRowsChangeNothing) {
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), "").outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), "gone").outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"你是不是按错了按钮?", "是不是点错了按钮?"}));
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
}

TEST_F(SavingTest, EditorHtmlWithoutBodyKeepsTheStoredContent) {
    const SaveResult result =
        ModifyQuestion(bank_, dialogs_, draft_, current_type_, "no markup here", "old_number");
    EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"不是网页内容。"});
    dialogs_.Clear();
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, "<p>x</p>", "old_number").outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"没有找到body"});
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
}

TEST_F(SavingTest, ARowThatCannotBeWrittenIsReportedNotSaved) {
    ASSERT_TRUE(bank_.Execute("CREATE TRIGGER refuse BEFORE INSERT ON t_question "
                              "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    const SaveResult result = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"));
    EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(),
              std::vector<std::string>{"题目没有写入题库，请检查题库文件是否可以写入。"});
    EXPECT_EQ(testing::CountRows(bank_), 1);
}

TEST_F(SavingTest, NoBankMeansTheGuard) {
    QuestionBank none;
    EXPECT_EQ(InsertQuestion(none, dialogs_, draft_, current_type_, Body("x")).outcome,
              SaveOutcome::kNeedsBank);
    EXPECT_EQ(ModifyQuestion(none, dialogs_, draft_, current_type_, Body("x"), "n").outcome,
              SaveOutcome::kStopped);
    EXPECT_FALSE(DeleteQuestion(none, dialogs_, "n"));
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    for (const auto& shown : dialogs_.shown()) {
        EXPECT_EQ(shown.text, "你没有打开题库，请打开或新建一个！");
    }
    EXPECT_EQ(dialogs_.shown()[1].style, store::box::kIconQuestion);
}

TEST_F(SavingTest, DeleteAsksAndWaitsForTheNextCommitWhichClosingGives) {
    dialogs_.QueueAnswer(store::answer::kNo);
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, "old_number"));
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, ""));
    EXPECT_TRUE(DeleteQuestion(bank_, dialogs_, "old_number"));
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, "old_number"));
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"确认删除？", "无数据可删除！", "确认删除？", "确认删除？",
                                        "是不是点错了按钮?"}));
    // Opening another bank commits this one first: the deletion is kept.
    const std::string path = bank_.BankPath();
    testing::MakeBankFile(folder_.Path("other.tk"), {});
    ASSERT_TRUE(bank_.Open(folder_.Path("other.tk")));
    ASSERT_TRUE(bank_.Open(path));
    EXPECT_EQ(testing::CountRows(bank_), 0);
}

TEST_F(SavingTest, LocalPicturesAndAttachmentsAreEmbedded) {
    const std::string picture = folder_.Path("pic one.PNG");
    const std::string attachment = folder_.Path("notes.doc");
    store::testing::WriteFileBytes(picture, "PNGDATA");
    store::testing::WriteFileBytes(attachment, "DOCDATA");
    const std::string picture_url = "file://" + picture;
    const std::string link = store::AttachmentPathToUrlForm(attachment);
    const std::string html = "<P><IMG src=\"" + picture_url + "\"> again <IMG alt=x src=\"" +
                             picture + "\"> <IMG src=\"/no/such.jpg\"> <IMG src=\"http://w/a.gif\">"
                             "<A href=\"file:///" + link + "\">notes</A></P>";
    const std::string embedded = EmbedAttachments(EmbedImages(gbk(html)));
    const std::string png = "data:image/png;base64," + store::Base64Encode("PNGDATA");
    EXPECT_EQ(embedded, "<P><IMG src=\"" + png + "\"> again <IMG alt=x src=\"" + png +
                            "\"> <IMG src=\"/no/such.jpg\"> <IMG src=\"http://w/a.gif\">"
                            "<A href=\"file:///data:myfile/doc;base64," +
                            store::Base64Encode("DOCDATA") + "\">notes</A></P>");

    // What the exam client's extraction writes out comes back the same.
    std::string shown = embedded;
    store::ExtractImagesToTempFiles(shown, folder_.path());
    store::ExtractAttachmentsToTempFiles(shown, folder_.path());
    EXPECT_EQ(EmbedAttachments(EmbedImages(shown)), embedded);
}

TEST_F(SavingTest, PicturesInAChineseFolderAreFound) {
    const std::string picture = folder_.Path("图片.jpg");
    store::testing::WriteFileBytes(picture, "JPG");
    const std::string html = gbk("<IMG src=\"" + picture + "\">");
    EXPECT_EQ(EmbedImages(html),
              "<IMG src=\"data:image/jpg;base64," + store::Base64Encode("JPG") + "\">");
}

}  // namespace
}  // namespace qbforge
