// Speed of the two bank operations a teacher waits for: exporting a large
// bank into a new exam library, and one page of the question list over a
// large bank.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/bank_template.h"
#include "core/export_workflow.h"
#include "core/page_query.h"
#include "core/question_bank.h"
#include "store/built_in_password.h"
#include "store/gbk.h"
#include "store/scripted_dialogs.h"

namespace qbforge {
namespace {

namespace fs = std::filesystem;

fs::path BenchFolder() {
    const char* base = std::getenv("EXAM_TEST_TMP");
    fs::path root = base != nullptr ? base : fs::temp_directory_path();
    fs::path folder = root / "bank_bench";
    fs::create_directories(folder);
    return folder;
}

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
        for (const char* ext : {".edb", ".EDT", "_考试设置.ini"}) {
            fs::remove(target.substr(0, target.size() - 4) + ext);
        }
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
