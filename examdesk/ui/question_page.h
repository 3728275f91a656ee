#pragma once
// The question's page in the single-question window's browser.
//
// Every question is written into a document of its own: nothing a
// question's script started (timers, observers, listeners, globals) goes on
// running while another question is shown. The page writer writes it, as
// ever, from the program's own script world.
//
// Until the browser has really taken the question's page (a busy renderer
// may take minutes), a notice covers the view: the heading above it never
// stands over the page of another question.

#include <QObject>

#include <string>

class QLabel;
class QWidget;

namespace platform {
class BrowserControl;
}

namespace examdesk {

class QuestionPage : public QObject {
    Q_OBJECT
public:
    // The notice is made a child of `notice_parent`, above the browser.
    QuestionPage(platform::BrowserControl* browser, QWidget* notice_parent);

    // Shows `html` (GBK, the whole document) in a new document.
    void Show(const std::string& html);
    // The last page asked for is on show; false while the notice covers the
    // view instead.
    bool shown() const { return shown_; }
    QLabel* notice() const { return notice_; }
    // The notice covers the browser wherever the window laid it out.
    void FitNotice();

signals:
    // The page asked for last is now on show.
    void Shown();

private:
    void OnLoadFinished(bool ok);
    void Write();
    void OnConfirmed(int serial, bool confirmed);
    void SetNoticeVisible(bool visible);

    platform::BrowserControl* browser_;
    QLabel* notice_ = nullptr;
    std::string html_;
    // Counts the pages asked for; a page's document carries its number in
    // the program's script world, out of the page's reach.
    int serial_ = 0;
    bool shown_ = false;
    // The new document was asked for but has not come yet.
    bool awaiting_document_ = false;
};

}  // namespace examdesk
