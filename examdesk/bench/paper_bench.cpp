// The exam client at a school's scale: building one paper from a large
// protected exam library of 5,000 or 10,000 questions (the selection of
// 20/10/10/-1/5 questions with the settings template's totals and modes,
// their fields, their content and the page file), and the wrong-question export after a paper with 100 wrong
// answers from a library of 5,000 questions, a fifth of them with embedded
// pictures of 20-200 KB. Every library is made by the benchmark itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/exam_library_reader.h"
#include "core/paper_builder.h"
#include "core/wrong_questions.h"
#include "store/base64.h"
#include "store/commands.h"
#include "store/exam_library.h"
#include "store/random_source.h"
#include "store/record_commands.h"
#include "store/scripted_dialogs.h"
#include "tests/core/support/library_maker.h"
#include "store/scratch_folder.h"

namespace examdesk {
namespace {

constexpr const char* kPassword = "bench-password";
constexpr const char* kBuiltIn = "bench-built-in";

std::string Number(int i) { return "202401010000_" + std::to_string(100000 + i); }

// Question i of a bench library: the five types in turn, 400-odd bytes of
// content.
testing::LibraryQuestion BenchQuestion(int i) {
    static const int kTypes[] = {1, 2, 3, 5, 7};
    testing::LibraryQuestion q;
    q.number = Number(i);
    q.type = kTypes[i % 5];
    q.keycount = q.type == 3 ? 2 : 4;
    q.key = q.type == 5 ? "a\tb\tc" : "AB";
    // Fill-in questions of 4/3 points: fifteen reach the total of 20, so the
    // template's paper holds 20 + 10 + 10 + 15 + 5 = 60 questions.
    q.value = q.type == 5 ? 4.0f / 3.0f : static_cast<float>(1 + i % 4);
    q.content = "<P>Question " + std::to_string(i) + std::string(400, 'x') + "</P>";
    q.analysis = "analysis";
    return q;
}

// A library of the paper benchmark: `size` questions.
class PaperLibrary {
public:
    explicit PaperLibrary(int size) {
        std::vector<testing::LibraryQuestion> questions;
        for (int i = 0; i < size; ++i) questions.push_back(BenchQuestion(i));
        ready_ = !folder_.path().empty() && testing::MakeExamLibrary(path(), kPassword, questions);
    }
    const std::string& folder() const { return folder_.path(); }
    std::string path() const { return folder_ / "bench.edb"; }
    bool ready() const { return ready_; }

private:
    store::testing::ScratchFolder folder_;
    bool ready_ = false;
};

// Each size is made once, the first time a benchmark asks for it.
const PaperLibrary& PaperLibraryOf(int size) {
    static std::map<int, std::unique_ptr<PaperLibrary>> libraries;
    std::unique_ptr<PaperLibrary>& library = libraries[size];
    if (!library) library = std::make_unique<PaperLibrary>(size);
    return *library;
}

// A school's library: 5,000 questions, every fifth with an embedded picture
// of 20 to 200 KB (random bytes, so that nothing compresses or repeats).
class SchoolLibrary {
public:
    static constexpr int kSize = 5000;

    SchoolLibrary() {
        if (folder_.path().empty() || !testing::CreateAndOpenExamLibrary(path(), kPassword)) return;
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> picture_size(20 * 1024, 200 * 1024);
        std::uniform_int_distribution<int> byte(0, 255);
        bool ok = true;
        for (int i = 0; i < kSize && ok; ++i) {
            testing::LibraryQuestion q = BenchQuestion(i);
            if (i % 5 == 4) {
                std::string picture(size_t(picture_size(random)), '\0');
                for (char& c : picture) c = static_cast<char>(byte(random));
                q.content += "<P><IMG src=\"data:image/jpeg;base64," + store::Base64Encode(picture) + "\"></P>";
            }
            ok = testing::AppendExamQuestion(q);
        }
        store::CloseDatabase("maker");
        ready_ = ok;
    }
    const std::string& folder() const { return folder_.path(); }
    std::string path() const { return folder_ / "school.edb"; }
    bool ready() const { return ready_; }

private:
    store::testing::ScratchFolder folder_;
    bool ready_ = false;
};

// Argument: the questions in the library.
void BuildSixtyQuestionPaper(benchmark::State& state) {
    const PaperLibrary& library = PaperLibraryOf(int(state.range(0)));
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
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

constexpr int kWrongAnswers = 100;

const SchoolLibrary& School() {
    static SchoolLibrary library;
    return library;
}

// A paper of 100 questions, 20 per type, drawn from the school library in
// random order, every one answered wrongly; a fifth of them carry pictures.
ExamSession PaperWithWrongAnswers() {
    std::vector<int> picks(SchoolLibrary::kSize);
    for (int i = 0; i < SchoolLibrary::kSize; ++i) picks[size_t(i)] = i;
    std::shuffle(picks.begin(), picks.end(), std::mt19937(7));
    ExamSession session;
    for (auto& slot : session.types) slot.selected_questions.clear();
    const int types[] = {1, 2, 3, 5, 7};
    for (int k = 0; k < kWrongAnswers; ++k) {
        PaperQuestion q;
        q.number = Number(picks[size_t(k)]);
        q.value = 2;
        q.obtained = 0;
        session.Slot(types[k % 5]).selected_questions.push_back(q);
    }
    for (auto& slot : session.types) slot.question_count = int32_t(slot.selected_questions.size());
    session.library_path = School().path();
    session.library_password_in_use = kPassword;
    return session;
}

std::vector<std::string> WrongNumbers(const ExamSession& session) {
    std::vector<std::string> numbers;
    for (const auto& slot : session.types) {
        for (const auto& q : slot.selected_questions) numbers.push_back(q.number);
    }
    return numbers;
}

// Each round starts from no wrong-question library, as after a first exam.
void RemoveTarget(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().rfind("做错的题", 0) == 0) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

int32_t TargetRecords(const std::string& target) {
    if (!store::OpenDatabase(target, kBuiltIn)) return -1;
    store::GoToRecord(INT32_MAX);  // the last record
    const int32_t count = store::GetRecordNumber();
    store::CloseAllDatabases();
    return count;
}

// The export as the student runs it: one pass over the library.
void ExportHundredWrongQuestions(benchmark::State& state) {
    if (!School().ready()) {
        state.SkipWithError("the school library could not be made");
        return;
    }
    const ExamSession session = PaperWithWrongAnswers();
    const std::string target = School().folder() + "/" + kWrongQuestionLibraryName;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTarget(School().folder());
        store::ScriptedDialogs dialogs;
        state.ResumeTiming();
        if (ExportWrongQuestions(session, dialogs, School().folder(), kBuiltIn) != kExportDone) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["records"] = TargetRecords(target);
}
BENCHMARK(ExportHundredWrongQuestions)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The two references, each into a new library as the export makes it: one
// pass over the library per wrong question (how the export copied before),
// and the floor, one pass that copies the same records in library order.
template <typename Copy>
void CopyIntoNewTarget(benchmark::State& state, Copy copy) {
    if (!School().ready()) {
        state.SkipWithError("the school library could not be made");
        return;
    }
    const std::vector<std::string> numbers = WrongNumbers(PaperWithWrongAnswers());
    const std::string target = School().folder() + "/" + kWrongQuestionLibraryName;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTarget(School().folder());
        state.ResumeTiming();
        store::OpenDatabaseOptions source;
        source.alias = "source";
        source.password = kPassword;
        const bool copied = store::CreateExamLibrary(target, kBuiltIn) &&
                            store::OpenDatabase(School().path(), source) &&
                            store::OpenDatabase(target, kBuiltIn) && copy(numbers);
        store::CloseAllDatabases();
        if (!copied) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    state.counters["records"] = TargetRecords(target);
}

void ReferenceOnePassPerWrongQuestion(benchmark::State& state) {
    CopyIntoNewTarget(state, [](const std::vector<std::string>& numbers) {
        for (const std::string& number : numbers) {
            if (!store::AppendRecordsFrom("source", MatchQuestionNumber(number))) return false;
        }
        return true;
    });
}
BENCHMARK(ReferenceOnePassPerWrongQuestion)->Unit(benchmark::kMillisecond)->Repetitions(3);

void FloorOnePassInLibraryOrder(benchmark::State& state) {
    CopyIntoNewTarget(state, [](const std::vector<std::string>& numbers) {
        const std::unordered_set<std::string> wanted(numbers.begin(), numbers.end());
        return store::AppendRecordsFrom("source", [&wanted] {
            return wanted.count(store::ReadFieldText(store::exam_field::kNumber)) > 0;
        });
    });
}
BENCHMARK(FloorOnePassInLibraryOrder)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
}  // namespace examdesk

BENCHMARK_MAIN();
