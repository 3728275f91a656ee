// Real exam libraries that are damaged or may not be written, as the exam
// client meets them: opened at the start, then read for the paper.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/exam_library_reader.h"
#include "core/exam_start.h"
#include "core/library_open.h"
#include "core/paper_builder.h"
#include "store/database_error.h"
#include "store/fake_random_source.h"
#include "store/gbk.h"
#include "store/random_source.h"
#include "store/record_commands.h"
#include "store/whole_file.h"
#include "tests/core/support/library_maker.h"
#include "tests/core/support/read_only_library.h"
#include "store/scratch_folder.h"
#include "tests/core/support/temp_folder.h"

namespace examdesk {
namespace {

namespace fs = std::filesystem;
using store::dberr::kWrongPassword;

// The password libraries are made under and that Start and Build open them with.
constexpr const char* kBuiltIn = "builtin";

// Public, so that the damage table's functions can reach the files.
class DamagedLibraryTest : public ::testing::Test {
public:
    // temp_ takes dir_'s path, which relies on dir_ being declared before it.
    DamagedLibraryTest() : temp_(dir_.path()) {}

    // Three single-choice questions whose contents span many memo blocks.
    void MakeLibrary(const std::string& password = kBuiltIn) {
        std::vector<testing::LibraryQuestion> questions;
        for (int i = 1; i <= 3; ++i) {
            testing::LibraryQuestion q;
            q.number = "n" + std::to_string(i);
            q.content = "<p>" + std::string(4000, char('a' + i)) + "</p>";
            q.analysis = "why";
            questions.push_back(q);
        }
        ASSERT_TRUE(testing::MakeExamLibrary(path_, password, questions));
    }

    std::string Edt() const { return dir_ / "lib.EDT"; }

    // Shrinks the file in place to size bytes, dropping everything after.
    void Cut(const std::string& file, uintmax_t size) { fs::resize_file(file, size); }

    // Start and Build share session_ and library_, so Build reads the library as Start left it.
    LocalStart Start() {
        return StartLocalLibrary(session_, path_, library_, kBuiltIn);
    }

    PaperBuild Build() {
        store::FakeRandomSource random;
        return BuildPaper(session_, library_, kBuiltIn, random, 100);
    }

    store::testing::ScratchFolder dir_;
    testing::TempFolderIs temp_;
    std::string path_ = dir_ / "lib.edb";
    ExamSession session_;
    ExamLibraryReader library_;
};

// Every case remakes the library before damaging it; only a library made under another password
// gives kWrongPassword, and every other failure must carry a nonzero code that is not
// kWrongPassword and has error text.
TEST_F(DamagedLibraryTest, OnlyARefusedPasswordIsBlamedOnTheSettingsFile) {
    struct Case {
        const char* name;
        std::function<void(DamagedLibraryTest&)> damage;
        LibraryStart outcome;
    };
    const Case cases[] = {
        {"healthy", [](DamagedLibraryTest&) {}, LibraryStart::kOpensWithBuiltIn},
        {"edb cut inside its header", [](DamagedLibraryTest& t) { t.Cut(t.path_, 100); },
         LibraryStart::kCannotOpen},
        {"edb empty", [](DamagedLibraryTest& t) { t.Cut(t.path_, 0); }, LibraryStart::kCannotOpen},
        {"edb random bytes",
         [](DamagedLibraryTest& t) {
             std::string noise(3000, '\0');
             // The bytes come from a fixed formula, so each run writes the same 3000-byte file.
             for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
             ASSERT_TRUE(store::WriteWholeFile(t.path_, noise));
         },
         LibraryStart::kCannotOpen},
        {"edt missing", [](DamagedLibraryTest& t) { fs::remove(t.Edt()); },
         LibraryStart::kCannotOpen},
        {"edb missing", [](DamagedLibraryTest& t) { fs::remove(t.path_); },
         LibraryStart::kCannotOpen},
        {"another password",
         [](DamagedLibraryTest& t) { t.MakeLibrary("another"); },
         LibraryStart::kWrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLibrary();
        c.damage(*this);
        const LocalStart start = Start();
        EXPECT_EQ(start.outcome, c.outcome);
        if (c.outcome == LibraryStart::kCannotOpen) {
            EXPECT_NE(start.error_code, 0);
            EXPECT_NE(start.error_code, kWrongPassword);
            EXPECT_NE(store::GetDatabaseErrorText(start.error_code), "");
        }
        if (c.outcome == LibraryStart::kWrongPassword) {
            EXPECT_EQ(start.error_code, kWrongPassword);
        }
    }
}

TEST_F(DamagedLibraryTest, ContentsCutShortStopThePaperWithTheEnginesReason) {
    MakeLibrary();
    // Only the contents file is cut, to a third of its size; the open still succeeds, and the
    // damage shows only when Build reads the question contents.
    Cut(Edt(), fs::file_size(Edt()) / 3);
    ASSERT_EQ(Start().outcome, LibraryStart::kOpensWithBuiltIn);  // the open repairs the count
    const PaperBuild build = Build();
    EXPECT_EQ(build.load.status, PaperLoadStatus::kDamaged);
    EXPECT_NE(build.load.error_code, 0);
    EXPECT_FALSE(build.page.written);
    const std::string message = PaperLoadMessage(build.load, path_);
    // The message quotes the library path and the engine's error text, converted from GBK.
    EXPECT_EQ(message, "考试库【" + path_ + "】已损坏，试题内容无法读取：" +
                           store::GbkToUtf8(store::GetDatabaseErrorText(build.load.error_code)));
}

TEST_F(DamagedLibraryTest, AHealthyLibraryBuildsItsWholePaper) {
    MakeLibrary();
    ASSERT_EQ(Start().outcome, LibraryStart::kOpensWithBuiltIn);
    const PaperBuild build = Build();
    ASSERT_EQ(build.load.status, PaperLoadStatus::kLoaded) << build.load.error_code;
    EXPECT_TRUE(build.page.written);
    ASSERT_EQ(session_.Slot(kSingleChoice).question_html.size(), 3u);
    for (const std::string& html : session_.Slot(kSingleChoice).question_html) {
        // 4007 characters each: every content came through whole.
        EXPECT_EQ(html.size(), 4007u);
    }
}

TEST_F(DamagedLibraryTest, ALibraryThatMayNotBeWrittenIsSatReadOnly) {
    MakeLibrary();
    // While read_only is alive the paper is still built, and OpenLibraryForReading reports the
    // library open read-only.
    testing::ReadOnlyLibrary read_only;

    ASSERT_EQ(Start().outcome, LibraryStart::kOpensWithBuiltIn);
    const PaperBuild build = Build();
    ASSERT_EQ(build.load.status, PaperLoadStatus::kLoaded) << build.load.error_code;
    EXPECT_EQ(session_.Slot(kSingleChoice).question_html.size(), 3u);

    const LibraryOpenResult opened = OpenLibraryForReading(path_, kBuiltIn);
    EXPECT_TRUE(opened.opened);
    EXPECT_TRUE(opened.read_only);
    store::CloseAllDatabases();
}

}  // namespace
}  // namespace examdesk

namespace examdesk {
namespace {

TEST_F(DamagedLibraryTest, ALibraryHoldingFewerRecordsThanItCountsIsRefusedForTheExam) {
    MakeLibrary();
    const uintmax_t whole_size = fs::file_size(path_);
    // Ten bytes off the end leave the last of the three records incomplete.
    Cut(path_, whole_size - 10);  // the last record is no longer whole
    const uintmax_t cut_size = fs::file_size(path_);

    const LocalStart start = Start();
    EXPECT_EQ(start.outcome, LibraryStart::kFoundShort);
    EXPECT_EQ(start.error_code, store::dberr::kFileSizeWrong);
    EXPECT_EQ(LibraryErrorMessage(path_, kDamagedText, start.error_code),
              "考试库【" + path_ + "】已损坏，试题内容无法读取：数据库文件尺寸错误");
    // Looked at, not mended: the file is as it was found.
    EXPECT_EQ(fs::file_size(path_), cut_size);

    // A library that reaches the paper by another road (received from the
    // exam server) is refused there, before it is read.
    session_.library_path = path_;
    // Sets the path and password as a library received from the server would have them, without
    // Start, so Build meets the short library itself.
    session_.library_password_in_use = kBuiltIn;
    const PaperBuild build = Build();
    EXPECT_EQ(build.load.status, PaperLoadStatus::kDamaged);
    EXPECT_EQ(build.load.error_code, store::dberr::kFileSizeWrong);
    EXPECT_FALSE(build.page.written);
    // The refusal comes before any question is chosen.
    EXPECT_TRUE(session_.Slot(kSingleChoice).selected_questions.empty());
    EXPECT_EQ(fs::file_size(path_), cut_size);

    // The engine's own repair is what it was: an open for writing cuts the
    // count to the two whole records.
    const LibraryOpenResult opened = OpenLibraryForReading(path_, kBuiltIn);
    ASSERT_TRUE(opened.opened);
    EXPECT_FALSE(opened.read_only);
    // Going to a record far past the end leaves the current record at 2, the count the repair
    // left.
    store::GoToRecord(1000);
    EXPECT_EQ(store::GetRecordNumber(), 2);
    store::CloseAllDatabases();
    // After the repair the file no longer holds fewer records than it counts.
    EXPECT_FALSE(LibraryFoundShort(path_, {kBuiltIn}));
}

TEST_F(DamagedLibraryTest, AQuestionWithMoreOptionsOrBlanksThanTheSheetShowsIsRefusedByName) {
    struct Case {
        int32_t type;
        int32_t keycount;
        bool refused;
        const char* what;
    };
    // The cases sit on both sides of the sheet's limits: 26 options load and 27 are refused, 99
    // blanks load and 100 are refused, while true-false and subjective questions load whatever
    // their keycount.
    const Case cases[] = {
        {kSingleChoice, 26, false, ""},
        {kSingleChoice, 27, true, "个选项"},
        {kMultipleChoice, 100000, true, "个选项"},
        {kMultipleChoice, 2000000000, true, "个选项"},
        {kFillIn, 99, false, ""},
        {kFillIn, 100, true, "个空"},
        {kTrueFalse, 100000, false, ""},    // always two options
        {kSubjective, 2000000000, false, ""},  // always one answer box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.keycount));
        testing::LibraryQuestion q;
        q.number = "260101_123456";
        q.type = c.type;
        q.keycount = c.keycount;
        q.value = 2;
        q.content = "<p>q</p>";
        ASSERT_TRUE(testing::MakeExamLibrary(path_, kBuiltIn, {q}));
        ASSERT_EQ(Start().outcome, LibraryStart::kOpensWithBuiltIn);
        // Only the question's own type asks for one question, worth the 2 points the question
        // carries, so the paper needs exactly this question.
        for (TypeSlot& slot : session_.types) {
            slot.question_count = slot.type == c.type ? 1 : 0;
            slot.total_score = 2;
            slot.score_mode = 0;
        }
        const PaperBuild build = Build();
        if (!c.refused) {
            EXPECT_EQ(build.load.status, PaperLoadStatus::kLoaded);
            EXPECT_TRUE(build.page.written);
            continue;
        }
        ASSERT_EQ(build.load.status, PaperLoadStatus::kBeyondSheet);
        EXPECT_FALSE(build.page.written);
        // Fill-in questions are measured against the blanks the sheet shows, all other types
        // against its options.
        const int limit = c.type == kFillIn ? kMaxSheetBlanks : kMaxSheetOptions;
        EXPECT_EQ(PaperLoadMessage(build.load, path_),
                  "考试库【" + path_ + "】已损坏，试题内容无法读取：试题【260101_123456】有 " +
                      std::to_string(c.keycount) + " " + c.what + "，答题卡最多只能显示 " +
                      std::to_string(limit) + " " + c.what + "。");
    }
}

}  // namespace
}  // namespace examdesk
