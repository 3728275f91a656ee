// 开始! on a large library: the busy pointer shows from the click until the
// paper shows (the sheet and the countdown live meanwhile), the browser
// stays covered until it has drawn
// the paper (no empty browser on the way), the paper shown is the page
// written for it, and the pointer is back to normal when a box about the
// library asks for the student's attention.
#include <QApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QUrl>

#include "core/exam_library_reader.h"
#include "platform/browser_control.h"
#include "platform/busy_pointer.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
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

// Notes how the paper first comes into the student's sight: the browser is
// on the window from the start, under a cover, and the cover goes when the
// paper has been drawn.
class UncoverWatch : public QObject {
public:
    explicit UncoverWatch(platform::BrowserControl* browser)
        : browser_(browser), cover_(browser->findChild<QWidget*>("view_cover")) {
        if (cover_ != nullptr) cover_->installEventFilter(this);
    }
    bool found() const { return cover_ != nullptr; }

    int uncovers = 0;
    int uncovers_without_busy_pointer = 0;
    QString address_when_uncovered;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == cover_ && event->type() == QEvent::Hide) {
            ++uncovers;
            address_when_uncovered = browser_->Address();
            if (!platform::BusyPointer::Showing()) ++uncovers_without_busy_pointer;
        }
        return false;
    }

private:
    platform::BrowserControl* browser_;
    QWidget* cover_;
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

TEST_F(PaperStartPointerTest, BusyPointerLastsUntilThePaperIsUncovered) {
    WatchedLibrary& library = StartWith(false);
    ASSERT_NE(program_->exam_window(), nullptr);
    platform::BrowserControl* browser = window().browser();
    UncoverWatch watch(browser);
    ASSERT_TRUE(watch.found());
    EXPECT_TRUE(browser->covered());
    const QString page_ahead = browser->Address();
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_TRUE(session().sheet_built);
    EXPECT_TRUE(browser->isVisible());
    // The window does not wait for the paper: it comes under its cover.
    ASSERT_TRUE(testing::WaitUntil([&] { return !browser->covered(); }, 60000));
    EXPECT_GT(library.reads, 0);
    EXPECT_EQ(library.reads_without_busy_pointer, 0);
    EXPECT_EQ(watch.uncovers, 1);
    EXPECT_EQ(watch.address_when_uncovered, browser->Address()) << "the paper was in the view";
    EXPECT_NE(watch.address_when_uncovered, page_ahead);
    EXPECT_EQ(watch.uncovers_without_busy_pointer, 0);
    EXPECT_FALSE(platform::BusyPointer::Showing());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The paper takes the place of the page loaded ahead of it: the view holds
// exactly the document of the page file it names (which 网页 opens and the
// tests read), one question head per question of the paper, and nothing of
// the page before. Only its pictures come as files of the same bytes,
// where the page file holds them embedded.
TEST_F(PaperStartPointerTest, TheViewHoldsThePaperPageAndNothingOfThePageBefore) {
    StartWith(false);
    ASSERT_NE(program_->exam_window(), nullptr);
    platform::BrowserControl* browser = window().browser();
    ASSERT_TRUE(testing::WaitUntil([&] { return !browser->RunProgramScript("document.body.innerHTML").toString().isEmpty(); }));
    const QString before = browser->RunProgramScript("document.documentElement.outerHTML").toString();

    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_TRUE(session().sheet_built);
    ASSERT_TRUE(PageShown());
    const std::optional<std::string> file = store::ReadWholeFile(QUrl(browser->Address()).toLocalFile().toStdString());
    ASSERT_TRUE(file.has_value()) << browser->Address().toStdString();
    const QString same_as_file = QString(
        "(function (file) {"
        "  var parsed = new DOMParser().parseFromString(file, 'text/html');"
        "  var shown = document.documentElement.cloneNode(true);"
        "  var embedded = Array.prototype.map.call(parsed.images, function (img) { return img.src; });"
        "  if (embedded.length === 0 || embedded.length !== document.images.length) return 'pictures';"
        "  for (var i = 0; i < embedded.length; ++i) {"
        "    var img = document.images[i];"
        "    if (!/^data:image\\//.test(embedded[i]) || !/^file:/.test(img.src) || !img.naturalWidth) return 'picture ' + i;"
        "    parsed.images[i].removeAttribute('src');"
        "    shown.querySelectorAll('img')[i].removeAttribute('src');"
        "  }"
        "  return parsed.documentElement.outerHTML === shown.outerHTML;"
        "})(%1)").arg(QString::fromUtf8(QJsonDocument(QJsonArray{platform::FromGbk(*file)}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    EXPECT_EQ(browser->RunProgramScript(same_as_file), true);
    EXPECT_EQ(browser->RunProgramScript("document.querySelectorAll('hr').length"), session().QuestionTotal());
    const QString text = browser->RunProgramScript("document.body.innerText").toString();
    for (int n = 1; n <= session().QuestionTotal(); ++n) {
        EXPECT_TRUE(text.contains(QString::fromUtf8("第 %1 题（").arg(n))) << n;
    }
    EXPECT_TRUE(text.contains(QString::fromUtf8("中国的首都是哪座城市")));
    EXPECT_FALSE(browser->RunProgramScript("document.documentElement.outerHTML").toString().contains(before));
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
