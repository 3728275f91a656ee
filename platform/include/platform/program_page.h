#pragma once
// A page the program wrote (the paper, the marked answers, one question),
// shown in a browser control so that nothing the page does holds the window
// up. Both exam windows show their pages this way.
//
// Nothing here waits: Show returns at once, the window's sheet, buttons and
// timers stay live, and the page comes when the engine has it.
//
// - Each page is written into a new, empty document, so nothing the page
//   before left running (timers, listeners, a script that never returns)
//   reaches it. A page loaded ahead (LoadAhead) takes the first page in
//   its place, with its fonts already laid out.
// - The page before is left however it runs: when its render process does
//   not answer a trivial question within a round (kAnswerRoundMs), that
//   process is ended, and the page comes in a new one (a process that the
//   next document has already left behind is ended all the same).
// - A page that has not come within the load limit (its inline script
//   never ends, its layout never ends) is ended and shown again with its
//   scripts off (ScriptsTurnedOff); when it has not come then either, the
//   view says that it cannot be shown (CannotShow).
// - A page whose render process ends (a crash, a page out of memory, a
//   kill from outside) is shown again once (ShowingAgain); when it ends
//   again, the view says that it cannot be shown.
//
// Nothing here shows a box: what the student should know stands over the
// view (the notice) or goes to the owner's status bar through the signals.
// Window thread only.

#include <QObject>
#include <QString>
#include <QTimer>

#include <string_view>

class QLabel;
class QTimer;
class QWidget;

namespace platform {

class BrowserControl;

class ProgramPage : public QObject {
    Q_OBJECT
public:
    // A few seconds: a page of the program's own, pictures and all, lays
    // out well within it on a school's machine.
    static constexpr int kLoadLimitMs = 4000;
    static constexpr int kAnswerRoundMs = 400;

    struct Texts {
        // Over the view while a page is on its way; empty: the view keeps
        // what it shows until the page comes.
        QString loading;
        // Over the view when a page cannot be shown.
        QString cannot_show;
    };

    // The notice is made a child of `notice_parent` (the browser's parent)
    // and follows the browser wherever the window lays it out. `load_limit`
    // is the owner's timer for the load limit (a window timer that tests
    // fire by hand); the page sets its interval and starts and stops it.
    ProgramPage(BrowserControl* browser, QWidget* notice_parent, QTimer* load_limit, Texts texts);
    ~ProgramPage() override;

    // Loads the local file `path` ahead of the first page: a page of the
    // pages' frame, without scripts.
    void LoadAhead(const QString& path);
    // Shows `gbk_html`, the whole document (GBK) the program wrote to the
    // local file `path` (the view's address from then on), or, with an
    // empty `path`, written for the view alone; its pictures come as files
    // (BrowserControl::TakePicturesOut). Replaces any page on its way.
    void Show(const QString& path, std::string_view gbk_html);
    // Each page shown after the first starts in a page of the engine of its
    // own, with nothing the page before kept (storage, the window's name).
    void SetEmptyStoragePerPage(bool on) { empty_storage_per_page_ = on; }

    // The page asked for last is on show.
    bool shown() const { return stage_ == Stage::kShown; }
    // The page asked for last is in the view, which has not laid it out
    // yet (its inline script may be running).
    bool writing() const { return stage_ == Stage::kWriting; }
    // The page asked for last cannot be shown; the view says so.
    bool cannot_show() const { return stage_ == Stage::kGivenUp; }
    // The page asked for last runs without its scripts.
    bool scripts_off() const { return scripts_off_; }
    QLabel* notice() const { return notice_; }

signals:
    void Shown();
    void ScriptsTurnedOff();
    void ShowingAgain();
    void CannotShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Stage { kIdle, kLeaving, kEnding, kWriting, kShown, kGivenUp };

    void Leave();
    void Write();
    void EndHungPage();
    void GiveUp(bool end_process);
    void OnLoadFinished(bool ok);
    void OnWritten(int serial);
    void OnLeftPageSilent();
    void OnProcessEnded();
    void OnRenderingEnded();
    void OnLoadLimit();
    void SetScripts(bool on);
    void SetNotice(const QString& text);
    void PlaceNotice();

    BrowserControl* browser_;
    QTimer* load_limit_;
    Texts texts_;
    QLabel* notice_ = nullptr;
    QString notice_text_;
    Stage stage_ = Stage::kIdle;
    QString path_;
    QString html_;
    // Counts the pages asked for: a late answer about an earlier one is
    // not taken for the page asked for now.
    int serial_ = 0;
    // The view holds an empty document (or the page loaded ahead) that the
    // next page may be written into.
    bool fresh_ = false;
    // The page loaded ahead is still on its way.
    bool loading_ahead_ = false;
    // The render process of the page being left, and whether it has
    // answered the question asked as it was left.
    qint64 left_process_ = 0;
    bool left_answered_ = true;
    int left_serial_ = 0;
    QTimer left_round_;
    bool scripts_off_ = false;
    bool scripts_turned_off_ = false;
    bool crashed_ = false;
    bool empty_storage_per_page_ = false;
};

}  // namespace platform
