// Damage met after a bank was opened: pages spoiled in the middle of the
// file, and the file cut short by another program while it is read through
// the map. A read that fails says so; no list passes for whole, no export
// leaves a library behind, and nothing ends the program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bank_fixture.h"
#include "core/export_workflow.h"
#include "store/mapped_region_guard.h"
#include "core/page_query.h"
#include "core/statistics.h"
#include "store/database_names.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1500;
constexpr int64_t kPageSize = 1024;  // the template's

// kRows questions of about 600 bytes each: one or two rows per page.
void MakeLongBank(const std::string& path) {
    std::vector<testing::FixtureRow> rows;
    for (int i = 0; i < kRows; ++i) {
        testing::FixtureRow row;
        char number[32];
        std::snprintf(number, sizeof number, "240101%06d_%06d", i, i);
        row.number = number;
        row.title = "第" + std::to_string(i) + "题";
        row.type = 1 + (i % 2);
        row.content = std::string(600, static_cast<char>('a' + i % 26));
        rows.push_back(row);
    }
    testing::MakeBankFile(path, rows);
}

int64_t FileSize(const std::string& path) { return static_cast<int64_t>(fs::file_size(path)); }

// Another program writes over one page, leaving the header as it was.
void SpoilPage(const std::string& path, int64_t page) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string garbage(kPageSize, '\xff');
    ASSERT_EQ(::pwrite(fd, garbage.data(), garbage.size(), (page - 1) * kPageSize),
              static_cast<ssize_t>(garbage.size()));
    ::close(fd);
}

const SearchRequest kWholeBank{};  // "*"

class DamagedBank : public ::testing::Test {
protected:
    void SetUp() override { MakeLongBank(path_); }
    int64_t MiddlePage() { return FileSize(path_) / kPageSize / 2; }

    // The whole bank into the library `target`, as 开始导出 with the
    // defaults does it; the boxes shown are kept in dialogs_.
    ExportOutcome ExportAll(const std::string& target) {
        QuestionBank bank;
        if (!bank.Open(path_)) return ExportOutcome::kNoTarget;
        dialogs_.QueueFile(target);
        ExportProgress progress;
        return StartExport(bank, dialogs_, ExportRequest{}, folder_.path(), "password", progress)
            .outcome;
    }

    store::testing::ScratchFolder folder_{"damaged_bank"};
    const std::string path_ = folder_.Path("b.tk");
    store::ScriptedDialogs dialogs_;
};

TEST_F(DamagedBank, ASearchOverADamagedPageSaysTheBankIsDamaged) {
    SpoilPage(path_, MiddlePage());
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(path_));  // the cheap checks on opening see the ends only
    const PageResult page = QueryPage(bank, kWholeBank, "20", 0);
    EXPECT_EQ(page.status, PageStatus::kFailed);
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(bank.LastFault(), BankFault::kDamaged);
    EXPECT_EQ(bank.LastFaultReason(), "题库文件已经损坏。");

    EXPECT_FALSE(CountQuestionsByType(bank));
    EXPECT_EQ(bank.LastFault(), BankFault::kDamaged);
}

TEST_F(DamagedBank, APageOfAKeptSearchIsNeverShownShort) {
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(path_));
    KeptSearch kept;
    ASSERT_EQ(QueryPage(bank, kWholeBank, "20", 0, &kept).rows.size(), 20u);
    // Damage between two pages of one search result: the rows come from the
    // kept search, and some of them can no longer be read.
    SpoilPage(path_, MiddlePage());
    const PageResult all = QueryPage(bank, kWholeBank, "-1", 0, &kept);
    EXPECT_EQ(kept.searches(), 1);
    EXPECT_EQ(all.status, PageStatus::kFailed);
    EXPECT_TRUE(all.rows.empty());
    EXPECT_EQ(bank.LastFault(), BankFault::kDamaged);
}

TEST_F(DamagedBank, AnExportThatCannotReadTheBankLeavesNoLibraryAndNamesTheCause) {
    SpoilPage(path_, MiddlePage());
    const std::string target = folder_.Path("lib.edb");
    EXPECT_EQ(ExportAll(target), ExportOutcome::kFailed);
    ASSERT_FALSE(dialogs_.MessageTexts().empty());
    EXPECT_EQ(dialogs_.MessageTexts().back(), "导出失败！题库文件已经损坏。");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(store::MemoFileName(target)));
}

TEST_F(DamagedBank, AFailedExportKeepsALibraryThatWasThereBefore) {
    const std::string target = folder_.Path("lib.edb");
    ASSERT_EQ(ExportAll(target), ExportOutcome::kExported);
    SpoilPage(path_, MiddlePage());
    EXPECT_EQ(ExportAll(target), ExportOutcome::kFailed);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(store::MemoFileName(target)));
}

// Another program cuts the bank short while this one is in the middle of a
// transaction that reads it through the map: a read of a page that went
// would raise SIGBUS.
TEST_F(DamagedBank, ABankCutShortWhileMappedIsReportedAsDamaged) {
    QuestionBank bank;
    ASSERT_TRUE(bank.Open(path_));
    // The bank's transaction holds its read of the file from here on, as
    // after loading a question.
    ASSERT_EQ(bank.RowCount(), kRows);
    const uint64_t faults_before = store::MappedRegionFaults();
    ASSERT_EQ(::truncate(path_.c_str(), FileSize(path_) / 4 / kPageSize * kPageSize), 0);

    const PageResult page = QueryPage(bank, kWholeBank, "20", 0);
    EXPECT_EQ(page.status, PageStatus::kFailed);
    EXPECT_EQ(bank.LastFault(), BankFault::kDamaged);
    EXPECT_GT(store::MappedRegionFaults(), faults_before);
    // Every later read of that file says the same, zeros are never rows.
    EXPECT_FALSE(CountQuestionsByType(bank));
    EXPECT_EQ(bank.LastFault(), BankFault::kDamaged);
    bank.Close();

    QuestionBank again;
    EXPECT_FALSE(again.Open(path_));
    EXPECT_EQ(again.LastFault(), BankFault::kDamaged);
}

}  // namespace
}  // namespace qbforge
