#pragma once
// The question's page in the single-question window's browser.
//
// Every question comes in a new, empty document of its own: nothing a
// question's script started (timers, observers, listeners, globals, a loop
// that never ends) goes on while another question is shown, nothing it kept
// (storage, the window's name) is there for the next, and nothing of it
// holds the next question back (platform::ProgramPage). The window stays
// live while a page is on its way.
//
// Until the browser has really taken the question's page, a notice covers
// the view: the heading above it never stands over the page of another
// question. A page that cannot be shown leaves a notice that says so.

#include <QObject>
#include <QString>

#include <string>

class QLabel;
class QTimer;
class QWidget;

namespace platform {
class BrowserControl;
class ProgramPage;
}

namespace examdesk {

inline constexpr const char* kQuestionLoadingNotice = "本题正在载入，请稍候……";
inline constexpr const char* kQuestionCannotShow =
    "显示本题的网页出错，本题无法显示。你的答案没有丢失，可以继续答题。";
inline constexpr const char* kQuestionScriptsOff = "本题的脚本运行过久，本题已不带脚本显示。";
inline constexpr const char* kQuestionShowingAgain = "显示题目的网页意外中止，正在重新显示。你的答案没有丢失。";

class QuestionPage : public QObject {
    Q_OBJECT
public:
    // The notice is made a child of `notice_parent`, above the browser;
    // `load_limit` is the window's timer for the page's load limit.
    QuestionPage(platform::BrowserControl* browser, QWidget* notice_parent, QTimer* load_limit);

    // Shows `html` (GBK, the whole document) in a new document.
    void Show(const std::string& html);
    // The last page asked for is on show; false while the notice covers the
    // view instead.
    bool shown() const;
    bool cannot_show() const;
    QLabel* notice() const;
    platform::ProgramPage* program_page() const { return page_; }

signals:
    // The page asked for last is now on show.
    void Shown();
    // What the student should know about the page, for the status bar.
    void Told(const QString& text);

private:
    platform::ProgramPage* page_;
};

}  // namespace examdesk
