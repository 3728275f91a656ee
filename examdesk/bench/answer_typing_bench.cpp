// Typing into a subjective answer of 1 MB in the single-question window:
// the cost of one keystroke, with the event loop run after it as the
// student's next key would find it. Beside it, the same keystroke in a bare
// answer box (what the text control itself costs) and in one that converts
// its whole text to GBK on every change (how the window once handled it).
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the exam is the demo
// library, seeded into a folder of its own.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo_library.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/word_processor.h"
#include "store/scripted_dialogs.h"
#include "ui/exam_program.h"
#include "ui/exam_window.h"
#include "ui/question_window.h"
#include "window_bench_main.h"

namespace examdesk {
namespace {

constexpr int kAnswerBytes = 1 << 20;

// About 1 MB of UTF-8: lines of Chinese and ASCII as an essay has them.
QString LargeAnswer() {
    const QString line = QString::fromUtf8("水的三态变化与温度有关 water, ice and steam. ").repeated(3) + "\n";
    QString text;
    while (text.toUtf8().size() < kAnswerBytes) text += line.repeated(64);
    return text;
}

void TypeAndSettle(QPlainTextEdit& box) {
    QTest::keyClick(&box, Qt::Key_A);
    QApplication::processEvents();
}

void PrepareBox(QPlainTextEdit& box) {
    box.resize(357, 120);
    box.show();
    box.setPlainText(LargeAnswer());
    box.moveCursor(QTextCursor::End);
    box.setFocus();
    QApplication::processEvents();
}

void BM_KeystrokeInBareBox(benchmark::State& state) {
    QPlainTextEdit box;
    PrepareBox(box);
    for (auto _ : state) TypeAndSettle(box);
}
BENCHMARK(BM_KeystrokeInBareBox)->Unit(benchmark::kMillisecond);

void BM_KeystrokeConvertingTheWholeText(benchmark::State& state) {
    QPlainTextEdit box;
    std::string gbk;
    QObject::connect(&box, &QPlainTextEdit::textChanged, [&] { gbk = platform::ToGbk(box.toPlainText()); });
    PrepareBox(box);
    for (auto _ : state) TypeAndSettle(box);
    benchmark::DoNotOptimize(gbk);
}
BENCHMARK(BM_KeystrokeConvertingTheWholeText)->Unit(benchmark::kMillisecond);

// The exam over the demo library, the single-question window open at the
// first subjective question.
class SingleWindowExam {
public:
    SingleWindowExam() : folder_(MakeFolder()), installed_(dialogs_) {
        platform::SetWordProcessorCommands({"true"});
        std::string error;
        if (!demo::SeedDemoFolder(folder_.string(), error)) return;
        ExamProgramOptions options;
        options.program_folder = folder_.string();
        options.single_instance_name = "answer-typing-bench-" + std::to_string(::getpid());
        options.end_program = [](int) {};
        options.browser_major_version = 100;
        program_ = std::make_unique<ExamProgram>(std::move(options));
        program_->OpenStartWindow();
        for (int i = 0; i < 500 && program_->exam_window() == nullptr; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        if (program_->exam_window() == nullptr) return;
        program_->exam_window()->StartPaper();
        int index = 0;
        for (const TypeSlot& slot : program_->session().types) {
            for (int i = 0; i < slot.LoopCount(); ++i) {
                ++index;
                if (slot.type == kSubjective && essay_ == 0) essay_ = index;
            }
        }
        if (essay_ == 0) return;
        program_->current_question_index = essay_;
        QuestionWindow* single = program_->OpenQuestionWindow();
        answer_ = single ? qobject_cast<QPlainTextEdit*>(single->AnswerControl(essay_ * 100 + 1))
                         : nullptr;
    }
    ~SingleWindowExam() {
        program_.reset();
        std::filesystem::remove_all(folder_);
    }

    QPlainTextEdit* answer() const { return answer_; }

private:
    static std::filesystem::path MakeFolder() {
        auto folder = std::filesystem::temp_directory_path() /
                      ("answer_typing_bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::filesystem::path folder_;
    store::ScriptedDialogs dialogs_;
    platform::ScopedDialogs installed_;
    std::unique_ptr<ExamProgram> program_;
    int essay_ = 0;
    QPlainTextEdit* answer_ = nullptr;
};

void BM_KeystrokeInTheSingleQuestionWindow(benchmark::State& state) {
    SingleWindowExam exam;
    if (exam.answer() == nullptr) {
        state.SkipWithError("the single-question window did not show a subjective answer");
        return;
    }
    PrepareBox(*exam.answer());
    for (auto _ : state) TypeAndSettle(*exam.answer());
}
BENCHMARK(BM_KeystrokeInTheSingleQuestionWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace examdesk

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
