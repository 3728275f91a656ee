/*
 * Tests the saving path of the editor: InsertQuestion, ModifyQuestion and DeleteQuestion, the
 * generated question number, and the embedding of local pictures and attachments into the content.
 * SavingTest opens a bank with one row, "old_number", and installs a fake clock and random source,
 * so numbers come out fixed. ScriptedDialogs records every box and answers from a queue. Each test
 * checks the SaveResult outcome, the boxes shown and the stored columns read back through Column.
 * Lock tests hold the file from elsewhere with OtherHolder and watch the save's waits through
 * SetLockWaitObserver, which must be reset afterwards.
 */
#include "core/question_saving.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "bank_access.h"
#include "bank_fixture.h"
#include "core/answer_key.h"
#include "core/bank_file_checks.h"
#include "core/bank_template.h"
#include "core/chosen_files.h"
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

// Wraps the text, converted to GBK, in the body element the editor produces. A save refuses HTML
// that has no body, as the test below on missing bodies shows.
std::string Body(const std::string& inner_utf8) {
    return "<body contenteditable=\"true\">" + gbk(inner_utf8) + "</body>";
}

// Accepts every path, so EmbedImages and EmbedAttachments filter out no file in these tests.
bool AnyFile(const std::string&) { return true; }

// The fixture's one row, as the list holds it.
const BankRowRef kOldRow{1, "old_number"};

// Each test gets a fresh folder, a bank with one row and a draft that has a title, a key padded
// with spaces and an analysis.
class SavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("save.tk"), {{"old_number", "old title"}});
        draft_.title = gbk("题目一");
        draft_.key = " bcd ";
        draft_.analysis = gbk("见课本");
    }

    // Finds the row reference of `number` through the fixture; with duplicate numbers this is the
    // first copy.
    BankRowRef Row(const std::string& number) { return testing::RowOf(bank_, number); }

    std::string Column(const std::string& number, const char* column) {
        auto statement = bank_.Prepare(std::string("SELECT ") + column +
                                           " FROM t_question WHERE number = ? ORDER BY rowid",
                                       {number});
        return statement && statement->Step() ? BoxText(statement->Value(0)) : "<none>";
    }

    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
    // Fixed time 2024-03-05 10:20:30. The first generated number therefore starts 240305102030.
    store::FakeClock clock_{{2024, 3, 5, 10, 20, 30}};
    // Declared after clock_, so it is built after the clock and destroyed before it. The installed
    // clock never outlives its object.
    store::ScopedClock scoped_clock_{clock_};
    // Hands out 123456, then 654321, as the six-digit suffixes of successive numbers.
    store::FakeRandomSource random_{{123456, 654321}};
    store::ScopedRandomSource scoped_random_{random_};
    QuestionDraft draft_;
    ChosenFiles chosen_;
    // ModifyQuestion may change this to the saved type, as the test with two copies checks.
    int current_type_ = kSingleChoice;
};

TEST(QuestionNumber, IsTwelveDigitsOfTimeAndSixRandomOnes) {
    // The twelve digits are yyMMddHHmmss: 2024-03-05 09:08:07 gives 240305090807, then an
    // underscore and the random part.
    EXPECT_EQ(FormatQuestionNumber({2024, 3, 5, 9, 8, 7}, 100000), "240305090807_100000");
    store::FakeClock clock({2031, 12, 31, 23, 59, 59});
    store::ScopedClock scoped(clock);
    store::FakeRandomSource random({999999});
    store::ScopedRandomSource scoped_random(random);
    EXPECT_EQ(MakeQuestionNumber(), "311231235959_999999");
    // The source is asked once, for the range 100000 to 999999, so the suffix always has exactly
    // six digits.
    EXPECT_EQ(random.ranges_asked(), (std::vector<std::pair<int, int>>{{100000, 999999}}));
}

// The default draft is a single-choice question with key " bcd ". The key is trimmed in the draft
// box to "bcd", and only its first letter is stored, in upper case: "B". The number comes from the
// fake clock plus the first random value.
TEST_F(SavingTest, InsertWritesTheNormalisedRowAndReportsSuccess) {
    const SaveResult result = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("<P>题干</P>"), chosen_);
    ASSERT_EQ(result.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(result.number, "240305102030_123456");
    EXPECT_EQ(draft_.key, "bcd");  // trimmed back into the box
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});

    const auto loaded = LoadQuestion(bank_, Row(result.number));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->key, "B");
    EXPECT_EQ(BoxText(loaded->keycount), "4");
    EXPECT_EQ(BoxText(loaded->value), "2");
    EXPECT_EQ(loaded->title, gbk("题目一"));
    EXPECT_EQ(loaded->content, gbk("<P>题干</P>"));
    EXPECT_EQ(loaded->analysis, gbk("见课本"));
    // Fields the draft does not set get their defaults: user guest, keycount 4, value 2, and text1
    // left NULL. Content is written as a blob.
    EXPECT_EQ(Column(result.number, "user"), "guest");
    EXPECT_EQ(Column(result.number, "typeof(content)"), "blob");
    EXPECT_EQ(Column(result.number, "typeof(text1)"), "null");
    // The title column holds UTF-8 in the file.
    EXPECT_EQ(Column(result.number, "hex(title)"), "E9A298E79BAEE4B880");
}

// Characters that the GBK title or analysis cannot hold are listed in one warning box: Yes/No,
// with No as the default button. No stops either button without writing. Yes stores the text with
// "?" in their place.
TEST_F(SavingTest, PlainTextThatCannotBeKeptIsNamedAndTheUserMayGoBack) {
    draft_.title = store::Utf8ToGbk("题\U0001F600");
    // The analysis holds the same unstorable character twice, and the box names it once.
    draft_.unstorable = {*FindUnstorableCharacters("标题", "题\U0001F600"),
                         *FindUnstorableCharacters("试题分析", "\u20A9b\u20A9")};
    // Going back saves nothing, in either button.
    for (bool insert : {true, false}) {
        dialogs_.QueueAnswer(store::answer::kNo);
        const SaveResult result =
            insert ? InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_)
                   : ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_, Row("old_number"));
        EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].text,
                  "以下字符无法存入题库，将保存为“?”：\n标题：\U0001F600\n试题分析：\u20A9\n"
                  "仍然保存吗？选“否”可以返回修改。");
        EXPECT_EQ(dialogs_.shown()[0].style,
                  store::box::kYesNo + store::box::kIconWarning + store::box::kDefaultButton2);
        dialogs_.Clear();
    }
    // Both refusals left the table as it was: one row with its old title.
    EXPECT_EQ(testing::CountRows(bank_), 1);
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));

    dialogs_.QueueAnswer(store::answer::kYes);
    const SaveResult saved = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_);
    ASSERT_EQ(saved.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(Column(saved.number, "title"), gbk("题?"));

    // Nothing to name: no box.
    dialogs_.Clear();
    draft_.unstorable.clear();
    EXPECT_EQ(InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_).outcome,
              SaveOutcome::kSaved);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});
    // Chinese text and √ fit GBK, so nothing is reported.
    EXPECT_FALSE(FindUnstorableCharacters("标题", "题目 abc √"));
}

// Two rows of one number (a library exported from the bank and imported
// back): each list row loads, rewrites and deletes its own row, never the
// other copy.
TEST_F(SavingTest, TwoRowsOfOneNumberAreEachLoadedChangedAndDeletedOnTheirOwn) {
    // Adds a second row with the same number, which gets rowid 2. A BankRowRef pairs the rowid
    // with the number, so each copy can be addressed on its own.
    testing::InsertRows(bank_, {{"old_number", "second copy", kSingleChoice, "<P>second</P>", "C"}});
    const BankRowRef first = kOldRow;
    const BankRowRef second{2, "old_number"};
    ASSERT_EQ(testing::RowOf(bank_, "old_number"), first);

    const auto loaded_second = LoadQuestion(bank_, second);
    ASSERT_TRUE(loaded_second);
    EXPECT_EQ(loaded_second->rowid, 2);
    EXPECT_EQ(loaded_second->title, gbk("second copy"));
    EXPECT_EQ(loaded_second->content, gbk("<P>second</P>"));
    EXPECT_EQ(loaded_second->key, "C");
    EXPECT_EQ(LoadQuestion(bank_, first)->title, gbk("old title"));

    draft_.checked_type = kFillIn;
    // For fill-in, a single * separates blanks and is stored as a tab, while ** stands for a
    // literal *. So "x*y**z*" becomes "x\ty*z\t" with keycount 2, one per tab.
    draft_.key = "x*y**z*";
    draft_.value = "5";
    const SaveResult changed =
        ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("<P>new</P>"), chosen_, second);
    ASSERT_EQ(changed.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(changed.rowid, 2);
    // A save of another type moves the editor's current type to it.
    EXPECT_EQ(current_type_, kFillIn);
    const auto rewritten = LoadQuestion(bank_, second);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->title, gbk("题目一"));
    EXPECT_EQ(rewritten->key, "x\ty*z\t");
    EXPECT_EQ(BoxText(rewritten->keycount), "2");
    EXPECT_EQ(BoxText(rewritten->value), "5");
    EXPECT_EQ(rewritten->content, gbk("<P>new</P>"));
    const auto untouched = LoadQuestion(bank_, first);
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->title, gbk("old title"));
    EXPECT_EQ(untouched->key, "A");

    dialogs_.Clear();
    // No answer is queued, and the deletion goes through after the confirmation box; only row 2
    // goes.
    EXPECT_TRUE(DeleteQuestion(bank_, dialogs_, second));
    EXPECT_EQ(testing::CountRows(bank_), 1);
    EXPECT_FALSE(LoadQuestion(bank_, second));
    EXPECT_EQ(LoadQuestion(bank_, first)->title, gbk("old title"));

    // SQLite gives the deleted row's id to the next new row: the list row
    // of the deleted copy does not stand for it.
    testing::InsertRows(bank_, {{"newcomer", "new row"}});
    ASSERT_EQ(testing::RowOf(bank_, "newcomer").rowid, 2);
    EXPECT_FALSE(LoadQuestion(bank_, second));
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_, second).outcome,
              SaveOutcome::kStopped);
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, second));
    EXPECT_EQ(Column("newcomer", "title"), gbk("new row"));
    EXPECT_EQ(testing::CountRows(bank_), 2);
    // The first delete's confirmation, the modify's wrong-button message, and the second delete's
    // confirmation followed by the wrong-button message.
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"确认删除？", "是不是点错了按钮?", "确认删除？", "是不是点错了按钮?"}));
}

// A multiple-choice key keeps only option letters, upper-cased and in order: "c, a" becomes "AC".
// The comma and the space are named in an information box before the success box.
TEST_F(SavingTest, AMultipleChoiceKeyKeepsItsOptionLettersAndSaysWhatItDropped) {
    draft_.checked_type = kMultipleChoice;
    draft_.key = "c, a";
    const SaveResult result = InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_);
    ASSERT_EQ(result.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(Column(result.number, "key"), "AC");
    EXPECT_EQ(draft_.key, "AC");  // the key box shows what was stored
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].text,
              "多选题的答案只记选项字母，这些字符没有保存：“,”“ ”\n保存的答案是：AC");
    EXPECT_EQ(dialogs_.shown()[0].caption, kDroppedKeyCharactersCaption);
    EXPECT_EQ(dialogs_.shown()[0].style, store::box::kIconInformation);
    EXPECT_EQ(dialogs_.shown()[1].text, "题目入库完毕！");

    // Letters only: no box.
    dialogs_.Clear();
    // A key of letters alone drops nothing, so only the success box appears.
    draft_.key = "dbad";
    ASSERT_EQ(InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_).outcome,
              SaveOutcome::kSaved);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});
}

// A question as another program stored it: tags in upper case, a title
// over two lines, a real-number score, a multiple-choice key with
// separators, bytes after a NUL, an analysis with bare line feeds and
// another user.
constexpr const char* kForeignRow =
    "INSERT INTO t_question (number, type, key, keycount, title, value, user, content, other1) "
    "VALUES ('foreign', 2, ' ,AC', 5, 'two' || char(13, 10) || 'lines', 2.5, 'colleague', "
    "CAST(X'3C503E613C5354524F4E473E623C2F5354524F4E473E3C2F503E00746169' AS BLOB), "
    "CAST('one' || char(10) || 'two' AS BLOB))";

// Only what the teacher changed is written; a question saved without any
// change stays byte for byte as it was.
TEST_F(SavingTest, ARewriteWritesOnlyWhatWasChanged) {
    // The foreign row is written by another connection. Its stored bytes differ from what the
    // editor shows: CRLF in the title, a real score, separators in the key, and bytes after a NUL
    // in the content.
    testing::RunOnFile(bank_.BankPath(), kForeignRow);
    const char* const kColumns[] = {"type", "key", "keycount", "title", "value",
                                    "user", "content", "other1"};
    // Snapshots every column through quote(), which keeps type and exact bytes. Any rewrite, even
    // one with the same text, therefore shows up as a change.
    const auto row = [&] {
        std::vector<std::string> quoted;
        for (const char* column : kColumns) {
            quoted.push_back(Column("foreign", (std::string("quote(") + column + ")").c_str()));
        }
        return quoted;
    };
    const std::vector<std::string> before = row();
    // The boxes as the editor shows this row.
    QuestionDraft shown;
    shown.checked_type = kMultipleChoice;
    shown.title = "two lines";
    shown.option_count = "5";
    shown.key = " ,AC";
    shown.value = "2.5";
    shown.analysis = "one\r\ntwo";
    struct Case {
        const char* name;
        std::function<void(QuestionDraft&, int&, bool&)> edit;
        std::vector<std::string> written;
    } cases[] = {
        {"nothing", [](QuestionDraft&, int&, bool&) {}, {}},
        {"title", [](QuestionDraft& d, int&, bool&) { d.title = "new"; }, {"title", "user"}},
        {"key", [](QuestionDraft& d, int&, bool&) { d.key = "a,b"; }, {"key", "user"}},
        {"options", [](QuestionDraft& d, int&, bool&) { d.option_count = "4"; },
         {"key", "keycount", "user"}},
        // A single-choice key starts with its letter; the same option count:
        // the same keycount.
        {"type",
         [](QuestionDraft& d, int& type, bool&) {
             d.checked_type = type = kSingleChoice;
             d.key = "A";
         },
         {"type", "key", "user"}},
        {"score", [](QuestionDraft& d, int&, bool&) { d.value = "3"; }, {"value", "user"}},
        {"content", [](QuestionDraft&, int&, bool& content) { content = true; }, {"user", "content"}},
        {"analysis", [](QuestionDraft& d, int&, bool&) { d.analysis = "x"; }, {"user", "other1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank_.Commit();  // the reads above end
        // The foreign row is put back fresh, so each case compares against the same stored bytes.
        testing::RunOnFile(bank_.BankPath(), "DELETE FROM t_question WHERE number = 'foreign'; " +
                                                 std::string(kForeignRow));
        const auto stored = LoadQuestion(bank_, Row("foreign"));
        ASSERT_TRUE(stored);
        // The stored row, the boxes as shown, the type, and whether the content was edited.
        // ModifyQuestion uses this to decide which columns differ.
        QuestionAsLoaded as_loaded{*stored, shown, kMultipleChoice, false};
        QuestionDraft draft = shown;
        int type = kMultipleChoice;
        c.edit(draft, type, as_loaded.content_edited);
        current_type_ = type;
        dialogs_.Clear();
        ASSERT_EQ(ModifyQuestion(bank_, dialogs_, draft, current_type_, Body("<p>a<strong>b</strong></p>"),
                                 chosen_, Row("foreign"), &as_loaded)
                      .outcome,
                  SaveOutcome::kSaved);
        EXPECT_EQ(dialogs_.MessageTexts().back(), "题目入库完毕！");
        const std::vector<std::string> after = row();
        std::vector<std::string> changed;
        for (size_t i = 0; i < before.size(); ++i) {
            if (after[i] != before[i]) changed.push_back(kColumns[i]);
        }
        EXPECT_EQ(changed, c.written);
        // What was written is what the next save compares with: saving
        // again without a change writes nothing more.
        const std::vector<std::string> saved = after;
        // Saves again from the boxes as they stand after the first save, with HTML that has no
        // body. This succeeds and writes nothing, so ModifyQuestion must have updated as_loaded
        // and left the unedited content unparsed.
        draft = as_loaded.shown;
        ASSERT_EQ(ModifyQuestion(bank_, dialogs_, draft, current_type_, "no markup", chosen_,
                                 Row("foreign"), &as_loaded)
                      .outcome,
                  SaveOutcome::kSaved);
        EXPECT_EQ(row(), saved);
    }
}

// An empty number and a number with no row both stop the save, each with its own message, and the
// old row is unchanged.
TEST_F(SavingTest, WrongButtonsAndMissingRowsChangeNothing) {
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_, Row("")).outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_, Row("gone")).outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"你是不是按错了按钮?", "是不是点错了按钮?"}));
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
}

// HTML with no tags at all is reported as not a web page. HTML with tags but no body is reported
// as having no body. Neither writes anything.
TEST_F(SavingTest, EditorHtmlWithoutBodyKeepsTheStoredContent) {
    const SaveResult result =
        ModifyQuestion(bank_, dialogs_, draft_, current_type_, "no markup here", chosen_, Row("old_number"));
    EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"不是网页内容。"});
    dialogs_.Clear();
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, "<p>x</p>", chosen_, Row("old_number")).outcome,
              SaveOutcome::kStopped);
    EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"没有找到body"});
    EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
}

// A question is saved only when the file has it: a COMMIT that another
// program's read lock or a write-protected file refuses is told, the
// question stays as typed, and no later COMMIT stores it unannounced.
TEST_F(SavingTest, AQuestionTheBankDoesNotCommitIsReportedNotSaved) {
    // Each case runs both buttons under a condition that makes the COMMIT fail. The box gives the
    // fault's reason, the draft's text survives for a retry, and after reopening the bank still
    // holds only the old row.
    const std::string path = bank_.BankPath();
    const auto reader_holds_the_bank = [&](auto save) {
        testing::BankReader reader(path);
        return save();
    };
    const auto bank_is_read_only = [&](auto save) {
        // Closes first so the file's permissions can be dropped. The reopened connection then
        // meets a file it cannot write.
        bank_.Close();
        testing::ReadOnlyAccess read_only(path);
        if (!read_only.ReallyReadOnly()) ADD_FAILURE() << "the bank could be written";
        EXPECT_TRUE(bank_.Open(path));
        return save();
    };
    const struct {
        const char* name;
        std::function<SaveResult(std::function<SaveResult()>)> around;
        BankFault fault;
    } cases[] = {
        {"another program reads the bank", reader_holds_the_bank, BankFault::kBusy},
        {"the bank is write-protected", bank_is_read_only, BankFault::kReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool insert : {true, false}) {
            dialogs_.Clear();
            QuestionDraft draft = draft_;
            const SaveResult result = c.around([&] {
                return insert ? InsertQuestion(bank_, dialogs_, draft, current_type_, Body("新题"), chosen_)
                              : ModifyQuestion(bank_, dialogs_, draft, current_type_, Body("改"), chosen_,
                                               kOldRow);
            });
            EXPECT_EQ(result.outcome, SaveOutcome::kStopped);
            EXPECT_EQ(dialogs_.MessageTexts(),
                      std::vector<std::string>{"题目没有写入题库，" + BankFaultReason(c.fault)});
            EXPECT_EQ(draft.title, draft_.title);
            EXPECT_EQ(draft.analysis, draft_.analysis);
            // Reopens, so the checks read the file as it now is and not through the connection
            // that failed.
            ASSERT_TRUE(bank_.Open(path));
            EXPECT_EQ(testing::CountRows(bank_), 1);
            EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
        }
    }
}

// Another program holding the bank in `mode` ("BEGIN EXCLUSIVE", "BEGIN
// IMMEDIATE"): a connection of this process, or a process of its own.
class OtherHolder {
public:
    // In-process mode opens a second connection and starts `mode` on it. Fork mode gives the lock
    // to a child process. The child reports through the ready pipe whether it got the lock, then
    // blocks on release_ until Release writes to it.
    OtherHolder(const std::string& path, const char* mode, bool own_process) {
        if (!own_process) {
            EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db_, mode, nullptr, nullptr, nullptr), SQLITE_OK);
            return;
        }
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release_), 0);
        child_ = fork();
        if (child_ == 0) {
            sqlite3* db = nullptr;
            char done = 0;
            const bool held = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, mode, nullptr, nullptr, nullptr) == SQLITE_OK;
            (void)!write(ready[1], held ? "y" : "n", 1);
            (void)!read(release_[0], &done, 1);
            // _exit ends the child without running the parent's exit handlers or test teardown,
            // which it inherited through fork.
            _exit(0);
        }
        char held = 0;
        // Blocks until the child holds the lock, so the save below is sure to meet it.
        EXPECT_EQ(read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, 'y');
        close(ready[0]);
        close(ready[1]);
    }
    // Ends the other program's transaction; it holds nothing any more.
    void Release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
            db_ = nullptr;
        }
        if (child_ > 0) {
            (void)!write(release_[1], "x", 1);
            waitpid(child_, nullptr, 0);
            close(release_[0]);
            close(release_[1]);
            child_ = -1;
        }
    }
    ~OtherHolder() { Release(); }
    // Copying is deleted because the object owns a connection, a child pid and pipe ends that must
    // be released once.
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

private:
    sqlite3* db_ = nullptr;
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
};

class SaveRefusalTest : public SavingTest {
protected:
    // Saves a copy of the fixture draft, so every call starts from the same boxes whatever an
    // earlier save did to them.
    SaveResult Save(bool insert) {
        QuestionDraft draft = draft_;
        return insert ? InsertQuestion(bank_, dialogs_, draft, current_type_, Body("新题"), chosen_)
                      : ModifyQuestion(bank_, dialogs_, draft, current_type_, Body("改"), chosen_,
                                       kOldRow);
    }
    // The observers capture locals of the test. Clearing the observer keeps it from being called
    // after they are gone.
    void TearDown() override { SetLockWaitObserver({}); }
};

// A lock held by another program, a connection of this one or a process of
// its own, is named as such, for 插入新题 and 修改本题 alike; the wait for it is
// cut short here, and nothing is written.
TEST_F(SaveRefusalTest, AnExclusiveLockElsewhereIsNamedAsTheCause) {
    int waits = 0;
    // The observer counts each wait and returns false, which cuts the lock wait short. The test
    // then shows only that a wait happened and that the save reported kBusy.
    SetLockWaitObserver([&waits](int) {
        ++waits;
        return false;
    });
    for (const bool own_process : {false, true}) {
        for (const bool insert : {true, false}) {
            SCOPED_TRACE(std::string(own_process ? "process" : "connection") +
                         (insert ? " insert" : " modify"));
            dialogs_.Clear();
            const int waits_before = waits;
            ASSERT_TRUE(bank_.Commit());  // no read lock of ours stands in the way
            // BEGIN EXCLUSIVE keeps even readers out, whether it is held by a connection in this
            // process or by another process.
            OtherHolder other(bank_.BankPath(), "BEGIN EXCLUSIVE", own_process);
            EXPECT_EQ(Save(insert).outcome, SaveOutcome::kStopped);
            EXPECT_EQ(dialogs_.MessageTexts(),
                      std::vector<std::string>{"题目没有写入题库，" + BankFaultReason(BankFault::kBusy)});
            EXPECT_GT(waits, waits_before) << "the lock was waited for";
            // Released before the checks, so the bank can be read to confirm that nothing was
            // written.
            other.Release();
            EXPECT_EQ(testing::CountRows(bank_), 1);
            EXPECT_EQ(Column("old_number", "title"), gbk("old title"));
        }
    }
}

// Another program writing (its write lock held, not yet committed) is
// waited for: when it ends during the wait, the question is saved.
TEST_F(SaveRefusalTest, AWriteLockElsewhereIsWaitedFor) {
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "modify");
        dialogs_.Clear();
        ASSERT_TRUE(bank_.Commit());
        OtherHolder other(bank_.BankPath(), "BEGIN IMMEDIATE", false);
        int waits = 0;
        // On the first wait the holder commits, and the observer returns true to keep waiting. The
        // save then gets the lock and succeeds after exactly one wait.
        SetLockWaitObserver([&](int) {
            if (++waits == 1) other.Release();
            return true;
        });
        EXPECT_EQ(Save(insert).outcome, SaveOutcome::kSaved);
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"题目入库完毕！"});
        // Cleared inside the loop, because the observer refers to this iteration's `other` and
        // `waits`.
        SetLockWaitObserver({});
    }
    // One insert added a row and one modify changed the old one, so 1 + 1 gives 2 rows.
    EXPECT_EQ(testing::CountRows(bank_), 2);
}

// A table from elsewhere whose rules refuse the question (CHECK, NOT NULL)
// is named as the cause, not the file's permissions.
TEST_F(SaveRefusalTest, ATableRuleThatRefusesTheRowIsNamedAsTheCause) {
    const struct {
        const char* rule;
        bool insert;
    } cases[] = {
        {"CHECK (title <> 'refused')", true},
        {"CHECK (title <> 'refused')", false},
        {"CHECK (text1 IS NOT NULL)", true},
    };
    const std::string path = bank_.BankPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.insert ? " insert" : " modify"));
        dialogs_.Clear();
        bank_.Close();
        // Rebuilds t_question with the bank's columns plus the case's CHECK. text1 becomes NOT
        // NULL when the rule mentions it. The one old row has a non-null text1 so that it still
        // fits the rule.
        testing::RunOnFile(path,
                           "DROP TABLE t_question; CREATE TABLE t_question (number TEXT(19), content "
                           "BLOB, type INTEGER, keycount INTEGER, key TEXT(500), value NUMERIC, title "
                           "TEXT(250), user TEXT(20), text1 TEXT(500) " +
                               std::string(std::string(c.rule).find("text1") != std::string::npos
                                               ? "NOT NULL"
                                               : "") +
                               ", text2 TEXT(500), text3 TEXT(500), other1 BLOB, other2 BLOB, other3 "
                               "BLOB, " + c.rule + "); INSERT INTO t_question (number, title, text1) "
                               "VALUES ('old_number', 'old title', 't')");
        ASSERT_TRUE(bank_.Open(path));
        // The title "refused" fails the first CHECK for both insert and modify. An insert leaves
        // text1 NULL, so the text1 case is refused on insert as well.
        draft_.title = "refused";
        EXPECT_EQ(Save(c.insert).outcome, SaveOutcome::kStopped);
        EXPECT_EQ(dialogs_.MessageTexts(),
                  std::vector<std::string>{"题目没有写入题库，" + BankFaultReason(BankFault::kRefusedByTable)});
        EXPECT_EQ(testing::CountRows(bank_), 1);
    }
}

// A pipe, a folder or a device chosen as a bank is no file: said so before
// SQLite reads it (a pipe would fail its reads as a disk error).
TEST_F(SaveRefusalTest, APipeOrAFolderChosenAsABankIsNamedAsNoFile) {
    const std::string pipe_path = folder_.Path("pipe.tk");
    // A named pipe that a read would block on or fail as a disk error; the scratch folder itself
    // is the second path tried.
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    for (const std::string& path : {pipe_path, folder_.path()}) {
        QuestionBank other;
        EXPECT_FALSE(other.Open(path)) << path;
        EXPECT_EQ(other.LastFault(), BankFault::kNotAFile) << path;
        // Attaching the same path is refused too, before SQLite touches it, and the fault is set
        // on bank_.
        EXPECT_EQ(bank_.WithAttachedBank(path, [] { return true; }),
                  QuestionBank::CopyResult::kNotAttached);
        EXPECT_EQ(bank_.LastFault(), BankFault::kNotAFile) << path;
    }
    EXPECT_EQ(BankFaultReason(BankFault::kNotAFile), "它不是普通的文件（是文件夹、管道或设备）。");
}

// A bank from elsewhere may carry triggers; none of them runs, so the
// question saved is the question typed, and it is there.
TEST_F(SavingTest, TriggersOfABankFromElsewhereDoNotRun) {
    const std::string path = bank_.BankPath();
    bank_.Close();
    // The triggers would delete each inserted row, overwrite every title and key on update, and
    // abort every delete. The checks below show that none of them ran.
    testing::RunOnFile(path,
                       "CREATE TRIGGER gone AFTER INSERT ON t_question "
                       "BEGIN DELETE FROM t_question WHERE rowid = new.rowid; END; "
                       "CREATE TRIGGER rewritten AFTER UPDATE ON t_question "
                       "BEGIN UPDATE t_question SET title = 'pwned', key = 'Z'; END; "
                       "CREATE TRIGGER refused BEFORE DELETE ON t_question "
                       "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    ASSERT_TRUE(bank_.Open(path));
    QuestionDraft draft = draft_;
    const SaveResult inserted = InsertQuestion(bank_, dialogs_, draft, current_type_, Body("x"), chosen_);
    ASSERT_EQ(inserted.outcome, SaveOutcome::kSaved);
    draft = draft_;
    draft.title = gbk("改过");
    ASSERT_EQ(ModifyQuestion(bank_, dialogs_, draft, current_type_, Body("y"), chosen_, Row("old_number")).outcome,
              SaveOutcome::kSaved);
    EXPECT_TRUE(DeleteQuestion(bank_, dialogs_, Row(inserted.number)));
    // Reopens, so the count and columns are read fresh from the file.
    ASSERT_TRUE(bank_.Open(path));
    EXPECT_EQ(testing::CountRows(bank_), 1);
    EXPECT_EQ(Column("old_number", "title"), gbk("改过"));
    EXPECT_EQ(Column("old_number", "key"), "B");
}

TEST_F(SavingTest, ADeletionTheBankRefusesIsReportedAndNothingGoes) {
    const std::string path = bank_.BankPath();
    {
        // A reader's lock makes the delete fail with kBusy; read-only permissions make it fail
        // with kReadOnly. Both report after the confirmation box, and the row stays.
        testing::BankReader reader(path);
        EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
    }
    bank_.Close();
    {
        testing::ReadOnlyAccess read_only(path);
        ASSERT_TRUE(read_only.ReallyReadOnly());
        ASSERT_TRUE(bank_.Open(path));
        EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
        bank_.Close();
    }
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"确认删除？", "题目没有删除，" + BankFaultReason(BankFault::kBusy),
                                        "确认删除？",
                                        "题目没有删除，" + BankFaultReason(BankFault::kReadOnly)}));
    ASSERT_TRUE(bank_.Open(path));
    EXPECT_EQ(testing::CountRows(bank_), 1);
}

// A journal another user put beside the open bank: the save and the
// deletion it keeps from being written say which file it is.
TEST_F(SavingTest, ASaveOrDeletionRefusedForASideFileNamesTheFile) {
    const std::string journal = bank_.BankPath() + "-journal";
    store::testing::WriteFileBytes(journal, "");
    // A journal owned by another user is a file SQLite cannot write or remove, so the save and the
    // delete must fail. Changing the owner needs root, so the test skips otherwise.
    if (::lchown(journal.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    EXPECT_EQ(InsertQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_).outcome,
              SaveOutcome::kStopped);
    dialogs_.QueueAnswer(store::answer::kYes);
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
    const auto texts = dialogs_.MessageTexts();
    // The insert's failure, the delete's confirmation, and the delete's failure. Both failures
    // name the journal path in brackets and say that another user holds it.
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& text : {texts[0], texts[2]}) {
        EXPECT_NE(text.find("[" + journal + "]"), std::string::npos) << text;
        EXPECT_NE(text.find("另一个用户"), std::string::npos) << text;
    }
    EXPECT_EQ(texts[0].rfind("题目没有写入题库，", 0), 0u) << texts[0];
    EXPECT_EQ(texts[2].rfind("题目没有删除，", 0), 0u) << texts[2];
    // The journal stays empty and is removed by hand before the rows are counted.
    EXPECT_EQ(store::testing::ReadFileBytes(journal), "");
    std::filesystem::remove(journal);
    EXPECT_EQ(testing::CountRows(bank_), 1);
}

// Damage that no check at opening can see (a page in the middle of the
// table) is met by the look-up of the row, and named as damage.
TEST_F(SavingTest, DamageMetWhileSavingIsNamed) {
    const std::string path = folder_.Path("damaged.tk");
    std::vector<testing::FixtureRow> rows;
    for (int i = 0; i < 40; ++i) {
        rows.push_back({"n" + std::to_string(i), "题目", 1, std::string(600, 'c')});
    }
    testing::MakeBankFile(path, rows);
    std::string bytes = store::testing::ReadFileBytes(path);
    // The index of the page halfway through the file; with 40 pages, for example, that is page 20,
    // which is zeroed whole.
    const size_t middle_page = bytes.size() / kBankPageSize / 2;
    bytes.replace(middle_page * kBankPageSize, kBankPageSize, std::string(kBankPageSize, '\0'));
    store::testing::WriteFileBytes(path, bytes);
    ASSERT_TRUE(bank_.Open(path));
    // A row of the damaged page: looking it up meets the damage.
    BankRowRef damaged;
    // Finds the first row whose lookup fails with kDamaged. ClearFault before each lookup makes
    // sure the fault came from that lookup and not an earlier one.
    for (int64_t rowid = 1; rowid <= 40 && damaged.rowid == 0; ++rowid) {
        bank_.ClearFault();
        const BankRowRef row{rowid, "n" + std::to_string(rowid - 1)};
        if (!bank_.HasRow(row) && bank_.LastFault() == BankFault::kDamaged) damaged = row;
    }
    ASSERT_NE(damaged.rowid, 0);
    EXPECT_EQ(ModifyQuestion(bank_, dialogs_, draft_, current_type_, Body("x"), chosen_, damaged).outcome,
              SaveOutcome::kStopped);
    // The modify reports the damage at once. The delete first asks for confirmation, then meets
    // the damage when it looks the row up.
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, damaged));
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"题目没有写入题库，" + BankFaultReason(BankFault::kDamaged),
                                        "确认删除？",
                                        "题目没有删除，" + BankFaultReason(BankFault::kDamaged)}));
}

// With no bank open, insert reports kNeedsBank so the caller can offer to open one, while modify
// stops. All three calls show the same prompt to open or create a bank.
TEST_F(SavingTest, NoBankMeansTheGuard) {
    QuestionBank none;
    EXPECT_EQ(InsertQuestion(none, dialogs_, draft_, current_type_, Body("x"), chosen_).outcome,
              SaveOutcome::kNeedsBank);
    EXPECT_EQ(ModifyQuestion(none, dialogs_, draft_, current_type_, Body("x"), chosen_, {1, "n"}).outcome,
              SaveOutcome::kStopped);
    EXPECT_FALSE(DeleteQuestion(none, dialogs_, {1, "n"}));
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    for (const auto& shown : dialogs_.shown()) {
        EXPECT_EQ(shown.text, "你没有打开题库，请打开或新建一个！");
    }
    EXPECT_EQ(dialogs_.shown()[1].style, store::box::kIconQuestion);
}

// No keeps the row. An empty reference has nothing to delete. A confirmed delete succeeds, and
// repeating it finds the row gone.
TEST_F(SavingTest, DeleteAsksAndIsCommittedAtOnce) {
    dialogs_.QueueAnswer(store::answer::kNo);
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("")));
    EXPECT_TRUE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
    EXPECT_FALSE(DeleteQuestion(bank_, dialogs_, Row("old_number")));
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"确认删除？", "无数据可删除！", "确认删除？", "确认删除？",
                                        "是不是点错了按钮?"}));
    // Another program sees the deletion at once, and is not kept waiting
    // for the bank: its own change goes in.
    const std::string path = bank_.BankPath();
    // The deletion is already committed, so another program can write at once without waiting for
    // a lock.
    testing::RunOnFile(path, "INSERT INTO t_question (number) VALUES ('theirs'); "
                             "DELETE FROM t_question WHERE number = 'theirs'");
    EXPECT_FALSE(testing::HasNumber(bank_, "old_number"));
    testing::MakeBankFile(folder_.Path("other.tk"), {});
    // Switching to another bank and back makes the count come from the file and not from the old
    // connection.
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
    const std::string embedded = EmbedAttachments(EmbedImages(gbk(html), AnyFile), AnyFile);
    const std::string png = "data:image/png;base64," + store::Base64Encode("PNGDATA");
    EXPECT_EQ(embedded, "<P><IMG src=\"" + png + "\"> again <IMG alt=x src=\"" + png +
                            "\"> <IMG src=\"/no/such.jpg\"> <IMG src=\"http://w/a.gif\">"
                            "<A href=\"file:///data:myfile/doc;base64," +
                            store::Base64Encode("DOCDATA") + "\">notes</A></P>");

    // What the exam client's extraction writes out comes back the same.
    std::string shown = embedded;
    // Extracting the data back into temporary files and embedding them again must give the same
    // HTML. A question round-trips through the extraction unchanged.
    store::ExtractImagesToTempFiles(shown, folder_.path());
    store::ExtractAttachmentsToTempFiles(shown, folder_.path());
    EXPECT_EQ(EmbedAttachments(EmbedImages(shown, AnyFile), AnyFile), embedded);
}

// One file named in two forms, and a file whose name begins another's: each
// reference gets the data of its own file, whatever the order.
TEST_F(SavingTest, AFileNamedTwiceIsEmbeddedInEveryReference) {
    const std::string picture = folder_.Path("a.png");
    const std::string longer = folder_.Path("a.png.png");
    const std::string attachment = folder_.Path("b.doc");
    store::testing::WriteFileBytes(picture, "PNG");
    store::testing::WriteFileBytes(longer, "LONGER");
    store::testing::WriteFileBytes(attachment, "DOC");
    const std::string png = "data:image/png;base64," + store::Base64Encode("PNG");
    const std::string longer_png = "data:image/png;base64," + store::Base64Encode("LONGER");
    const std::string doc = "data:myfile/doc;base64," + store::Base64Encode("DOC");
    const std::string link = store::AttachmentPathToUrlForm(attachment);
    const std::string html =
        "<IMG src=\"" + picture + "\"><IMG src=\"file://" + picture + "\"><IMG src=\"FILE://" +
        picture + "\"><IMG src=\"" + longer + "\"><IMG src=\"" + picture + "\">"
        "<A href=\"file:///" + link + "\">1</A><A href=\"file:///" + link + ".doc\">2</A>"
        "<A href=\"file:///" + link + "\">3</A>";
    // Written after the HTML is built and before embedding, so the longer attachment name exists
    // when the links are resolved.
    store::testing::WriteFileBytes(attachment + ".doc", "DOCDOC");
    const std::string docdoc = "data:myfile/doc;base64," + store::Base64Encode("DOCDOC");
    EXPECT_EQ(EmbedAttachments(EmbedImages(html, AnyFile), AnyFile),
              "<IMG src=\"" + png + "\"><IMG src=\"" + png + "\"><IMG src=\"" + png +
                  "\"><IMG src=\"" + longer_png + "\"><IMG src=\"" + png + "\">"
                  "<A href=\"file:///" + doc + "\">1</A><A href=\"file:///" + docdoc +
                  "\">2</A><A href=\"file:///" + doc + "\">3</A>");
}

TEST_F(SavingTest, PicturesInAChineseFolderAreFound) {
    const std::string picture = folder_.Path("图片.jpg");
    store::testing::WriteFileBytes(picture, "JPG");
    // The HTML carries the path in GBK while the file on disk has a UTF-8 name, so embedding must
    // convert the path to find it.
    const std::string html = gbk("<IMG src=\"" + picture + "\">");
    EXPECT_EQ(EmbedImages(html, AnyFile),
              "<IMG src=\"data:image/jpg;base64," + store::Base64Encode("JPG") + "\">");
}

// Only files the teacher put into the content here go into the bank without
// asking; any other local file is named in a box first, once per save.
TEST_F(SavingTest, ALocalFileNotChosenHereIsEmbeddedOnlyAfterAYes) {
    // The picture added to chosen_ is embedded without a question. The spreadsheet, linked twice,
    // gets one Yes/No box whose default is No. /dev/zero is a device and is neither asked about
    // nor embedded.
    const std::string chosen = folder_.Path("chosen.png");
    const std::string foreign = folder_.Path("grades.xls");
    store::testing::WriteFileBytes(chosen, "PNG");
    store::testing::WriteFileBytes(foreign, "SCORES");
    chosen_.Add(chosen);
    const std::string link = "<A href=\"file:///" + store::AttachmentPathToUrlForm(foreign) + "\">g</A>";
    const std::string content =
        "<P><IMG src=\"" + chosen + "\">" + link + link + "<IMG src=\"/dev/zero\"></P>";
    const std::string chosen_embedded = "<IMG src=\"data:image/png;base64," + store::Base64Encode("PNG") + "\">";
    const std::string foreign_embedded =
        "<A href=\"file:///data:myfile/xls;base64," + store::Base64Encode("SCORES") + "\">g</A>";

    struct Case {
        int answer;
        std::string stored;
    };
    // No keeps both links as they were; Yes embeds the file in both. The No in the first round did
    // not add the file to chosen_, so the Yes round asks again.
    for (const Case& c : {Case{store::answer::kNo, "<P>" + chosen_embedded + link + link + "<IMG src=\"/dev/zero\"></P>"},
                          Case{store::answer::kYes, "<P>" + chosen_embedded + foreign_embedded +
                                                        foreign_embedded + "<IMG src=\"/dev/zero\"></P>"}}) {
        dialogs_.Clear();
        dialogs_.QueueAnswer(c.answer);
        const SaveResult result =
            InsertQuestion(bank_, dialogs_, draft_, current_type_, "<body>" + content + "</body>", chosen_);
        ASSERT_EQ(result.outcome, SaveOutcome::kSaved);
        EXPECT_EQ(Column(result.number, "content"), c.stored);
        // One box for the file named twice; none for the chosen picture or a device.
        ASSERT_EQ(dialogs_.shown().size(), 2u);
        EXPECT_EQ(dialogs_.shown()[0].text, EmbedFileQuestion(foreign));
        EXPECT_EQ(dialogs_.shown()[0].caption, kEmbedFileCaption);
        EXPECT_EQ(dialogs_.shown()[0].style,
                  store::box::kYesNo + store::box::kIconQuestion + store::box::kDefaultButton2);
        EXPECT_EQ(dialogs_.shown()[1].text, "题目入库完毕！");
    }
    // A Yes counts as choosing the file: the next save does not ask again.
    EXPECT_TRUE(chosen_.Contains(foreign));
}

TEST(LocalFiles, TheFilesAContentNamesAreThoseSavingWouldEmbed) {
    // Percent escapes in file URLs are decoded, and a file named twice in two forms appears once.
    // Data URLs are not listed, and the lower-case img tag is not matched.
    const std::string content = gbk(
        "<IMG src=\"file:///tmp/a%20b.png\"><IMG alt=x src=\"/tmp/图.jpg\"><IMG src=\"http://w/x.gif\">"
        "<IMG src=\"data:image/png;base64,QQ==\"><A href=\"file:///tmp/n%20o.doc\">n</A>"
        "<A href=\"file:///data:myfile/doc;base64,QQ==\">d</A><IMG src=\"/tmp/a b.png\">"
        "<img src=\"/lower/case.png\">");
    EXPECT_EQ(LocalFilesNamedBy(content),
              (std::vector<std::string>{"/tmp/a b.png", "/tmp/图.jpg", "/http://w/x.gif", "/tmp/n o.doc"}));
}

}  // namespace
}  // namespace qbforge
