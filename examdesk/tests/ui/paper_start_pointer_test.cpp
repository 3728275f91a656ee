// 开始! on a large library: the paper is drawn under the busy pointer, and
// the pointer is back to normal before the paper shows or a box about the
// library asks for the student's attention.
#include <QApplication>
#include <QPushButton>

#include "core/exam_library_reader.h"
#include "platform/busy_pointer.h"
#include "platform/installed_dialogs.h"
#include "store/scripted_dialogs.h"
#include "tests/ui/support/demo_exam.h"

namespace examdesk {
namespace {

// The library on disk, noting whether the busy pointer showed while the paper
// was drawn from it.
class WatchedLibrary : public QuestionLibrary {
public:
    bool Open(const std::string& path, const std::string& password) override {
        Note();
        return !fail_open_ && real_.Open(path, password);
    }
    void Close() override { real_.Close(); }
    int32_t error_code() const override { return fail_open_ ? -1 : real_.error_code(); }
    void ReadCandidates(CandidateLists& lists) override {
        Note();
        real_.ReadCandidates(lists);
    }
    QuestionFields ReadQuestionFields(int32_t record_number) override {
        Note();
        return real_.ReadQuestionFields(record_number);
    }
    std::string ReadContent(int32_t record_number) override {
        Note();
        return real_.ReadContent(record_number);
    }

    // From 开始! on: the start window has read the library already.
    void Watch(bool fail_open) {
        fail_open_ = fail_open;
        reads = 0;
        reads_without_busy_pointer = 0;
    }

    int reads = 0;
    int reads_without_busy_pointer = 0;

private:
    void Note() {
        ++reads;
        if (!platform::BusyPointer::Showing() || QApplication::overrideCursor() == nullptr ||
            QApplication::overrideCursor()->shape() != Qt::WaitCursor) {
            ++reads_without_busy_pointer;
        }
    }

    bool fail_open_ = false;
    ExamLibraryReader real_;
};

// Notes whether the busy pointer is still on when a box shows.
class PointerNotingDialogs : public store::ScriptedDialogs {
public:
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        if (platform::BusyPointer::Showing()) ++boxes_under_busy_pointer;
        return ScriptedDialogs::Message(text, caption, style, timeout_ms);
    }
    int boxes_under_busy_pointer = 0;
};

class PaperStartPointerTest : public testing::DemoExam {
protected:
    WatchedLibrary& StartWith(bool fail_open) {
        SeedDemo();
        auto library = std::make_unique<WatchedLibrary>();
        WatchedLibrary& watched = *library;
        ExamProgramOptions options;
        options.library = std::move(library);
        MakeProgram(std::move(options)).OpenStartWindow();
        EXPECT_TRUE(testing::WaitUntil([&] { return program_->exam_window() != nullptr; }));
        watched.Watch(fail_open);
        return watched;
    }
};

TEST_F(PaperStartPointerTest, PaperIsDrawnUnderTheBusyPointerThatEndsBeforeItShows) {
    WatchedLibrary& library = StartWith(false);
    ASSERT_NE(program_->exam_window(), nullptr);
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_TRUE(session().sheet_built);
    EXPECT_GT(library.reads, 0);
    EXPECT_EQ(library.reads_without_busy_pointer, 0);
    EXPECT_FALSE(platform::BusyPointer::Showing());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PaperStartPointerTest, BoxAboutAnUnreadableLibraryShowsWithTheNormalPointer) {
    WatchedLibrary& library = StartWith(true);
    ASSERT_NE(program_->exam_window(), nullptr);
    PointerNotingDialogs noting;
    platform::ScopedDialogs installed(noting);
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_FALSE(noting.shown().empty());
    EXPECT_EQ(noting.shown().front().caption, "考试库错误！");
    EXPECT_EQ(noting.boxes_under_busy_pointer, 0);
    EXPECT_GT(library.reads, 0);
    EXPECT_EQ(library.reads_without_busy_pointer, 0);
}

}  // namespace
}  // namespace examdesk
