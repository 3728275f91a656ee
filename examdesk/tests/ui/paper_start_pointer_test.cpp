// 开始! on a large library: the busy pointer shows from the click until the
// paper shows with its sheet, the browser stays hidden until its page has
// loaded (no empty browser on the way), and the pointer is back to normal
// when a box about the library asks for the student's attention.
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QWebEngineView>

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

// Notes how the browser of the exam window is first shown: whether its
// page had loaded and the busy pointer was still on.
class BrowserShowWatch : public QObject {
public:
    explicit BrowserShowWatch(QWebEngineView* browser) : browser_(browser) {
        connect(browser, &QWebEngineView::loadFinished, this, [this] { ++loads_; });
        browser->installEventFilter(this);
    }
    int shows = 0;
    int shows_before_a_load = 0;
    int shows_without_busy_pointer = 0;
    // Loads that ended up to now, the one ahead of the paper included.
    int loads() const { return loads_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == browser_ && event->type() == QEvent::Show) {
            ++shows;
            if (loads_at_click_ >= 0 && loads_ <= loads_at_click_) ++shows_before_a_load;
            if (!platform::BusyPointer::Showing()) ++shows_without_busy_pointer;
        }
        return false;
    }

public:
    void Click() { loads_at_click_ = loads_; }

private:
    QWebEngineView* browser_;
    int loads_ = 0;
    int loads_at_click_ = -1;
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

TEST_F(PaperStartPointerTest, BusyPointerLastsUntilTheLoadedPaperShows) {
    WatchedLibrary& library = StartWith(false);
    ASSERT_NE(program_->exam_window(), nullptr);
    auto* browser = window().findChild<QWebEngineView*>("互联网浏览器1");
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->isVisible());
    BrowserShowWatch watch(browser);
    watch.Click();
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_TRUE(session().sheet_built);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_GT(library.reads, 0);
    EXPECT_EQ(library.reads_without_busy_pointer, 0);
    EXPECT_EQ(watch.shows, 1);
    EXPECT_EQ(watch.shows_before_a_load, 0);
    EXPECT_EQ(watch.shows_without_busy_pointer, 0);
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
