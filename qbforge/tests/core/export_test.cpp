/*
 * Exercises exporting a question bank into exam libraries (.edb) and into other banks (.tk), and
 * importing a library back into a bank, through StartExport, ExportToExamLibrary, ExportToBank,
 * ImportExamLibrary, ImportExamLibraryFile and their helpers. Each ExportTest builds a six-row
 * bank in a scratch folder in SetUp and queues the target file in ScriptedDialogs so the file
 * question is answered without a user. RecordingProgress keeps every progress callback, so row
 * counts and passes can be checked. Results are read from the outcome enum, the message texts the
 * dialogs collected, the records read back with the built-in password, and the file bytes on disk.
 * Tests that hand a link or journal to another owner skip themselves when lchown is not permitted.
 */
#include "core/export_workflow.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "bank_access.h"
#include "bank_fixture.h"
#include "core/export_questions.h"
#include "core/export_rows.h"
#include "core/export_value.h"
#include "core/library_import.h"
#include "core/question_types.h"
#include "library_reader.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/database_names.h"
#include "store/exam_library.h"
#include "store/exam_settings_file.h"
#include "store/record_commands.h"
#include "store/file_bytes.h"
#include "store/name_swapper.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"

namespace qbforge {
namespace {

using store::gbk;
using testing::FixtureRow;
using store::testing::ReadFileBytes;

// The success message. Tests append the target path to it to get the exact text the workflow
// shows.
constexpr const char* kSuccess = "恭喜你，成功的完成了任务。目标文件是：";
// Shown after the success message for library exports only. A bank export ends on the success
// message instead.
constexpr const char* kHint =
    "把导出后产生的.edb/.edt/.ini文件复制到<examdesk.exe>所在的位置，如果有必要，可以设置相关的<考试设置.ini>";

// Draws nothing and records each callback, so tests can compare the maxima passed to Restart, the
// number of Advance calls and the (reached, end) pair of each Choosing pass. Tests reset it with
// `= {}` between cases, because the fixture reuses one instance across exports.
class RecordingProgress : public ExportProgress {
public:
    void Show() override { shown = true; }
    // A test that expects exactly {6} here proves there was one restart, with the whole row count
    // as its maximum.
    void Restart(int64_t m) override { maxima.push_back(m); }
    // One pair per pass that looks for the rows. Three ticked rows give {3, 3}.
    void Choosing(int64_t reached, int64_t end) override { passes.push_back({reached, end}); }
    // Counts Advance calls. After a complete export it equals the last maximum.
    void Advance() override { ++position; }
    void Hide() override { hidden = true; }
    // Keeps only the latest text. The refusal tests check that it stays empty.
    void Status(const std::string& text) override { status = text; }

    bool shown = false;
    bool hidden = false;
    int64_t position = 0;
    std::vector<int64_t> maxima;
    std::vector<std::pair<int64_t, int64_t>> passes;  // reached, end
    std::string status;
};

class ExportTest : public ::testing::Test {
protected:
    // Three single-choice rows, two true/false rows and one fill-in row. The random-scope tests
    // depend on these per-type counts. The fill-in key holds a tab, so a later test can check that
    // control characters survive the export.
    void SetUp() override {
        testing::MakeBank(bank_, folder_.Path("source.tk"),
                          {
                              {"n1", "单选一", kSingleChoice, "<P>内容一</P>", "A", 2},
                              {"n2", "单选二", kSingleChoice, "<P>内容二</P>", "B", 3},
                              {"n3", "单选三", kSingleChoice, "<P>内容三</P>", "C", 2},
                              {"n4", "判断一", kTrueFalse, "<P>对吗</P>", "√", 1},
                              {"n5", "判断二", kTrueFalse, "<P>错吗</P>", "×", 1},
                              {"n6", "填空一", kFillIn, "<P>填</P>", "x\ty", 4},
                          });
    }

    // The queued file answers the workflow's file question. Progress accumulates across calls, so
    // a test that checks counts after a second export must reset progress_ first.
    ExportResult Export(const ExportRequest& request, const std::string& target) {
        dialogs_.QueueFile(target);
        return StartExport(bank_, dialogs_, request, folder_.path(), password_,
                           progress_);
    }

    // The five counts are strings, one per type in type order, so that non-numeric input can be
    // tested. The random-scope test shows index 0 is single choice and index 2 is true/false.
    static ExportRequest Random(std::array<std::string, 5> counts) {
        ExportRequest request;
        request.scope = ExportScope::kRandom;
        request.random_counts = std::move(counts);
        return request;
    }

    // A library that cannot be read fails the test through EXPECT_TRUE. An empty vector is
    // returned instead of throwing, so the caller's size assertion reports the failure.
    std::vector<ExportedRecord> Library(const std::string& path) {
        auto records = testing::ReadLibrary(path, password_);
        EXPECT_TRUE(records.has_value());
        return records.value_or(std::vector<ExportedRecord>{});
    }

    store::testing::ScratchFolder folder_;
    QuestionBank bank_;
    store::ScriptedDialogs dialogs_;
    RecordingProgress progress_;
    // The exporter writes with this password, and Library reads with it. A library made with any
    // other password exercises the open-failure paths.
    std::string password_ = store::BuiltInPassword();
};

// A first export creates the library and its settings file. A second export into the same file
// merges into it and leaves a hand-edited settings file alone.
TEST_F(ExportTest, AllQuestionsIntoANewLibraryThenAgain) {
    const std::string target = folder_.Path("exam.edb");
    // A default-constructed request exports all six rows into a library.
    ASSERT_EQ(Export({}, target).outcome, ExportOutcome::kExported);
    EXPECT_EQ(dialogs_.MessageTexts(), (std::vector<std::string>{kSuccess + target, kHint}));
    EXPECT_TRUE(progress_.shown && progress_.hidden);
    EXPECT_EQ(progress_.maxima, std::vector<int64_t>{6});
    EXPECT_EQ(progress_.position, 6);

    const auto records = Library(target);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].number, "n1");
    EXPECT_EQ(records[0].type, kSingleChoice);
    // The export writes keycount 4 for a single-choice row. The fixture row supplies no keycount.
    EXPECT_EQ(records[0].keycount, 4);
    EXPECT_EQ(records[0].key, "A");
    // Library text fields are stored in GBK, so they are compared against gbk() of the fixture
    // text.
    EXPECT_EQ(records[0].title, gbk("单选一"));
    EXPECT_EQ(records[0].content, gbk("<P>内容一</P>"));
    // other1 carries the row's analysis text as the fixture builds it, also in GBK.
    EXPECT_EQ(records[0].other1, gbk("分析 单选一"));
    // The tab inside the fill-in key arrives unchanged.
    EXPECT_EQ(records[5].key, "x\ty");
    // The library is opened directly to read the fields the export never fills. Each of them must
    // read as empty text.
    ASSERT_TRUE(store::OpenDatabase(target, password_));
    for (const char* unwritten : {"text1", "text2", "text3", "other2", "other3"}) {
        EXPECT_EQ(store::ReadFieldText(unwritten), "") << unwritten;
    }
    // Closed here so the second export can open the same file.
    store::CloseDatabase(target);

    const std::string settings = store::ExamSettingsFileName(target);
    // A newly created library gets the settings template byte for byte.
    EXPECT_EQ(ReadFileBytes(settings), store::ExamSettingsTemplate());
    EXPECT_EQ(ReadFileBytes(settings).size(), 738u);
    // Overwriting the settings file lets the second export prove that it keeps an existing
    // settings file.
    store::testing::WriteFileBytes(settings, "edited by hand");

    // Clearing the dialogs first means the vector comparison below sees only the second export's
    // boxes.
    dialogs_.Clear();
    ASSERT_EQ(Export({}, target).outcome, ExportOutcome::kExported);
    // An existing target adds a notice box ahead of the usual success message and hint.
    EXPECT_EQ(dialogs_.MessageTexts(),
              (std::vector<std::string>{"此文件已经存在，新的内容将合并到此考试库中！", kSuccess + target,
                                        kHint}));
    // Records are appended, not replaced: six plus six.
    EXPECT_EQ(Library(target).size(), 12u);
    EXPECT_EQ(ReadFileBytes(settings), "edited by hand");
}

// More rows than the library takes in one batch: every row becomes its
// record, in order, and the files are byte for byte those of one append
// per record.
TEST_F(ExportTest, ManyRowsGoInBatchesAndEndAsOneAppendPerRecord) {
    std::vector<FixtureRow> rows;
    // Two full batches plus seven rows, so a partial last batch follows the full ones. Contents
    // vary in length. For example, i = 32 gives 32 * 41 % 1300 = 12 'c' characters.
    for (int i = 0; i < int(store::kAppendBatchRecords) * 2 + 7; ++i) {
        rows.push_back({"m" + std::to_string(1000 + i), "题" + std::to_string(i), kSubjective,
                        "<P>" + std::string(size_t(i * 41 % 1300), 'c') + "</P>", "key", 1});
    }
    testing::InsertRows(bank_, rows);
    const std::string target = folder_.Path("exam.edb");
    ASSERT_EQ(Export({}, target).outcome, ExportOutcome::kExported);
    // The SetUp rows are exported too, ahead of the inserted ones.
    const int64_t total = int64_t(rows.size()) + 6;
    EXPECT_EQ(progress_.maxima, std::vector<int64_t>{total});
    EXPECT_EQ(progress_.position, total);
    const std::vector<ExportedRecord> records = Library(target);
    ASSERT_EQ(int64_t(records.size()), total);
    // The first inserted row follows the six SetUp records.
    EXPECT_EQ(records[6].number, "m1000");
    EXPECT_EQ(records.back().content, "<P>" + std::string(size_t((rows.size() - 1) * 41 % 1300), 'c') + "</P>");

    const std::string one_by_one = folder_.Path("one_by_one.edb");
    // The reference library is built by writing every record read back from the batched export,
    // one WriteExportedRecord call at a time.
    ASSERT_TRUE(store::CreateExamLibrary(one_by_one, password_));
    ASSERT_TRUE(store::OpenDatabase(one_by_one, password_));
    for (const ExportedRecord& record : records) ASSERT_TRUE(WriteExportedRecord(record));
    store::CloseDatabase(one_by_one);
    // The libraries differ in their creation times only.
    auto without_dates = [](std::string bytes) { return bytes.replace(8, 8, 8, '\0'); };
    EXPECT_TRUE(without_dates(ReadFileBytes(target)) == without_dates(ReadFileBytes(one_by_one)));
    // The memo file holding the long contents must match as well.
    EXPECT_TRUE(without_dates(ReadFileBytes(store::MemoFileName(target))) ==
                without_dates(ReadFileBytes(store::MemoFileName(one_by_one))));
}

// Records that cannot be written are left out and counted by the caller.
TEST_F(ExportTest, RecordsWithNoLibraryOpenAreNotWritten) {
    // With every database closed, there is nothing to append to, so none of the three default
    // records is written and the count returned is zero.
    store::CloseAllDatabases();
    EXPECT_EQ(WriteExportedRecords(std::vector<ExportedRecord>(3)), 0u);
}

TEST_F(ExportTest, RandomScopeTakesTheCountedNumberPerTypeInTypeOrder) {
    // The padded " 1 " is accepted as one. Two of the three single-choice rows and one of the two
    // true/false rows are taken.
    ExportRequest request = Random({"2", "0", " 1 ", "0", "0"});
    const std::string target = folder_.Path("random.edb");
    ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kExported);
    const auto records = Library(target);
    ASSERT_EQ(records.size(), 3u);
    // Records come out grouped in type order, and the two single-choice picks are distinct rows.
    EXPECT_EQ(records[0].type, kSingleChoice);
    EXPECT_EQ(records[1].type, kSingleChoice);
    EXPECT_NE(records[0].number, records[1].number);
    EXPECT_EQ(records[2].type, kTrueFalse);

    // A count larger than the type, or negative, takes all of that type.
    request.random_counts = {"10", "0", "-1", "0", "0"};
    ASSERT_EQ(Export(request, folder_.Path("more.edb")).outcome, ExportOutcome::kExported);
    // All three single-choice rows plus both true/false rows: 3 + 2 = 5.
    EXPECT_EQ(Library(folder_.Path("more.edb")).size(), 5u);
}

// A count that is no whole number is refused before anything is made: no
// library, no settings file, nothing in the status bar, one box that says
// which count.
TEST_F(ExportTest, ARandomCountThatIsNoNumberIsRefusedBeforeALibraryIsMade) {
    // Each case pairs bad counts with the exact refusal text. An empty count and a fraction are
    // refused just like letters, and the text quotes the count as it was typed.
    const struct {
        std::array<std::string, 5> counts;
        std::string refusal;
    } cases[] = {
        {{"1", "x", "1", "0", "0"}, "随机条数不是整数（从[多选题]中选“x”条），没有导出任何题目。"},
        {{"1", "0", "1", "0", ""}, "随机条数不是整数（从[主观题]中选“”条），没有导出任何题目。"},
        {{"2.5", "0", "0", "0", "0"}, "随机条数不是整数（从[单选题]中选“2.5”条），没有导出任何题目。"},
    };
    for (const auto& c : cases) {
        dialogs_.Clear();
        // Reset so that the check that Show was never called holds for this case alone.
        progress_ = {};
        const std::string target = folder_.Path("bad count.edb");
        dialogs_.QueueFile(target);
        EXPECT_EQ(StartExport(bank_, dialogs_, Random(c.counts), folder_.path(), password_, progress_)
                      .outcome,
                  ExportOutcome::kRefused);
        EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(dialogs_.shown()[0].caption, "导出失败！");
        // Nothing was written to the status bar and no progress was shown, so the refusal came
        // before any work.
        EXPECT_TRUE(progress_.status.empty());
        EXPECT_FALSE(progress_.shown);
        EXPECT_FALSE(store::FileExists(target));
        EXPECT_FALSE(store::FileExists(store::MemoFileName(target)));
        EXPECT_FALSE(store::FileExists(store::ExamSettingsFileName(target)));
        dialogs_.QueueFile(std::nullopt);  // the target question was never asked
        // Called directly, the exporter refuses too, and leaves a library as it was.
        ASSERT_TRUE(store::CreateExamLibrary(target, password_));
        // The direct entry point validates the counts itself. It returns false and the library
        // keeps zero records.
        EXPECT_FALSE(ExportToExamLibrary(bank_, dialogs_, Random(c.counts), target, password_, progress_));
        EXPECT_EQ(Library(target).size(), 0u);
        // Both files are removed so the next case starts with no target on disk.
        std::filesystem::remove(target);
        std::filesystem::remove(store::MemoFileName(target));
    }
}

// A bank whose rows cannot all be read is the cause, whatever the target:
// one box says so, and a target made for the export is not left behind.
TEST_F(ExportTest, AnExportFromADamagedBankNamesTheDamageInOneBox) {
    const std::string path = folder_.Path("damaged.tk");
    // Row d1 is the damaged one. It is also ticked below, so both the all and the ticked scopes
    // reach it.
    testing::MakeBankWithADamagedRow(path, {{"d2", "second"}, {"d3", "third"}}, "d1");
    QuestionBank damaged;
    ASSERT_TRUE(damaged.Open(path));
    // Four combinations: library or bank target, crossed with the all or the ticked scope.
    for (const ExportScope scope : {ExportScope::kAll, ExportScope::kChecked}) {
        for (const bool to_bank : {false, true}) {
            SCOPED_TRACE(std::string(to_bank ? "bank" : "library") + (scope == ExportScope::kAll ? ", all" : ", ticked"));
            dialogs_.Clear();
            progress_ = {};
            ExportRequest request;
            request.to_bank = to_bank;
            request.scope = scope;
            // Pairs of rowid and number. The damaged d1 sits at rowid 3.
            request.checked_rows = {{1, "d2"}, {3, "d1"}, {2, "d3"}};
            const std::string target = folder_.Path(to_bank ? "copy.tk" : "copy.edb");
            dialogs_.QueueFile(target);
            EXPECT_EQ(StartExport(damaged, dialogs_, request, folder_.path(), password_, progress_).outcome,
                      ExportOutcome::kFailed);
            EXPECT_EQ(dialogs_.MessageTexts(), std::vector<std::string>{"导出失败！题库文件已经损坏。"});
            EXPECT_TRUE(progress_.status.empty());
            // A target created for this export is removed on failure, along with its memo file.
            EXPECT_FALSE(store::FileExists(target));
            EXPECT_FALSE(store::FileExists(store::MemoFileName(target)));
        }
    }
    // Into a bank that was there before: it gets none of the rows.
    const std::string existing = folder_.Path("existing.tk");
    // An existing bank with one row of its own.
    testing::MakeBankFile(existing, {{"e1", "theirs"}});
    dialogs_.Clear();
    dialogs_.QueueFile(existing);
    ExportRequest request;
    request.to_bank = true;
    EXPECT_EQ(StartExport(damaged, dialogs_, request, folder_.path(), password_, progress_).outcome,
              ExportOutcome::kFailed);
    EXPECT_EQ(dialogs_.MessageTexts().back(), "导出失败！题库文件已经损坏。");
    // The existing-file notice comes first, then the damage box.
    EXPECT_EQ(dialogs_.MessageTexts().size(), 2u);  // after "此文件已经存在……"
    QuestionBank copy;
    ASSERT_TRUE(copy.Open(existing));
    // The existing bank still has only its own row, so no partial copy was kept.
    EXPECT_EQ(testing::CountRows(copy), 1);
}

TEST_F(ExportTest, ScoreRulesKeepUnifyOrScale) {
    struct Case {
        ScoreRule rule;
        const char* unified;
        const char* factor;
        double row_value;
        double expected;
    };
    // kKeep passes the row value through a float, so 0.1 comes back as the float nearest 0.1.
    // kUnified parses the unified text, and kScaled multiplies the row value by the parsed factor:
    // 3 * 0.5 = 1.5. Text that is no number yields 0 in either rule.
    const Case cases[] = {
        {ScoreRule::kKeep, "4", "1", 3, 3},
        {ScoreRule::kKeep, "4", "1", 0.1, static_cast<double>(0.1f)},
        {ScoreRule::kUnified, "2.5", "1", 3, 2.5},
        {ScoreRule::kUnified, "abc", "1", 3, 0},
        {ScoreRule::kScaled, "4", "0.5", 3, 1.5},
        {ScoreRule::kScaled, "4", "x", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ExportScore(c.rule, c.unified, c.factor, c.row_value), c.expected);
    }

    ExportRequest request;
    request.score_rule = ScoreRule::kScaled;
    request.score_factor = "0.5";
    const std::string target = folder_.Path("scaled.edb");
    ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kExported);
    // Record 1 is n2, whose row value 3 is scaled by 0.5.
    EXPECT_FLOAT_EQ(Library(target)[1].value, 1.5f);

    request.score_rule = ScoreRule::kUnified;
    request.unified_score = "2.5";
    ASSERT_EQ(Export(request, folder_.Path("unified.edb")).outcome, ExportOutcome::kExported);
    // Every record gets the unified score, whatever its row value.
    for (const auto& record : Library(folder_.Path("unified.edb"))) {
        EXPECT_FLOAT_EQ(record.value, 2.5f);
    }
}

TEST_F(ExportTest, SearchAndCheckedScopesAndDuplicateRemoval) {
    // A second, identical n1 row, so the content search matches two rows.
    testing::InsertRows(bank_, {{"n1", "单选一", kSingleChoice, "<P>内容一</P>", "A", 2}});
    ExportRequest request;
    request.scope = ExportScope::kSearchResult;
    request.search = {kSearchByContent, gbk("内容一")};
    ASSERT_EQ(Export(request, folder_.Path("search.edb")).outcome, ExportOutcome::kExported);
    EXPECT_EQ(Library(folder_.Path("search.edb")).size(), 2u);
    // The two identical matches collapse into one record.
    request.remove_duplicates = true;
    ASSERT_EQ(Export(request, folder_.Path("distinct.edb")).outcome, ExportOutcome::kExported);
    EXPECT_EQ(Library(folder_.Path("distinct.edb")).size(), 1u);

    // Each ticked row is its own bank row: a second copy of n2 that was
    // changed later goes as it stands, the first copy as it stands.
    testing::InsertRows(bank_, {{"n2", "单选二（改过）", kSingleChoice, "<P>改过</P>", "D", 3}});
    request.scope = ExportScope::kChecked;
    // Pairs of rowid and number. The SetUp rows hold rowids 1 to 6, the duplicate n1 holds rowid 7
    // and the changed n2 holds rowid 8. Rowid 99 does not exist, and the tick at rowid 5 is
    // repeated.
    request.checked_rows = {{5, "n5"}, {99, "gone"}, {8, "n2"}, {5, "n5"}, {2, "n2"}};
    ASSERT_EQ(Export(request, folder_.Path("checked.edb")).outcome, ExportOutcome::kExported);
    const auto checked = Library(folder_.Path("checked.edb"));
    // Five ticks give four records, in the order ticked. The missing rowid is skipped, and the
    // repeated tick is exported twice.
    ASSERT_EQ(checked.size(), 4u);
    EXPECT_EQ(checked[0].number, "n5");
    EXPECT_EQ(checked[1].number, "n2");
    // The row is taken by its rowid, so rowid 8 brings the changed title and content.
    EXPECT_EQ(checked[1].title, gbk("单选二（改过）"));
    EXPECT_EQ(checked[1].content, gbk("<P>改过</P>"));
    EXPECT_EQ(checked[2].number, "n5");
    EXPECT_EQ(checked[3].number, "n2");
    EXPECT_EQ(checked[3].title, gbk("单选二"));
}

TEST_F(ExportTest, ALibraryThatDoesNotOpenWithTheBuiltInPasswordFails) {
    const std::string target = folder_.Path("own password.edb");
    // The target exists but only opens with its own password.
    ASSERT_TRUE(store::CreateExamLibrary(target, "another password"));
    ASSERT_EQ(Export({}, target).outcome, ExportOutcome::kFailed);
    const auto texts = dialogs_.MessageTexts();
    ASSERT_EQ(texts.size(), 3u);
    // The second box names the target path in brackets, and the last box is the plain failure
    // text.
    EXPECT_NE(texts[1].find("[" + target + "]"), std::string::npos);
    EXPECT_EQ(texts[2], "导出失败！");
    // No settings file is written for a library that could not be opened.
    EXPECT_FALSE(store::FileExists(store::ExamSettingsFileName(target)));
    // The library is untouched: it still opens with its own password and holds no records.
    EXPECT_EQ(testing::ReadLibrary(target, "another password")->size(), 0u);
}

// Links another user put at the chosen library's names in a shared folder,
// to a library that the teacher may write: nothing is merged into it.
TEST_F(ExportTest, AnotherUsersLinkAtTheTargetLibraryIsNotWrittenThrough) {
    const std::string theirs = folder_.Path("theirs.edb");
    ASSERT_TRUE(store::CreateExamLibrary(theirs, password_));
    // A snapshot of both files of the linked-to library, compared after each export.
    const std::string before = *store::ReadWholeFile(theirs) + *store::ReadWholeFile(store::MemoFileName(theirs));
    for (const bool memo_only : {false, true}) {
        SCOPED_TRACE(memo_only ? "memo link" : "library link");
        const std::string target = folder_.Path(memo_only ? "memo-linked.edb" : "linked.edb");
        // Either the library name itself or only its memo name becomes the link.
        const std::string link = memo_only ? store::MemoFileName(target) : target;
        if (memo_only) {
            // When only the memo is linked, a real library must sit at the target name.
            ASSERT_TRUE(store::CreateExamLibrary(target, password_));
        }
        // Whatever is at the link name is removed first, because symlink fails on an existing
        // path.
        std::filesystem::remove(link);
        ASSERT_EQ(::symlink((memo_only ? store::MemoFileName(theirs) : theirs).c_str(), link.c_str()), 0);
        // Changing a link's owner requires root; without it the test is skipped.
        if (::lchown(link.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
        dialogs_.Clear();
        // Refused when the target is checked: no target, and one box naming the link.
        EXPECT_EQ(Export({}, target).outcome, ExportOutcome::kNoTarget);
        ASSERT_EQ(dialogs_.MessageTexts().size(), 1u);
        EXPECT_NE(dialogs_.MessageTexts()[0].find("其他用户建立的链接"), std::string::npos);
        EXPECT_NE(dialogs_.MessageTexts()[0].find(link), std::string::npos);
        // Neither file of the linked-to library changed.
        EXPECT_EQ(*store::ReadWholeFile(theirs) + *store::ReadWholeFile(store::MemoFileName(theirs)), before);
    }
}

// In an open shared folder another user swaps a link of his, to a library
// of the teacher's own, in and out of the target library's names while the
// teacher exports into it again and again: every export lands in the target
// or is refused, none in the teacher's own library.
TEST_F(ExportTest, AnExportIntoALibraryWhoseNamesAnotherUserSwapsNeverWritesElsewhere) {
    constexpr int kExports = 500;
    store::testing::SharedFolder shared;
    // SharedFolder leaves its path empty when it cannot make one, and the test is skipped.
    if (shared.path().empty()) GTEST_SKIP() << "no shared folder below /tmp";
    const std::string own = folder_.Path("own.edb");
    ASSERT_TRUE(store::CreateExamLibrary(own, password_));
    // A snapshot of the own library, which must never change.
    const std::string own_bytes = ReadFileBytes(own) + ReadFileBytes(store::MemoFileName(own));
    const std::string target = shared / "exam.edb";
    ASSERT_TRUE(store::CreateExamLibrary(target, password_));
    // An empty result means the links could not be handed to the other owner.
    const auto pairs = store::testing::LinksToSwapWith(target, own, 54321);
    if (pairs.empty()) GTEST_SKIP() << "lchown needs root";
    using Pace = store::testing::NameSwapper::Pace;
    for (const Pace pace : {Pace::kFlatOut, Pace::kPerTick}) {
        SCOPED_TRACE(pace == Pace::kFlatOut ? "flat out" : "a round per export");
        // The count before each pace, so the growth can be tied to the exports that succeeded.
        const size_t before = Library(target).size();
        store::testing::NameSwapper swapper(pairs, 54321, pace);
        // The swapper could not run as the other owner, so the race cannot be staged.
        if (!swapper.started()) GTEST_SKIP() << "cannot act as another user here";
        int exported = 0;
        for (int i = 0; i < kExports; ++i) {
            dialogs_.Clear();
            const ExportOutcome outcome = Export({}, target).outcome;
            // Moves the swapper on after each export. Under kPerTick this paces the swapping to
            // one round per export.
            swapper.Tick();
            if (outcome == ExportOutcome::kExported) {
                ++exported;
                continue;
            }
            // Refused as a link, when the target was chosen or when it was
            // opened.
            const auto texts = dialogs_.MessageTexts();
            ASSERT_FALSE(texts.empty());
            // A refusal must name a path in the shared folder together with one of the two refusal
            // texts.
            const bool named = std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return text.find(shared.path()) != std::string::npos &&
                       (text.find("其他用户建立的链接") != std::string::npos ||
                        text.find("换成了另一个文件") != std::string::npos);
            });
            EXPECT_TRUE(named) << texts.back();
        }
        swapper.Stop();
        EXPECT_TRUE(ReadFileBytes(own) + ReadFileBytes(store::MemoFileName(own)) == own_bytes)
            << "the teacher's own library was written";
        // Each successful export appended exactly the six SetUp rows, and each refused one
        // appended none.
        EXPECT_EQ(Library(target).size(), before + 6u * static_cast<size_t>(exported));
    }
}

TEST_F(ExportTest, CancelledTargetsTheOwnBankAndNoBank) {
    // A null answer to the file question means the user cancelled.
    dialogs_.QueueFile(std::nullopt);
    EXPECT_EQ(StartExport(bank_, dialogs_, {}, "", password_, progress_).outcome,
              ExportOutcome::kNoTarget);
    ExportRequest to_bank;
    to_bank.to_bank = true;
    // Exporting a bank into its own file is refused after the target is chosen.
    EXPECT_EQ(Export(to_bank, bank_.BankPath()).outcome, ExportOutcome::kRefused);
    EXPECT_EQ(dialogs_.MessageTexts().back(), "不允许自身复制！");
    QuestionBank none;
    // A bank that was never opened is rejected before anything is shown.
    EXPECT_EQ(StartExport(none, dialogs_, {}, "", password_, progress_).outcome,
              ExportOutcome::kNeedsBank);
    EXPECT_FALSE(progress_.shown);
}

// A request that names no scope says which rows? None: it is refused
// before any target is asked for, into a library or a bank alike.
TEST_F(ExportTest, ARequestWithoutAScopeIsRefusedBeforeAnyTargetIsChosen) {
    for (const bool to_bank : {false, true}) {
        dialogs_.Clear();
        ExportRequest request;
        // Explicitly no scope, even though ticked rows are present.
        request.scope = std::nullopt;
        request.to_bank = to_bank;
        request.checked_rows = {{1, "n1"}};
        EXPECT_EQ(StartExport(bank_, dialogs_, request, folder_.path(), password_, progress_).outcome,
                  ExportOutcome::kRefused);
        // Exactly one box, carrying the no-scope caption, and no progress.
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_EQ(dialogs_.shown()[0].caption, "没有选择导出范围！");
        EXPECT_FALSE(progress_.shown);
        // The direct entry points refuse too, without adding a box, so the count stays at one.
        EXPECT_FALSE(ExportToBank(bank_, dialogs_, request, folder_.Path("t.tk"), progress_));
        EXPECT_FALSE(ExportToExamLibrary(bank_, dialogs_, request, folder_.Path("t.edb"), password_,
                                         progress_));
        EXPECT_EQ(dialogs_.shown().size(), 1u);
    }
}

TEST_F(ExportTest, IntoABankCopiesWholeRowsAndReportsCopiesThatFail) {
    ExportRequest request;
    request.to_bank = true;
    const std::string target = folder_.Path("copy.tk");
    ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kExported);
    // A bank export ends on the success message, with no library hint after it.
    EXPECT_EQ(dialogs_.MessageTexts().back(), kSuccess + target);
    auto rows_in = [](const std::string& path) {
        QuestionBank copy;
        return copy.Open(path) ? testing::CountRows(copy) : -1;
    };
    // A whole-bank copy brings all six rows.
    EXPECT_EQ(rows_in(target), 6);

    request.scope = ExportScope::kRandom;
    // Unlike a library export, the empty second count is not refused up front. It counts as one
    // failed copy while the single-choice and true/false picks go through, so the bank grows from
    // six rows to eight.
    request.random_counts = {"1", "", "1", "0", "0"};
    ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kFailed);
    EXPECT_EQ(rows_in(target), 8);  // the other types were copied
    const auto texts = dialogs_.MessageTexts();
    // The next-to-last box gives the failed-copy count and the copied count. The last box is the
    // failure text.
    EXPECT_NE(texts[texts.size() - 2].find("1次复制没有成功"), std::string::npos);
    EXPECT_NE(texts[texts.size() - 2].find("已复制2道题"), std::string::npos);
    EXPECT_EQ(texts.back(), "导出失败！");

    const std::string not_a_bank = folder_.Path("text.tk");
    // A file that is no bank. The export fails and leaves its bytes as they were.
    store::testing::WriteFileBytes(not_a_bank, "just text");
    request.scope = ExportScope::kAll;
    ASSERT_EQ(Export(request, not_a_bank).outcome, ExportOutcome::kFailed);
    EXPECT_EQ(ReadFileBytes(not_a_bank), "just text");
}

TEST_F(ExportTest, IntoABankTheProgressMovesARowAtATimeAfterThePassThatFindsTheRows) {
    ExportRequest request;
    request.to_bank = true;
    request.scope = ExportScope::kChecked;
    // Three ticks, one of which names a rowid that does not exist.
    request.checked_rows = {{4, "n4"}, {99, "gone"}, {1, "n1"}};
    ASSERT_EQ(Export(request, folder_.Path("ticked.tk")).outcome, ExportOutcome::kExported);
    // One pass over the three ticks finds two rows. The maximum is then set to two, and the
    // progress advances once per row.
    EXPECT_EQ(progress_.passes, (std::vector<std::pair<int64_t, int64_t>>{{3, 3}}));
    EXPECT_EQ(progress_.maxima, std::vector<int64_t>{2});
    EXPECT_EQ(progress_.position, 2);

    progress_ = {};
    request.scope = ExportScope::kRandom;
    // Two single-choice rows, plus all true/false rows for -1. The fifth type has no rows in this
    // bank, so its count of nine adds none: 2 + 2 + 0 = 4.
    request.random_counts = {"2", "0", "-1", "0", "9"};
    ASSERT_EQ(Export(request, folder_.Path("random.tk")).outcome, ExportOutcome::kExported);
    EXPECT_EQ(progress_.passes.size(), 1u);
    EXPECT_EQ(progress_.maxima, std::vector<int64_t>{4});
    EXPECT_EQ(progress_.position, 4);
}

TEST_F(ExportTest, IntoABankACopyWithARowTheTargetRefusesCopiesNothingAndTheOthersGoOn) {
    // A bank made elsewhere whose table refuses the question n2.
    const std::string target = folder_.Path("strict.tk");
    // The table is made through SQLite directly, with a CHECK that refuses the number n2.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(target.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t_question (number TEXT(19), content BLOB, type INTEGER, "
                           "keycount INTEGER, key TEXT(500), value NUMERIC, title TEXT(250), user "
                           "TEXT(20), text1 TEXT(500), text2 TEXT(500), text3 TEXT(500), other1 BLOB, "
                           "other2 BLOB, other3 BLOB, CHECK (number <> 'n2'))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Reads the target's numbers in rowid order. It returns an empty list when the target cannot
    // be opened.
    auto numbers_in = [&] {
        QuestionBank copy;
        std::vector<std::string> numbers;
        if (!copy.Open(target)) return numbers;
        auto rows = copy.Prepare("select number from t_question order by rowid");
        while (rows && rows->Step()) numbers.push_back(rows->Text(0));
        return numbers;
    };
    ExportRequest request;
    request.to_bank = true;
    request.scope = ExportScope::kChecked;
    request.checked_rows = {{1, "n1"}, {2, "n2"}, {3, "n3"}};
    dialogs_.QueueFile(target);
    ASSERT_EQ(StartExport(bank_, dialogs_, request, folder_.path(), password_, progress_)
                  .outcome,
              ExportOutcome::kFailed);
    const auto texts = dialogs_.MessageTexts();
    // Each ticked row is copied on its own, so only n2 fails while n1 and n3 arrive.
    EXPECT_NE(texts[texts.size() - 2].find("1次复制没有成功"), std::string::npos);
    EXPECT_NE(texts[texts.size() - 2].find("已复制2道题"), std::string::npos);
    EXPECT_EQ(numbers_in(), (std::vector<std::string>{"n1", "n3"}));
    // The progress advanced for all three ticks, including the one that failed.
    EXPECT_EQ(progress_.position, 3);

    // The whole bank is one copy: the row refused halfway takes back the
    // rows before it.
    request.scope = ExportScope::kAll;
    dialogs_.QueueFile(target);
    ASSERT_EQ(StartExport(bank_, dialogs_, request, folder_.path(), password_, progress_)
                  .outcome,
              ExportOutcome::kFailed);
    // The second-to-last box reports zero copied.
    EXPECT_NE(dialogs_.MessageTexts().rbegin()[1].find("已复制0道题"), std::string::npos);
    // The rolled-back whole-bank copy left the rows of the first run as they were.
    EXPECT_EQ(numbers_in(), (std::vector<std::string>{"n1", "n3"}));
}

// Another user puts a journal beside the target bank while the export is
// under way: no row goes through it, and the box names it.
TEST_F(ExportTest, IntoABankAJournalPlantedDuringTheExportIsNamedInTheBox) {
    const std::string target = folder_.Path("copy.tk");
    // An empty bank file as the target.
    testing::MakeBankFile(target, {});
    const std::string journal = target + "-journal";
    // Plants an empty journal beside the target when the export restarts its progress, which is
    // after the rows are found and before they are copied. The journal is then handed to another
    // owner.
    class PlantingProgress : public RecordingProgress {
    public:
        explicit PlantingProgress(std::string journal) : journal_(std::move(journal)) {}
        void Restart(int64_t maximum) override {
            RecordingProgress::Restart(maximum);
            store::testing::WriteFileBytes(journal_, "");
            // Records whether the owner change worked. That is known only inside the callback, so
            // the skip check follows the export.
            lchowned = ::lchown(journal_.c_str(), 54321, 54321) == 0;
        }
        bool lchowned = false;

    private:
        std::string journal_;
    } planting(journal);
    ExportRequest request;
    request.to_bank = true;
    request.scope = ExportScope::kAll;
    dialogs_.QueueFile(target);
    const ExportOutcome outcome =
        StartExport(bank_, dialogs_, request, folder_.path(), password_, planting).outcome;
    if (!planting.lchowned) GTEST_SKIP() << "lchown needs root";
    EXPECT_EQ(outcome, ExportOutcome::kFailed);
    const auto texts = dialogs_.MessageTexts();
    ASSERT_GE(texts.size(), 2u);
    const std::string box = texts[texts.size() - 2];
    // The box names the journal in brackets and mentions another user. It must not fall back to
    // the random-count text.
    EXPECT_NE(box.find("[" + journal + "]"), std::string::npos) << box;
    EXPECT_NE(box.find("另一个用户"), std::string::npos) << box;
    EXPECT_EQ(box.find("随机条数"), std::string::npos) << box;
    // Nothing was written through the planted journal.
    EXPECT_EQ(ReadFileBytes(journal), "");
    QuestionBank copy;
    // The journal is removed before the bank is opened, so the open does not meet it. The bank
    // then shows that no rows arrived.
    std::filesystem::remove(journal);
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(testing::CountRows(copy), 0);
}

// "order by random() limit n" gives every choice of n rows, and every order
// of them, the same chance; the random scope's choice must give the same
// chances. With a seeded generator the counts below are fixed, and each of
// the twelve ordered pairs of four rows comes close to a twelfth of the
// draws.
TEST(RandomChoiceTest, EveryChoiceAndEveryOrderIsEquallyLikely) {
    std::mt19937_64 bits(20261214);
    const std::vector<int64_t> rows = {10, 20, 30, 40};
    std::map<std::vector<int64_t>, int> seen;
    constexpr int kDraws = 24000;
    // Draws two of the four values each time and counts each ordered result.
    for (int i = 0; i < kDraws; ++i) ++seen[ChooseRandomRows(rows, 2, bits)];
    // All 4 * 3 = 12 ordered pairs appear.
    EXPECT_EQ(seen.size(), 12u);
    for (const auto& [choice, times] : seen) {
        ASSERT_EQ(choice.size(), 2u);
        EXPECT_NE(choice[0], choice[1]);
        // Each pair must land within 200 of the 24000 / 12 = 2000 expected draws.
        EXPECT_NEAR(times, kDraws / 12, kDraws / 12 / 10) << choice[0] << " " << choice[1];
    }

    struct Case {
        int64_t count;
        size_t taken;
    };
    // A count of zero takes none, a negative count or any count of four or more takes all four
    // rows, and three takes three.
    for (const Case c : {Case{0, 0}, Case{-1, 4}, Case{4, 4}, Case{99, 4}, Case{3, 3}}) {
        std::vector<int64_t> chosen = ChooseRandomRows(rows, c.count, bits);
        EXPECT_EQ(chosen.size(), c.taken) << c.count;
        // After sorting there must be no repeats, and every value must come from rows.
        // std::includes needs rows sorted, which it is.
        std::sort(chosen.begin(), chosen.end());
        EXPECT_EQ(std::unique(chosen.begin(), chosen.end()), chosen.end()) << c.count;
        EXPECT_TRUE(std::includes(rows.begin(), rows.end(), chosen.begin(), chosen.end()));
    }
    // An empty input gives an empty choice, whatever the count.
    EXPECT_TRUE(ChooseRandomRows({}, 5, bits).empty());
}

// A target bank from elsewhere whose triggers would empty or rewrite what
// is copied into it: they do not run, and every row arrives as it is.
TEST_F(ExportTest, IntoABankWithTriggersCopiesEveryRowUnchanged) {
    const std::string target = folder_.Path("hostile target.tk");
    ASSERT_TRUE(WriteBankTemplate(target));
    // One trigger empties the table after each insert, and the other adds a planted row before
    // each insert.
    testing::RunOnFile(target,
                       "CREATE TRIGGER emptied AFTER INSERT ON t_question "
                       "BEGIN DELETE FROM t_question; END; "
                       "CREATE TRIGGER rewritten BEFORE INSERT ON t_question "
                       "BEGIN INSERT INTO t_question (number) VALUES ('planted'); END;");
    ExportRequest request;
    request.to_bank = true;
    ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kExported);
    QuestionBank copy;
    ASSERT_TRUE(copy.Open(target));
    // All six rows arrive and the planted row is absent, so neither trigger fired during the copy.
    EXPECT_EQ(testing::CountRows(copy), 6);
    EXPECT_FALSE(testing::HasNumber(copy, "planted"));
}

TEST_F(ExportTest, IntoABankAnotherProgramHoldsSaysSoAndCopiesNothing) {
    const std::string target = folder_.Path("held.tk");
    ASSERT_TRUE(WriteBankTemplate(target));
    ExportRequest request;
    request.to_bank = true;
    {
        // The reader holds the target only inside this scope, so the target can be opened for the
        // checks once the scope ends.
        testing::BankReader reader(target);
        ASSERT_EQ(Export(request, target).outcome, ExportOutcome::kFailed);
    }
    const auto texts = dialogs_.MessageTexts();
    ASSERT_GE(texts.size(), 2u);
    // The box names the target in brackets and gives the cause.
    EXPECT_EQ(texts[texts.size() - 2],
              "目标题库[" + target + "]无法写入（题库正被另一个程序使用），没有导出任何题目。");
    QuestionBank copy;
    ASSERT_TRUE(copy.Open(target));
    EXPECT_EQ(testing::CountRows(copy), 0);
}

TEST_F(ExportTest, ExportedLibraryImportsBackIntoAnEmptyBank) {
    // A subjective row with a title longer than 120 bytes and a value of 0.1, to test truncation
    // and float rounding.
    testing::InsertRows(bank_, {{"n7", std::string(70, 'x') + "很长的标题很长的标题很长的标题很长的标题很长的标题很长",
                                 kSubjective, "<P>主观</P>", "见分析", 0.1}});
    // An empty title, to test the default title on import.
    ASSERT_TRUE(bank_.Execute("UPDATE t_question SET title = '' WHERE number = 'n6'"));
    const std::string target = folder_.Path("round.edb");
    ASSERT_EQ(Export({}, target).outcome, ExportOutcome::kExported);

    QuestionBank empty;
    testing::MakeBank(empty, folder_.Path("empty.tk"), {});
    dialogs_.Clear();
    // ImportExamLibrary asks for the file, so the exported library is queued as the answer.
    dialogs_.QueueFile(target);
    const ImportResult imported =
        ImportExamLibrary(empty, dialogs_, folder_.path(), password_);
    ASSERT_EQ(imported.outcome, ImportOutcome::kImported);
    // A clean import shows no boxes.
    EXPECT_TRUE(dialogs_.MessageTexts().empty());
    ASSERT_EQ(imported.rows.size(), 7u);
    // Row 5 is n6, whose empty title comes back as the default title text.
    EXPECT_EQ(imported.rows[5].title, gbk("无标题"));

    auto original = bank_.Prepare(
        "SELECT number, content, type, key, keycount, other1, value, title FROM t_question "
        "ORDER BY rowid");
    auto copy = empty.Prepare(
        "SELECT number, content, type, key, keycount, other1, value, title, user FROM "
        "t_question ORDER BY rowid");
    ASSERT_TRUE(original && copy);
    while (original->Step()) {
        ASSERT_TRUE(copy->Step());
        // Number, content, type, key, keycount and other1 come back exactly.
        for (int c = 0; c < 6; ++c) EXPECT_EQ(original->Value(c), copy->Value(c)) << c;
        // The value is compared as a float, because the library keeps a float.
        EXPECT_FLOAT_EQ(static_cast<float>(copy->Double(6)),
                        static_cast<float>(original->Double(6)));
        const std::string title = original->Text(7);
        // Non-empty titles come back cut to their first 120 bytes.
        EXPECT_EQ(copy->Text(7),
                  title.empty() ? gbk("无标题") : title.substr(0, 120));
        EXPECT_TRUE(copy->IsNull(8));  // user is not set by the import
    }
    // The copy has no rows beyond the original's.
    EXPECT_FALSE(copy->Step());
}

// An import the bank does not take (another program holds it, the file is
// write-protected) is told with its cause, gives the list no rows, and
// leaves nothing for a later COMMIT to store.
TEST_F(ExportTest, AnImportTheBankDoesNotTakeIsReportedWithNoRows) {
    const std::string library = folder_.Path("library.edb");
    // A library holding the six SetUp rows, imported under each hold below.
    ASSERT_EQ(Export({}, library).outcome, ExportOutcome::kExported);
    const std::string path = bank_.BankPath();
    // Runs the import inside a hold and returns its result, after clearing the boxes.
    const auto import_while = [&](auto held) {
        dialogs_.Clear();
        ImportResult result;
        held([&] { result = ImportExamLibraryFile(bank_, dialogs_, library, password_); });
        return result;
    };
    // A second reader keeps the bank busy for the length of the import.
    const auto reader_holds = [&](const std::function<void()>& run) {
        testing::BankReader reader(path);
        run();
    };
    // The bank is opened as a user who may only read it and stays read-only;
    // the library is read as ourselves.
    const auto read_only = [&](const std::function<void()>& run) {
        bank_.Close();
        {
            testing::ReadOnlyAccess access(path);
            ASSERT_TRUE(access.ReallyReadOnly());
            ASSERT_TRUE(bank_.Open(path));
        }
        run();
    };
    // Each hold is paired with the BankFault whose reason text must end the box.
    for (const auto& [held, fault] :
         {std::pair{std::function<void(const std::function<void()>&)>(reader_holds), BankFault::kBusy},
          std::pair{std::function<void(const std::function<void()>&)>(read_only),
                    BankFault::kReadOnly}}) {
        const ImportResult result = import_while(held);
        // The import is incomplete, gives the list no rows and shows one box naming the library
        // and the cause.
        EXPECT_EQ(result.outcome, ImportOutcome::kIncomplete);
        EXPECT_TRUE(result.rows.empty());
        EXPECT_EQ(dialogs_.MessageTexts(),
                  std::vector<std::string>{"考试库[" + library + "]的题目没有导入题库，" +
                                           BankFaultReason(fault)});
        // The bank is reopened. A commit afterwards succeeds and still finds six rows, so the
        // failed import left nothing pending.
        ASSERT_TRUE(bank_.Open(path));
        EXPECT_TRUE(bank_.Commit());
        EXPECT_EQ(testing::CountRows(bank_), 6);
    }
}

// A colleague's library reached through his link: the import only reads it,
// never through the link for writing.
TEST_F(ExportTest, AnImportThroughAnotherUsersLinkReadsTheLibraryAndWritesNothing) {
    const std::string theirs = folder_.Path("theirs.edb");
    ASSERT_EQ(Export({}, theirs).outcome, ExportOutcome::kExported);
    const std::string link = folder_.Path("linked.edb");
    // Both the library name and the memo name are links to the colleague's files, owned by another
    // user.
    for (const auto& [at, to] : {std::pair{link, theirs},
                                 std::pair{store::MemoFileName(link), store::MemoFileName(theirs)}}) {
        ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0);
        if (::lchown(at.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    }
    const std::string bytes = ReadFileBytes(theirs) + ReadFileBytes(store::MemoFileName(theirs));
    dialogs_.Clear();
    // The import succeeds through the links and adds six rows to the six already in the bank.
    EXPECT_EQ(ImportExamLibraryFile(bank_, dialogs_, link, password_).outcome,
              ImportOutcome::kImported);
    EXPECT_EQ(testing::CountRows(bank_), 12);
    // The colleague's files are byte for byte as they were.
    EXPECT_TRUE(ReadFileBytes(theirs) + ReadFileBytes(store::MemoFileName(theirs)) == bytes);
}

TEST_F(ExportTest, ImportOfALibraryThatDoesNotOpenChangesNothing) {
    const std::string target = folder_.Path("locked.edb");
    // A library that opens only with another password. It is refused, the bank keeps its six rows,
    // and the first box names the target.
    ASSERT_TRUE(store::CreateExamLibrary(target, "own"));
    const ImportResult result = ImportExamLibraryFile(bank_, dialogs_, target, password_);
    EXPECT_EQ(result.outcome, ImportOutcome::kRefused);
    EXPECT_EQ(testing::CountRows(bank_), 6);
    EXPECT_NE(dialogs_.MessageTexts()[0].find("[" + target + "]"), std::string::npos);

    // A library of other fields is refused before a missing field is read.
    const std::string other = folder_.Path("other fields.edb");
    // A database whose only field is number, so the import must notice that type is missing.
    store::FieldInf only_number;
    only_number.name = "number";
    only_number.type = 10;
    ASSERT_TRUE(store::CreateDatabase(other, {only_number}));
    ASSERT_TRUE(store::OpenDatabase(other, ""));
    ASSERT_TRUE(store::AppendRecord({store::TypedValue("n9")}));
    store::CloseDatabase(other);
    // Refused, with the last box naming the missing type field, and the bank unchanged.
    EXPECT_EQ(ImportExamLibraryFile(bank_, dialogs_, other, "").outcome, ImportOutcome::kRefused);
    EXPECT_NE(dialogs_.MessageTexts().back().find("没有字段type"), std::string::npos);
    EXPECT_EQ(testing::CountRows(bank_), 6);

    QuestionBank none;
    // A bank that was never opened is rejected before any file is asked for.
    EXPECT_EQ(ImportExamLibrary(none, dialogs_, "", password_).outcome, ImportOutcome::kNeedsBank);
}

}  // namespace
}  // namespace qbforge
