// The exam-library engine against its speed targets:
// - a 4-byte field read costs the same near the end of a 50 MB protected
//   library as near its start (far / near at most 1.5);
// - appending 10,000 questions with 2 KB of content each into a new
//   protected library takes at most 1.5 times what SQLite takes to insert the
//   same rows in one transaction (both measured here, in the same run);
// - the same for 10,000 questions as an export writes them: Chinese content
//   of 300 to 3,000 bytes, a title, and an analysis of up to 800 bytes in
//   nine questions of ten (a second memo chain per record);
// - a scan of `type` and `value` over 10,000 questions.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/commands.h"
#include "store/exam_library.h"
#include "store/gbk.h"
#include "store/record_commands.h"

namespace {

using namespace store;

const std::string kPassword = "bench-password";
constexpr int kQuestions = 10000;
constexpr int64_t kLargeLibraryBytes = 50LL << 20;

// A folder for the benchmark's files, removed at exit. The name lives on the
// heap on purpose: the exit handler runs after function statics are gone.
const std::string& Folder() {
    static const std::string& folder = *new std::string([] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/store-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            CloseAllDatabases();
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return pattern;
    }());
    return folder;
}

struct Question {
    std::string number;
    std::string content;
    int32_t type;
    std::string key;
    float value;
    std::string title;
};

Question MakeQuestion(int i) {
    Question q;
    q.number = "Q" + std::to_string(100000 + i);
    q.content = "<P>" + std::string(2048 - 7, char('a' + i % 26)) + "</P>";
    q.type = 1 + i % 5;
    q.key = "ABCD";
    q.value = float(i % 4) + 0.5f;
    q.title = "title " + std::to_string(i);
    return q;
}

std::vector<TypedValue> ValuesOf(const Question& q, bool with_content) {
    return {TypedValue(q.number), with_content ? TypedValue(q.content) : TypedValue(),
            TypedValue(q.type), TypedValue(4), TypedValue(q.key), TypedValue(q.value),
            TypedValue(q.title)};
}

// A protected library of `records` questions (content left out when
// `with_content` is false), made once per name: appended plain, then
// enciphered as a whole.
std::string Library(const std::string& name, int records, bool with_content) {
    const std::string path = Folder() + "/" + name + ".edb";
    if (std::filesystem::exists(path)) return path;
    if (!CreateExamLibrary(path, "") || !OpenDatabase(path)) std::abort();
    for (int i = 0; i < records; ++i) {
        if (!AppendRecord(ValuesOf(MakeQuestion(i), with_content))) std::abort();
    }
    if (!SetDatabasePassword(kPassword)) std::abort();
    CloseAllDatabases();
    return path;
}

// Reads `type` of 64 records spread over the first or the last 1 % of a
// 50 MB library.
void BM_ReadFieldIn50MBLibrary(benchmark::State& state) {
    const int records = int(kLargeLibraryBytes / kExamLibraryRecordSize) + 1;
    const std::string path = Library("large", records, false);
    if (!OpenDatabase(path, kPassword)) std::abort();
    const bool far = state.range(0) == 1;
    const int first = far ? records - records / 100 : 0;
    std::vector<int> numbers;
    for (int k = 0; k < 64; ++k) numbers.push_back(first + 1 + k * (records / 100) / 64);
    for (auto _ : state) {
        for (int number : numbers) {
            GoToRecord(number);
            benchmark::DoNotOptimize(ReadFieldInt("type"));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(numbers.size()));
    state.SetLabel(far ? "near the end" : "near the start");
    CloseAllDatabases();
}
BENCHMARK(BM_ReadFieldIn50MBLibrary)->Arg(0)->Arg(1);

// Removes the files of the run before, outside the time: what is measured
// is writing the rows, on both sides.
void RemoveUntimed(benchmark::State& state, const std::vector<std::string>& paths) {
    state.PauseTiming();
    for (const std::string& path : paths) std::filesystem::remove(path);
    state.ResumeTiming();
}

// Argument 1: the protected library of the target; 0: the same unprotected,
// which shows what the enciphering costs.
void BM_AppendQuestions(benchmark::State& state) {
    // The rows are made before, as the yardstick's are.
    std::vector<std::vector<TypedValue>> rows;
    for (int i = 0; i < kQuestions; ++i) rows.push_back(ValuesOf(MakeQuestion(i), true));
    const std::string path = Folder() + "/append.edb";
    const std::string password = state.range(0) == 1 ? kPassword : "";
    state.SetLabel(password.empty() ? "unprotected" : "protected");
    for (auto _ : state) {
        RemoveUntimed(state, {path, Folder() + "/append.EDT"});
        if (!CreateExamLibrary(path, password) || !OpenDatabase(path, password)) std::abort();
        for (const std::vector<TypedValue>& row : rows) {
            if (!AppendRecord(row)) std::abort();
        }
        CloseAllDatabases();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuestions);
}
BENCHMARK(BM_AppendQuestions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The way the authoring program exports: an empty record, then one field
// write per field.
void BM_ExportQuestionsFieldByField(benchmark::State& state) {
    std::vector<Question> questions;
    for (int i = 0; i < kQuestions; ++i) questions.push_back(MakeQuestion(i));
    const std::string path = Folder() + "/export.edb";
    for (auto _ : state) {
        if (!CreateExamLibrary(path, kPassword) || !OpenDatabase(path, kPassword)) std::abort();
        for (const Question& q : questions) {
            if (!AppendRecord() || !WriteField("number", q.number) || !WriteField("type", q.type) ||
                !WriteField("keycount", 4) || !WriteField("key", q.key) ||
                !WriteField("title", q.title) || !WriteField("value", q.value) ||
                !WriteField("content", q.content) || !WriteField("other1", std::string())) {
                std::abort();
            }
        }
        CloseAllDatabases();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuestions);
}
BENCHMARK(BM_ExportQuestionsFieldByField)->Unit(benchmark::kMillisecond)->Iterations(3);

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The yardsticks: rows into a new SQLite file in one transaction, with
// SQLite's default (durable) settings. `bind` binds a row's values to the
// columns `insert` names.
template <typename Row, typename Bind>
void InsertIntoNewSqliteFile(benchmark::State& state, const std::string& path, const char* insert,
                             const std::vector<Row>& rows, Bind bind) {
    for (auto _ : state) {
        RemoveUntimed(state, {path});
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
        Exec(db,
             "CREATE TABLE questions (number TEXT, content BLOB, type INTEGER, keycount INTEGER,"
             " key TEXT, value REAL, title TEXT, text1 TEXT, text2 TEXT, text3 TEXT,"
             " other1 BLOB, other2 BLOB, other3 BLOB)");
        Exec(db, "BEGIN");
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, insert, -1, &statement, nullptr) != SQLITE_OK) std::abort();
        for (const Row& row : rows) {
            bind(statement, row);
            if (sqlite3_step(statement) != SQLITE_DONE) std::abort();
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        Exec(db, "COMMIT");
        sqlite3_close(db);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}

// The same rows as BM_AppendQuestions.
void BM_SqliteInsertSameRows(benchmark::State& state) {
    std::vector<Question> questions;
    for (int i = 0; i < kQuestions; ++i) questions.push_back(MakeQuestion(i));
    InsertIntoNewSqliteFile(state, Folder() + "/append.sqlite",
                            "INSERT INTO questions (number, content, type, keycount, key, value,"
                            " title) VALUES (?, ?, ?, ?, ?, ?, ?)",
                            questions, [](sqlite3_stmt* insert, const Question& q) {
                                sqlite3_bind_text(insert, 1, q.number.data(), int(q.number.size()), SQLITE_STATIC);
                                sqlite3_bind_blob(insert, 2, q.content.data(), int(q.content.size()), SQLITE_STATIC);
                                sqlite3_bind_int(insert, 3, q.type);
                                sqlite3_bind_int(insert, 4, 4);
                                sqlite3_bind_text(insert, 5, q.key.data(), int(q.key.size()), SQLITE_STATIC);
                                sqlite3_bind_double(insert, 6, q.value);
                                sqlite3_bind_text(insert, 7, q.title.data(), int(q.title.size()), SQLITE_STATIC);
                            });
}
BENCHMARK(BM_SqliteInsertSameRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// Questions as a school's export writes them ------------------------------

struct RealisticQuestion {
    std::string number;
    std::string content;
    int32_t type;
    int32_t keycount;
    std::string key;
    float value;
    std::string title;
    std::string analysis;
};

// GBK text of about `bytes` bytes, sentence by sentence.
std::string Sentences(std::mt19937& random, size_t bytes) {
    static const std::string kSentences[] = {
        gbk("下列关于细胞结构的叙述，正确的是哪一项？"),
        gbk("请根据材料回答问题，并简要说明理由。"),
        gbk("已知函数在区间上单调递增，求参数的取值范围。"),
        "The quick brown fox jumps over the lazy dog. ",
        gbk("（１）写出反应的化学方程式；（２）计算生成物的质量。"),
    };
    std::uniform_int_distribution<size_t> pick(0, std::size(kSentences) - 1);
    std::string text;
    while (text.size() < bytes) text += kSentences[pick(random)];
    return text;
}

std::vector<RealisticQuestion> RealisticQuestions() {
    static const int kTypes[] = {1, 2, 3, 5, 7};
    std::mt19937 random(2026);
    std::uniform_int_distribution<size_t> content_bytes(300, 3000);
    std::uniform_int_distribution<size_t> analysis_bytes(80, 800);
    std::vector<RealisticQuestion> questions;
    for (int i = 0; i < kQuestions; ++i) {
        RealisticQuestion q;
        q.number = "261214080000_" + std::to_string(100000 + i);
        q.type = kTypes[i % 5];
        q.keycount = q.type == 3 ? 2 : 4;
        q.key = q.type == 3 ? gbk("√") : q.type == 5 ? "a\tb" : "AC";
        q.value = float(1 + i % 4);
        q.content = "<P>" + Sentences(random, content_bytes(random)) + "</P>";
        q.title = q.content.substr(3, 40);
        if (i % 10 != 9) q.analysis = Sentences(random, analysis_bytes(random));
        questions.push_back(std::move(q));
    }
    return questions;
}

// The eleven values of an exported question's record, as the export gives
// them: number, content, type, keycount, key, value, title, three empty
// texts, analysis.
std::vector<TypedValue> ExportedValues(const RealisticQuestion& q) {
    return {TypedValue(q.number), TypedValue(q.content), TypedValue(q.type),
            TypedValue(q.keycount), TypedValue(q.key), TypedValue(q.value),
            TypedValue(q.title), TypedValue(), TypedValue(), TypedValue(),
            TypedValue(q.analysis)};
}

// Into a new protected library. Argument 0: one AppendRecord per question;
// 1: AppendRecords with all of them, as the export hands its batches over.
void BM_AppendRealisticQuestions(benchmark::State& state) {
    std::vector<std::vector<TypedValue>> rows;
    for (const RealisticQuestion& q : RealisticQuestions()) rows.push_back(ExportedValues(q));
    const std::string path = Folder() + "/realistic.edb";
    const bool batched = state.range(0) == 1;
    state.SetLabel(batched ? "in batches" : "one append per question");
    for (auto _ : state) {
        RemoveUntimed(state, {path, Folder() + "/realistic.EDT"});
        if (!CreateExamLibrary(path, kPassword) || !OpenDatabase(path, kPassword)) std::abort();
        if (batched) {
            if (AppendRecords(rows) != rows.size()) std::abort();
        } else {
            for (const std::vector<TypedValue>& row : rows) {
                if (!AppendRecord(row)) std::abort();
            }
        }
        CloseAllDatabases();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuestions);
}
BENCHMARK(BM_AppendRealisticQuestions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick for them: the same eight fields.
void BM_SqliteInsertRealisticRows(benchmark::State& state) {
    InsertIntoNewSqliteFile(state, Folder() + "/realistic.sqlite",
                            "INSERT INTO questions (number, content, type, keycount, key, value,"
                            " title, other1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                            RealisticQuestions(), [](sqlite3_stmt* insert, const RealisticQuestion& q) {
                                sqlite3_bind_text(insert, 1, q.number.data(), int(q.number.size()), SQLITE_STATIC);
                                sqlite3_bind_blob(insert, 2, q.content.data(), int(q.content.size()), SQLITE_STATIC);
                                sqlite3_bind_int(insert, 3, q.type);
                                sqlite3_bind_int(insert, 4, q.keycount);
                                sqlite3_bind_text(insert, 5, q.key.data(), int(q.key.size()), SQLITE_STATIC);
                                sqlite3_bind_double(insert, 6, q.value);
                                sqlite3_bind_text(insert, 7, q.title.data(), int(q.title.size()), SQLITE_STATIC);
                                sqlite3_bind_blob(insert, 8, q.analysis.data(), int(q.analysis.size()),
                                                  SQLITE_STATIC);
                            });
}
BENCHMARK(BM_SqliteInsertRealisticRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// How the exam client reads a library when it builds a paper.
void BM_ScanTypeAndValue(benchmark::State& state) {
    const std::string path = Library("scan", kQuestions, true);
    if (!OpenDatabase(path, kPassword)) std::abort();
    for (auto _ : state) {
        double total = 0;
        for (GoToFirstRecord(); !IsAfterLastRecord(); SkipRecords()) {
            total += ReadFieldInt("type") + ReadFieldFloat("value");
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuestions);
    CloseAllDatabases();
}
BENCHMARK(BM_ScanTypeAndValue)->Unit(benchmark::kMillisecond);

}  // namespace
