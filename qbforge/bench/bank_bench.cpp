// Speed of the bank operations a teacher waits for, on a school's bank
// (100,000 questions, about 1 GB, one in twenty with a picture; see
// school_bank.h), each beside the floor it should approach, measured in the
// same run: the content search and the statistics beside the same work done
// by a plain SQLite connection that has the whole file mapped (so that a
// bank read partly by read calls shows), and beside SQLite's own byte
// search and one grouped count on the program's connection; the searches
// and the statistics also report the longest time the window would stand
// still (longest_still_ms: the longest gap between two pumps of the
// windows, see BankWorkPump); paging in a search result beside a page of
// the whole bank, the random export of 10,000 questions and the export of 200
// ticked rows each beside one pass over the table plus reading and writing
// the rows taken. Also the random export into another bank, the import of
// that library, the export of a whole bank and a page of the list over large
// banks; and duplicate removal (the exports with and without it, clearing
// the bank's duplicates) beside one pass reading every value, and
// optimising beside SQLite's plain VACUUM, each with the longest time the
// progress stood still.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "core/bank_work_pump.h"
#include "core/bank_maintenance.h"
#include "core/export_value.h"
#include "core/export_workflow.h"
#include "core/library_import.h"
#include "core/page_query.h"
#include "core/statistics.h"
#include "school_bank.h"
#include "store/built_in_password.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/gbk.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

namespace fs = std::filesystem;
using bench::BenchFolder;
using Clock = std::chrono::steady_clock;

// The school bank, opened once for all benchmarks that only read it.
QuestionBank& SchoolBank() {
    static QuestionBank bank;
    if (!bank.IsConnected()) bank.Open(bench::SchoolBank());
    return bank;
}

// A plain SQLite connection to the school bank with the whole file mapped:
// the floor that the program's own connection is measured against.
sqlite3* PlainConnection(const std::string& settings) {
    sqlite3* connection = nullptr;
    const std::string path = bench::SchoolBank();
    sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, "unix");
    sqlite3_exec(connection, settings.c_str(), nullptr, nullptr, nullptr);
    return connection;
}

sqlite3* WholeFileMapped() {
    static sqlite3* db = PlainConnection(
        "PRAGMA mmap_size = " + std::to_string(fs::file_size(bench::SchoolBank()) + (1 << 20)));
    return db;
}

// The road not taken: no map, every page read by a call into a page cache
// as large as the bank (the first of the three runs fills it).
sqlite3* WholeFileCached() {
    static sqlite3* db = PlainConnection(
        "PRAGMA mmap_size = 0; PRAGMA cache_size = -" +
        std::to_string(fs::file_size(bench::SchoolBank()) / 1024 * 2));
    return db;
}

// Runs `sql` on a plain connection with `blob` bound (when not empty); the
// rows it gave. Each run is a transaction of its own, as the program's are.
int64_t RunOnFloor(const char* sql, const std::string& blob = {}, sqlite3* db = WholeFileMapped()) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (!blob.empty()) {
        sqlite3_bind_blob64(statement, 1, blob.data(), blob.size(), SQLITE_STATIC);
    }
    int64_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_finalize(statement);
    return rows;
}

// The longest time between two signs of life.
class StillMoments {
public:
    void Start() { last_ = Clock::now(); }
    void Moved() {
        const Clock::time_point now = Clock::now();
        longest_ = std::max<std::chrono::duration<double, std::milli>>(longest_, now - last_);
        last_ = now;
    }
    double LongestMs() const { return longest_.count(); }

private:
    Clock::time_point last_ = Clock::now();
    std::chrono::duration<double, std::milli> longest_{0};
};

// Pumps nothing, but records the longest stretch between two pumps, from
// the start of the work to its end: how long the window would stand still.
class StillnessPump {
public:
    explicit StillnessPump(QuestionBank& bank) : pump_(bank, [this] { still_.Moved(); }) {}
    double LongestStillMs() {
        still_.Moved();
        return still_.LongestMs();
    }

private:
    StillMoments still_;
    BankWorkPump pump_;
};

// Three runs each; the medians are the figures to read.
void Heavy(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

void RemoveLibrary(const std::string& edb) {
    for (const char* ext : {".edb", ".EDT", "_考试设置.ini"}) {
        fs::remove(edb.substr(0, edb.size() - 4) + ext);
    }
}

// Content search ---------------------------------------------------------------

// Arg 0 the Chinese word, 1 the ASCII one, 2 the word of every picture row,
// 3 the word of the tables.
const std::string& SearchWord(int64_t which) {
    static const std::string words[] = {store::gbk(bench::kChineseWord), bench::kAsciiWord,
                                        bench::kPictureWord, bench::kTableWord};
    return words[which];
}

// SQLite's byte search for the word as typed.
void BM_ContentSearchInstrFloor(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const std::string& word = SearchWord(state.range(0));
    for (auto _ : state) {
        auto rows = bank.Prepare("select rowid from t_question where instr(content, ?) > 0",
                                 {Blob{word}});
        int64_t found = 0;
        while (rows && rows->Step()) ++found;
        state.counters["rows"] = static_cast<double>(found);
    }
}
BENCHMARK(BM_ContentSearchInstrFloor)->DenseRange(0, 3)->Apply(Heavy);

// The search's own work (the matching rows in list order) on the plain
// connection that has the whole file mapped.
void BM_ContentSearchMappedFloor(benchmark::State& state) {
    const std::string& word = SearchWord(state.range(0));
    for (auto _ : state) {
        state.counters["rows"] = static_cast<double>(RunOnFloor(
            "select rowid from t_question where instr(content, ?) > 0 order by number desc, rowid",
            word));
    }
}
BENCHMARK(BM_ContentSearchMappedFloor)->DenseRange(0, 3)->Apply(Heavy);

void BM_ContentSearchPageCacheAlternative(benchmark::State& state) {
    const std::string& word = SearchWord(state.range(0));
    for (auto _ : state) {
        state.counters["rows"] = static_cast<double>(RunOnFloor(
            "select rowid from t_question where instr(content, ?) > 0 order by number desc, rowid",
            word, WholeFileCached()));
    }
}
BENCHMARK(BM_ContentSearchPageCacheAlternative)->Arg(0)->Apply(Heavy);

// The first page of a content search (the ASCII words are found in any case,
// by the floor only as typed).
void BM_ContentSearch(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const SearchRequest search{kSearchByContent, SearchWord(state.range(0))};
    for (auto _ : state) {
        StillnessPump pump(bank);
        KeptSearch kept;
        const PageResult page = QueryPage(bank, search, "20", 0, &kept);
        if (page.rows.size() != 20) state.SkipWithError("page incomplete");
        state.counters["longest_still_ms"] = pump.LongestStillMs();
    }
}
BENCHMARK(BM_ContentSearch)->DenseRange(0, 3)->Apply(Heavy);

void BM_NextPageInSearchResult(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const SearchRequest search{kSearchByContent, SearchWord(0)};
    KeptSearch kept;
    QueryPage(bank, search, "20", 0, &kept);
    for (auto _ : state) {
        const PageResult page = QueryPage(bank, search, "20", 20, &kept);
        if (page.rows.size() != 20) state.SkipWithError("page incomplete");
    }
    if (kept.searches() != 1) state.SkipWithError("paging searched again");
}
BENCHMARK(BM_NextPageInSearchResult)->Apply(Heavy);

// The window's 下一页 in a search result: the offset from the rows of the
// whole table, then the page. Argument 1: the count kept with the search,
// as the window pages; 0: the table counted at every click, the road not
// taken.
void BM_NextPageButton(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const SearchRequest search{kSearchByContent, SearchWord(0)};
    KeptSearch kept;
    QueryPage(bank, search, "20", 0, &kept);
    kept.TableRows(bank);
    const bool keeps_count = state.range(0) == 1;
    for (auto _ : state) {
        const int64_t rows = keeps_count ? kept.TableRows(bank).value_or(0) : bank.RowCount().value_or(0);
        const std::optional<int64_t> offset = NextPageOffset(0, 20, rows);
        const PageResult page = QueryPage(bank, search, "20", offset.value_or(0), &kept);
        if (page.rows.size() != 20) state.SkipWithError("page incomplete");
    }
    if (kept.searches() != 1 || kept.counts() != 1) state.SkipWithError("paging searched or counted again");
    state.SetLabel(keeps_count ? "count kept with the search" : "table counted at every click");
}
BENCHMARK(BM_NextPageButton)->Arg(1)->Arg(0)->Apply(Heavy);

// A page of the whole bank ("*"), the floor of paging in a search result.
void BM_PageOfWholeBankFloor(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    for (auto _ : state) {
        KeptSearch kept;
        const PageResult page = QueryPage(bank, SearchRequest{}, "20", 20, &kept);
        if (page.rows.size() != 20) state.SkipWithError("page incomplete");
    }
}
BENCHMARK(BM_PageOfWholeBankFloor)->Apply(Heavy);

// Statistics ----------------------------------------------------------------

void BM_StatisticsGroupedCountFloor(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    for (auto _ : state) {
        auto counts = bank.Prepare("select type, count(*) from t_question group by type");
        while (counts && counts->Step()) {
        }
    }
}
BENCHMARK(BM_StatisticsGroupedCountFloor)->Apply(Heavy);

void BM_StatisticsMappedFloor(benchmark::State& state) {
    for (auto _ : state) {
        RunOnFloor("select type, count(*) from t_question group by type");
    }
}
BENCHMARK(BM_StatisticsMappedFloor)->Apply(Heavy);

void BM_StatisticsPageCacheAlternative(benchmark::State& state) {
    for (auto _ : state) {
        RunOnFloor("select type, count(*) from t_question group by type", {}, WholeFileCached());
    }
}
BENCHMARK(BM_StatisticsPageCacheAlternative)->Apply(Heavy);

void BM_Statistics(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    for (auto _ : state) {
        StillnessPump pump(bank);
        const std::optional<TypeCounts> counts = CountQuestionsByType(bank);
        if (!counts || counts->total != bench::SchoolQuestions()) state.SkipWithError("miscounted");
        state.counters["longest_still_ms"] = pump.LongestStillMs();
    }
}
BENCHMARK(BM_Statistics)->Apply(Heavy);

// Export and import of 10,000 random questions ---------------------------------

constexpr int kRandomPerType = 2000;

// The path of a new library called `name`, with whatever an earlier run left
// there removed.
std::string ExportTarget(const std::string& name) {
    const std::string target = (BenchFolder() / (name + ".edb")).string();
    RemoveLibrary(target);
    return target;
}

// A new library at `target`, open for writing; closed again by the caller.
void OpenNewLibrary(const std::string& target, const std::string& password) {
    store::CreateExamLibrary(target, password);
    store::CloseDatabase(target);
    store::OpenDatabase(target, password);
}

// Reads each row by its id and writes its record.
void WriteRowsById(QuestionBank& bank, const std::vector<int64_t>& rows) {
    const ExportRequest request;
    auto row = bank.Prepare("select * from t_question where rowid = ?", {int64_t{0}});
    for (int64_t rowid : rows) {
        if (row && row->Rebind({rowid}) && row->Step()) {
            WriteExportedRecord(ExportFieldValues(*row, request));
        }
    }
}

// One pass over the row ids and types, a shuffle per type, and the chosen
// rows read by id and written: the least a random export can do.
void BM_ExportRandomFloor(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const std::string password = store::BuiltInPassword();
    std::mt19937_64 bits(1);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = ExportTarget("random_floor");
        state.ResumeTiming();
        OpenNewLibrary(target, password);
        std::map<int64_t, std::vector<int64_t>> of_type;
        auto rows = bank.Prepare("select rowid, type from t_question");
        while (rows && rows->Step()) of_type[rows->Int(1)].push_back(rows->Int(0));
        for (int type : {1, 2, 3, 5, 7}) {
            std::vector<int64_t>& candidates = of_type[type];
            std::shuffle(candidates.begin(), candidates.end(), bits);
            candidates.resize(std::min<size_t>(candidates.size(), kRandomPerType));
            WriteRowsById(bank, candidates);
        }
        store::CloseDatabase(target);
    }
    ExportTarget("random_floor");
}
BENCHMARK(BM_ExportRandomFloor)->Apply(Heavy);

// Records the longest time the progress stood still while the export ran.
class StillnessProgress : public ExportProgress {
public:
    void Show() override { still_.Start(); }
    void Choosing(int64_t, int64_t) override { still_.Moved(); }
    void Restart(int64_t) override { still_.Moved(); }
    void Advance() override { still_.Moved(); }
    void Hide() override { still_.Moved(); }
    double LongestStillMs() const { return still_.LongestMs(); }

private:
    StillMoments still_;
};

ExportRequest RandomExport() {
    ExportRequest request;
    request.scope = ExportScope::kRandom;
    const std::string count = std::to_string(kRandomPerType);
    request.random_counts = {count, count, count, count, count};
    return request;
}

// One export into `target`, timed from its start to its end, with the
// longest time its progress stood still. The caller pauses the timing.
void TimedExport(benchmark::State& state, QuestionBank& bank, const ExportRequest& request,
                 const std::string& target, const std::string& password) {
    store::ScriptedDialogs dialogs;
    dialogs.QueueFile(target);
    StillnessProgress progress;
    state.ResumeTiming();
    const ExportResult result =
        StartExport(bank, dialogs, request, BenchFolder().string(), password, progress);
    if (result.outcome != ExportOutcome::kExported) state.SkipWithError("export failed");
    state.counters["longest_still_ms"] = progress.LongestStillMs();
}

void BM_ExportRandom(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const std::string password = store::BuiltInPassword();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = ExportTarget("random");
        TimedExport(state, bank, RandomExport(), target, password);
    }
    ExportTarget("random");
}
BENCHMARK(BM_ExportRandom)->Apply(Heavy);

// Ticked rows -------------------------------------------------------------------

constexpr int kTickedRows = 200;

// kTickedRows rows spread over the whole bank, as the list keeps them.
const std::vector<BankRowRef>& TickedRows() {
    static const std::vector<BankRowRef> rows = [] {
        std::vector<BankRowRef> all;
        auto rows = SchoolBank().Prepare("select rowid, number from t_question order by rowid");
        while (rows && rows->Step()) all.push_back({rows->Int(0), rows->Text(1)});
        std::vector<BankRowRef> ticked;
        for (size_t i = 0; i < all.size(); i += std::max<size_t>(1, all.size() / kTickedRows)) {
            ticked.push_back(all[i]);
        }
        ticked.resize(std::min<size_t>(ticked.size(), kTickedRows));
        return ticked;
    }();
    return rows;
}

// The ticked rows read by id and written.
void BM_ExportTickedFloor(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const std::string password = store::BuiltInPassword();
    std::vector<int64_t> ticked;
    for (const BankRowRef& row : TickedRows()) ticked.push_back(row.rowid);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = ExportTarget("ticked_floor");
        state.ResumeTiming();
        OpenNewLibrary(target, password);
        WriteRowsById(bank, ticked);
        store::CloseDatabase(target);
    }
    ExportTarget("ticked_floor");
}
BENCHMARK(BM_ExportTickedFloor)->Apply(Heavy);

void BM_ExportTicked(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    const std::string password = store::BuiltInPassword();
    ExportRequest request;
    request.scope = ExportScope::kChecked;
    request.checked_rows = TickedRows();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = ExportTarget("ticked");
        TimedExport(state, bank, request, target, password);
    }
    ExportTarget("ticked");
}
BENCHMARK(BM_ExportTicked)->Apply(Heavy);

// The random export into another bank: the rows copied one at a time.
void BM_ExportRandomIntoBank(benchmark::State& state) {
    QuestionBank& bank = SchoolBank();
    ExportRequest request = RandomExport();
    request.to_bank = true;
    const std::string target = (BenchFolder() / "random_copy.tk").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        TimedExport(state, bank, request, target, store::BuiltInPassword());
    }
    fs::remove(target);
}
BENCHMARK(BM_ExportRandomIntoBank)->Apply(Heavy);

void BM_ImportRandomExport(benchmark::State& state) {
    const std::string library = ExportTarget("to_import");
    {
        store::ScriptedDialogs dialogs;
        dialogs.QueueFile(library);
        ExportProgress progress;
        StartExport(SchoolBank(), dialogs, RandomExport(), BenchFolder().string(),
                    store::BuiltInPassword(), progress);
    }
    const std::string bank_path = (BenchFolder() / "import_target.tk").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(bank_path);
        WriteBankTemplate(bank_path);
        QuestionBank bank;
        bank.Open(bank_path);
        store::ScriptedDialogs dialogs;
        state.ResumeTiming();
        const ImportResult result =
            ImportExamLibraryFile(bank, dialogs, library, store::BuiltInPassword());
        if (result.outcome != ImportOutcome::kImported) state.SkipWithError("import failed");
    }
    fs::remove(bank_path);
    RemoveLibrary(library);
}
BENCHMARK(BM_ImportRandomExport)->Apply(Heavy);

// Duplicate removal -------------------------------------------------------------
//
// On the school bank with a copy of every 19th row added (5,263 duplicates,
// pictures among them).
// The floor of a duplicate removal is one pass of SQLite reading every value
// of every row: what a removal in one pass cannot do without. An export with
// duplicate removal is set beside the same export without it plus that
// pass.

QuestionBank& BankWithCopies() {
    static QuestionBank bank;
    if (!bank.IsConnected()) bank.Open(bench::SchoolBankWithCopies(19));
    return bank;
}

// Every value of every row read, its bytes touched; the bytes read.
int64_t ReadEveryValue(QuestionBank& bank) {
    int64_t bytes = 0;
    auto rows = bank.Prepare("select rowid, * from t_question order by rowid");
    while (rows && rows->Step()) {
        for (int i = 0; i < rows->ColumnCount(); ++i) {
            sqlite3_value* value = rows->RawValue(i);
            if (sqlite3_value_type(value) == SQLITE_BLOB || sqlite3_value_type(value) == SQLITE_TEXT) {
                const void* data = sqlite3_value_blob(value);
                const int size = sqlite3_value_bytes(value);
                if (data != nullptr && size > 0) bytes += size + static_cast<const char*>(data)[size - 1];
            }
        }
    }
    return bytes;
}

void BM_ReadEveryValueFloor(benchmark::State& state) {
    QuestionBank& bank = BankWithCopies();
    for (auto _ : state) {
        state.counters["MB"] = static_cast<double>(ReadEveryValue(bank)) / 1e6;
    }
}
BENCHMARK(BM_ReadEveryValueFloor)->Apply(Heavy);

// Arg 0: the scope (0 random, 1 search result for the Chinese word, 2 all);
// arg 1: with duplicate removal.
void BM_ExportWithCopies(benchmark::State& state) {
    QuestionBank& bank = BankWithCopies();
    ExportRequest request = RandomExport();
    const int64_t scope = state.range(0);
    if (scope == 1) {
        request.scope = ExportScope::kSearchResult;
        request.search = SearchRequest{kSearchByContent, SearchWord(0)};
    } else if (scope == 2) {
        request.scope = ExportScope::kAll;
    }
    request.remove_duplicates = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = ExportTarget("copies");
        TimedExport(state, bank, request, target, store::BuiltInPassword());
    }
    ExportTarget("copies");
}
BENCHMARK(BM_ExportWithCopies)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Apply(Heavy);

// Runs `task` on a fresh copy of the bank with copies, opened; the copy is
// made, closed and removed while the time stands.
template <typename Task>
void OnFreshCopy(benchmark::State& state, Task task) {
    const fs::path copy = BenchFolder() / "work_copy.tk";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(bench::SchoolBankWithCopies(19), copy, fs::copy_options::overwrite_existing);
        QuestionBank bank;
        bank.Open(copy.string());
        state.ResumeTiming();
        task(bank);
        state.PauseTiming();
        bank.Close();
        fs::remove(copy);
        state.ResumeTiming();
    }
}

// The least the clearing does: the pass, then the copies deleted and
// committed.
void BM_ClearDuplicatesFloor(benchmark::State& state) {
    OnFreshCopy(state, [](QuestionBank& bank) {
        ReadEveryValue(bank);
        bank.Execute("delete from t_question where rowid > ?", {int64_t{bench::SchoolQuestions()}});
        bank.Commit();
    });
}
BENCHMARK(BM_ClearDuplicatesFloor)->Apply(Heavy);

// The longest time between two moves of a bank task's bar.
class StillTaskProgress : public TaskProgress {
public:
    void Moved(int64_t, int64_t) override { still_.Moved(); }
    void Ended() override { still_.Moved(); }
    double LongestStillMs() const { return still_.LongestMs(); }

private:
    StillMoments still_;
};

void BM_ClearDuplicates(benchmark::State& state) {
    OnFreshCopy(state, [&state](QuestionBank& bank) {
        store::ScriptedDialogs dialogs;
        StillTaskProgress progress;
        if (RemoveBankDuplicates(bank, dialogs, {}, &progress) != BankTaskOutcome::kDone) {
            state.SkipWithError("clearing failed");
        }
        state.counters["longest_still_ms"] = progress.LongestStillMs();
        if (bank.RowCount() != bench::SchoolQuestions()) state.SkipWithError("rows left wrong");
    });
}
BENCHMARK(BM_ClearDuplicates)->Apply(Heavy);

// SQLite's own VACUUM of the same bank, nothing else.
void BM_VacuumFloor(benchmark::State& state) {
    OnFreshCopy(state, [&state](QuestionBank& bank) {
        if (!bank.Commit() || !bank.Execute("VACUUM")) {
            state.SkipWithError("vacuum failed");
        }
    });
}
BENCHMARK(BM_VacuumFloor)->Apply(Heavy);

void BM_Optimise(benchmark::State& state) {
    OnFreshCopy(state, [&state](QuestionBank& bank) {
        store::ScriptedDialogs dialogs;
        StillTaskProgress progress;
        if (OptimiseBank(bank, dialogs, &progress) != BankTaskOutcome::kDone) {
            state.SkipWithError("optimise failed");
        }
        state.counters["longest_still_ms"] = progress.LongestStillMs();
    });
}
BENCHMARK(BM_Optimise)->Apply(Heavy);

// Smaller banks ---------------------------------------------------------------

// A bank of `rows` questions of every type with `content_bytes` of GBK
// content each; the benchmark removes it when it is done.
std::string MakeLargeBank(int rows, size_t content_bytes) {
    const fs::path path =
        BenchFolder() / ("bank_" + std::to_string(rows) + "_" + std::to_string(content_bytes) + ".tk");
    fs::remove(path);
    WriteBankTemplate(path.string());
    QuestionBank bank;
    bank.Open(path.string());
    std::string content = store::gbk("<P>题目内容");
    while (content.size() < content_bytes) content += store::gbk("这是一道练习题的内容。abc ");
    content.resize(content_bytes, 'x');
    const int types[] = {1, 2, 3, 5, 7};
    for (int i = 0; i < rows; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "2401%08d_%06d", i, 100000 + i % 900000);
        bank.Execute(
            "INSERT INTO t_question (number, content, type, keycount, key, value, title, user, "
            "other1) VALUES (?, ?, ?, 4, 'A', 2, ?, 'guest', ?)",
            {std::string(number), Blob{content}, types[i % 5],
             store::gbk("第" + std::to_string(i) + "题"), Blob{store::gbk("分析")}});
    }
    bank.Close();
    return path.string();
}

void BM_ExportBankIntoNewLibrary(benchmark::State& state) {
    const std::string bank_path = MakeLargeBank(static_cast<int>(state.range(0)), 2048);
    QuestionBank bank;
    bank.Open(bank_path);
    const std::string password = store::BuiltInPassword();
    ExportProgress progress;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string target = (BenchFolder() / ("export_" + std::to_string(run++) + ".edb")).string();
        store::ScriptedDialogs dialogs;
        dialogs.QueueFile(target);
        state.ResumeTiming();

        const ExportResult result =
            StartExport(bank, dialogs, ExportRequest{}, BenchFolder().string(), password, progress);
        if (result.outcome != ExportOutcome::kExported) state.SkipWithError("export failed");

        state.PauseTiming();
        RemoveLibrary(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bank.Close();
    fs::remove(bank_path);
}
BENCHMARK(BM_ExportBankIntoNewLibrary)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PageQuery(benchmark::State& state) {
    const std::string bank_path =
        MakeLargeBank(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    QuestionBank bank;
    bank.Open(bank_path);
    const SearchRequest everything;  // "*": the whole bank, newest number first
    const int64_t offset = state.range(0) / 2;
    for (auto _ : state) {
        PageResult page = QueryPage(bank, everything, "20", offset);
        if (page.rows.size() != 20) state.SkipWithError("page incomplete");
        benchmark::DoNotOptimize(page);
    }
    bank.Close();
    fs::remove(bank_path);
}
BENCHMARK(BM_PageQuery)
    ->Args({100000, 200})
    ->Args({100000, 2048})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qbforge

BENCHMARK_MAIN();
