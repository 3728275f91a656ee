// Building one paper from a large protected exam library: the selection of
// 20/10/10/-1/5 questions with the settings template's totals and modes,
// their fields, their content and the page file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/exam_library_reader.h"
#include "core/paper_builder.h"
#include "store/random_source.h"
#include "tests/core/support/library_maker.h"

namespace examdesk {
namespace {

constexpr int kLibrarySize = 10000;
constexpr const char* kPassword = "bench-password";

// The library is made once per run in a fresh folder and removed at exit.
class BenchLibrary {
public:
    BenchLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "paper-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        path_ = folder_ + "/bench.edb";
        std::vector<testing::LibraryQuestion> questions;
        const int types[] = {1, 2, 3, 5, 7};
        for (int i = 0; i < kLibrarySize; ++i) {
            testing::LibraryQuestion q;
            q.number = "202401010000_" + std::to_string(100000 + i);
            q.type = types[i % 5];
            q.keycount = q.type == 3 ? 2 : 4;
            q.key = q.type == 5 ? "a\tb\tc" : "AB";
            // Fill-in questions of 4/3 points: fifteen reach the total of 20,
            // so the paper holds 20 + 10 + 10 + 15 + 5 = 60 questions.
            q.value = q.type == 5 ? 4.0f / 3.0f : static_cast<float>(1 + i % 4);
            q.content = "<P>Question " + std::to_string(i) + std::string(400, 'x') + "</P>";
            q.analysis = "analysis";
            questions.push_back(q);
        }
        ready_ = !folder_.empty() && testing::MakeExamLibrary(path_, kPassword, questions);
    }
    ~BenchLibrary() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& folder() const { return folder_; }
    const std::string& path() const { return path_; }
    bool ready() const { return ready_; }

private:
    std::string folder_;
    std::string path_;
    bool ready_ = false;
};

void BuildSixtyQuestionPaper(benchmark::State& state) {
    static BenchLibrary library;
    if (!library.ready()) {
        state.SkipWithError("the bench library could not be made");
        return;
    }
    setenv("TMPDIR", library.folder().c_str(), 1);  // page files go with the library
    store::SystemRandomSource random;
    ExamLibraryReader reader;
    int questions = 0;
    for (auto _ : state) {
        ExamSession session;  // the template's settings
        session.Slot(kSubjective).question_count = 5;
        session.library_path = library.path();
        session.library_password_in_use = kPassword;
        PaperBuild build = BuildPaper(session, reader, kPassword, random, 100);
        if (build.load.status != PaperLoadStatus::kLoaded || !build.page.written) {
            state.SkipWithError("the paper could not be built");
            return;
        }
        questions = session.QuestionTotal();
        benchmark::DoNotOptimize(build);
    }
    state.counters["questions"] = questions;
}
BENCHMARK(BuildSixtyQuestionPaper)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace examdesk

BENCHMARK_MAIN();
