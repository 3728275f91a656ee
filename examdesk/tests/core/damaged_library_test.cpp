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

constexpr const char* kBuiltIn = "builtin";

// Public, so that the damage table's functions can reach the files.
class DamagedLibraryTest : public ::testing::Test {
public:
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

    void Cut(const std::string& file, uintmax_t size) { fs::resize_file(file, size); }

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
    Cut(Edt(), fs::file_size(Edt()) / 3);
    ASSERT_EQ(Start().outcome, LibraryStart::kOpensWithBuiltIn);  // the open repairs the count
    const PaperBuild build = Build();
    EXPECT_EQ(build.load.status, PaperLoadStatus::kDamaged);
    EXPECT_NE(build.load.error_code, 0);
    EXPECT_FALSE(build.page.written);
    const std::string message = PaperLoadMessage(build.load, path_);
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
        EXPECT_EQ(html.size(), 4007u);
    }
}

TEST_F(DamagedLibraryTest, ALibraryThatMayNotBeWrittenIsSatReadOnly) {
    MakeLibrary();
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
