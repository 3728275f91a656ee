// From 开始! until the paper shows in the exam window, on a school's library
// of 5,000 questions, a fifth of them with an embedded picture of 20 to
// 200 KB (JPEG photographs' worth of detail, made here), with a paper of
// 20/10/10/10/5 questions (about eleven pictures, a page of 0.7 to 2.2 MB).
// The target is 150 ms. Beside it, what the paper's building takes without
// the browser.
//
// Each run is a new exam: the start window opens the library, the exam
// window loads its page ahead and reads what the paper is chosen from while
// the student would read the rules (the first run's library is too new for
// that, and is read at 开始!), and the clock runs from the click of 开始!
// until the window has shown the paper (the view is uncovered once the
// browser has drawn it, pictures and all).
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/exam_library_reader.h"
#include "core/paper_builder.h"
#include "platform/browser_control.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/script_text_literal.h"
#include "platform/word_processor.h"
#include "store/base64.h"
#include "store/built_in_password.h"
#include "store/exam_settings_file.h"
#include "store/gbk.h"
#include "store/ini_file.h"
#include "store/random_source.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "tests/core/support/library_maker.h"
#include "ui/exam_program.h"
#include "ui/exam_window.h"
#include "window_bench_main.h"

namespace examdesk {
namespace {

constexpr int kQuestions = 5000;
constexpr int kCounts[5] = {20, 10, 10, 10, 5};

// A JPEG of about `bytes` bytes: noise over colour bands, as a photograph
// or a scanned figure carries detail.
std::string Picture(std::mt19937& random, int bytes) {
    const int side = 120 + bytes / 400;
    QImage image(side, side * 3 / 4, QImage::Format_RGB32);
    std::uniform_int_distribution<int> noise(0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qRgb((x * 255 / image.width() + noise(random) / 4) & 255, (y + noise(random) / 3) & 255,
                           noise(random));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg.toStdString();
}

std::string Text(int i) {
    return store::gbk("<P>第" + std::to_string(i) +
                      "题：下列关于水的说法中，正确的是哪一项？请仔细阅读题目后作答。</P>"
                      "<P>A. 水在标准大气压下 100 ℃ 沸腾<br>B. 水是由氢和氧两种元素组成的<br>"
                      "C. The quick brown fox jumps over the lazy dog<br>D. 以上说法都不正确</P>");
}

// The program folder with the library and its settings, made once.
class SchoolFolder {
public:
    SchoolFolder() {
        folder_ = std::filesystem::temp_directory_path() / ("paper_show_bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string path = library_path();
        if (!testing::CreateAndOpenExamLibrary(path, store::BuiltInPassword())) return;
        static const int kTypes[] = {1, 2, 3, 5, 7};
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> picture_size(20 * 1024, 200 * 1024);
        bool ok = true;
        for (int i = 0; i < kQuestions && ok; ++i) {
            testing::LibraryQuestion q;
            q.number = "202401010000_" + std::to_string(100000 + i);
            q.type = kTypes[i % 5];
            q.keycount = q.type == 3 ? 2 : 4;
            q.key = q.type == 3 ? store::gbk("√") : q.type == 5 ? "a" : "A";
            q.value = 2;
            q.content = Text(i);
            if (i % 5 == 4 || i % 5 == 1) {
                if (random() % 2 == 0) {
                    q.content += "<P><IMG src=\"data:image/jpg;base64," +
                                 store::Base64Encode(Picture(random, picture_size(random))) + "\"></P>";
                }
            }
            q.analysis = store::gbk("分析：水的沸点与气压有关。");
            ok = testing::AppendExamQuestion(q);
        }
        store::CloseDatabase("maker");
        if (!ok || !store::EnsureExamSettingsFile(path)) return;
        const std::string settings = store::ExamSettingsFileName(path);
        namespace key = store::exam_settings;
        for (int t = 0; t < 5; ++t) {
            ok = ok && store::WriteIniString(settings, store::gbk(key::kCountSection), store::gbk(key::kCountKeys[t]),
                                             std::to_string(kCounts[t])) &&
                 store::WriteIniString(settings, store::gbk(key::kTotalSection), store::gbk(key::kTotalKeys[t]),
                                       std::to_string(kCounts[t] * 2)) &&
                 store::WriteIniString(settings, store::gbk(key::kModeSection), store::gbk(key::kModeKeys[t]), "0");
        }
        ready_ = ok;
    }
    ~SchoolFolder() { std::filesystem::remove_all(folder_); }

    std::string folder() const { return folder_.string(); }
    std::string library_path() const { return (folder_ / "school.edb").string(); }
    bool ready() const { return ready_; }

private:
    std::filesystem::path folder_;
    bool ready_ = false;
};

const SchoolFolder& School() {
    static SchoolFolder folder;
    return folder;
}

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_PaperShownAfterStart(benchmark::State& state) {
    const SchoolFolder& school = School();
    if (!school.ready()) {
        state.SkipWithError("the school library could not be made");
        return;
    }
    platform::SetWordProcessorCommands({"true"});
    store::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    int run = 0;
    for (auto _ : state) {
        ExamProgramOptions options;
        options.program_folder = school.folder();
        options.single_instance_name = "paper-show-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run++);
        options.end_program = [](int) {};
        options.browser_major_version = int(state.range(0));
        auto program = std::make_unique<ExamProgram>(std::move(options));
        program->OpenStartWindow();
        for (int i = 0; i < 500 && program->exam_window() == nullptr; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ExamWindow* window = program->exam_window();
        if (window == nullptr) {
            state.SkipWithError("the exam window did not open");
            return;
        }
        window->show();
        // The student reads the rules while the page ahead loads.
        Settle(1500);
        QElapsedTimer clock;
        clock.start();
        window->StartPaper();
        // The window goes on while the page comes; the paper is shown when
        // the view is uncovered.
        while (window->browser()->covered() && clock.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (window->browser()->covered()) state.SkipWithError("the paper was not shown");
        program.reset();
        Settle(200);
    }
}
BENCHMARK(BM_PaperShownAfterStart)
    ->Arg(100)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// The paper's building alone: selection, fields, content and the page file.
void BM_BuildPaperWithoutBrowser(benchmark::State& state) {
    const SchoolFolder& school = School();
    if (!school.ready()) {
        state.SkipWithError("the school library could not be made");
        return;
    }
    store::SystemRandomSource random;
    ExamLibraryReader reader;
    for (auto _ : state) {
        ExamSession session;
        for (int t = 0; t < 5; ++t) {
            session.types[t].question_count = kCounts[t];
            session.types[t].total_score = kCounts[t] * 2;
            session.types[t].score_mode = 0;
        }
        session.library_path = school.library_path();
        session.library_password_in_use = store::BuiltInPassword();
        PaperBuild build = BuildPaper(session, reader, store::BuiltInPassword(), random, 100);
        if (build.load.status != PaperLoadStatus::kLoaded || !build.page.written) {
            state.SkipWithError("the paper could not be built");
            return;
        }
        std::error_code ignored;
        state.counters["page_kb"] = double(std::filesystem::file_size(build.page.path, ignored)) / 1024;
        std::filesystem::remove(build.page.path, ignored);
    }
}
BENCHMARK(BM_BuildPaperWithoutBrowser)->Unit(benchmark::kMillisecond)->Iterations(7);

// Argument 1: in one pass (ScriptTextLiteral); 0: through a JSON document.
void BM_PaperPageAsScriptLiteral(benchmark::State& state) {
    const SchoolFolder& school = School();
    store::SystemRandomSource random;
    ExamLibraryReader reader;
    ExamSession session;
    for (int t = 0; t < 5; ++t) {
        session.types[t].question_count = kCounts[t];
        session.types[t].total_score = kCounts[t] * 2;
    }
    session.library_path = school.library_path();
    session.library_password_in_use = store::BuiltInPassword();
    const PaperBuild build = BuildPaper(session, reader, store::BuiltInPassword(), random, 100);
    if (!school.ready() || !build.page.written) {
        state.SkipWithError("the paper could not be built");
        return;
    }
    const QString html = platform::FromGbk(store::ReadWholeFile(build.page.path).value_or(""));
    const bool one_pass = state.range(0) == 1;
    for (auto _ : state) {
        QString literal;
        if (one_pass) {
            literal = platform::ScriptTextLiteral(html);
        } else {
            const QByteArray json = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
            literal = QString::fromUtf8(json.mid(1, json.size() - 2));
        }
        benchmark::DoNotOptimize(literal);
    }
    state.counters["page_kb"] = double(html.size()) / 1024;
    state.SetLabel(one_pass ? "one pass" : "JSON document");
}
BENCHMARK(BM_PaperPageAsScriptLiteral)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace examdesk

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
