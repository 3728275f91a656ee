#pragma once
// The embedded browser of both programs: the question editor of qbforge
// (edit mode, editing commands on the selection, HTML pasted at the
// selection, the body read back) and the page view of examdesk (pages
// navigated to, and copied whole for a word processor).
//
// The engine works in its own processes, so everything that asks the page
// something waits for the answer in a local event loop, bounded in time.
// User input is held back during these waits, so no handler of the window
// runs in the middle of one of them; timers and other events run. Short
// commands wait a second at most; reading, loading or clearing the whole
// content waits as long as a large page needs (content_timeout_ms), with the
// busy pointer showing.
//
// Pages are walled (what they hold comes from elsewhere): neither a page nor
// any frame or worker it starts loads an address of the network or a local
// file but its own and those allowed below (page_request_filter.h; the
// filter serves the page's own profile, where every request passes);
// its script shows no box and neither reads nor writes the clipboard or
// the selection (walled_page.h; whatever the engine writes to either is
// taken back, clipboard_wall.h); the view shows only what the program
// loads into it (a page's script, links, forms, refreshes, a dropped link
// or file and the view's own Back and Reload cannot take the main frame
// anywhere; new windows are never opened; where the engine makes a
// document of its own without asking, an "about:" address, the program's
// page comes back at once with its scripts off); and
// the program's own scripts run in a script world of their own, where the
// page's script cannot replace what they call. A document the program
// writes into the view from that world (document.open, as the page writer
// does, or ReplaceDocument) stands behind the same walls as a loaded one.
// Nothing a page runs holds back the next page the program loads (see
// Navigate). When the page's render process ends, the control starts an
// empty document again (see RenderingEnded). A page the program wrote is
// best shown through ProgramPage (program_page.h), which never waits for it.

#include <QColor>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace platform {

class PageContextMenu;
class PagePictures;
class PageRequestFilter;

class BrowserControl : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int kScriptTimeoutMs = 1000;
    static constexpr int kLoadTimeoutMs = 30000;
    static constexpr int kContentTimeoutMs = 30000;
    static constexpr int kDrawingTimeoutMs = 1000;

    // The editing command numbers that the windows send.
    enum Command {
        kCopy = 15,
        kCut = 16,
        kDelete = 17,
        kPaste = 26,
        kRedo = 29,
        kUndo = 43,
        kBrowseMode = 2126,
        kEditMode = 2127,
        kInsertImage = 2168,
    };

    explicit BrowserControl(QWidget* parent = nullptr);
    ~BrowserControl() override;

    // Shows "about:blank" (an empty page whose relative and absolute paths
    // resolve as local files, so pictures inserted by path show), a local
    // file path, or an address with a scheme; waits for the load. true when
    // the page loaded within `timeout_ms`; false at once for an empty target.
    // The page shown so far is left whatever it runs: its leave question is
    // answered "leave", and when its render process stops answering before
    // the new page has taken its place (a script that never returns, a loop
    // of boxes, an unload handler that never ends) that process is ended
    // and the new page loads in a new one, without RenderingEnded.
    bool Navigate(const QString& target, int timeout_ms = kLoadTimeoutMs);
    // The same without waiting: the page loads while the program goes on.
    void StartNavigation(const QString& target);

    // What ending the page's render process came to.
    enum class ProcessEnd {
        kEnded,
        // The page has no render process now.
        kNoProcess,
        // The page runs inside the program's own process (the engine was
        // started with --single-process): ending it would end the program,
        // so it is left running, and a warning on the error output says so.
        kInsideProgram,
    };
    // Ends the page's render process at once, without waiting. The engine
    // notices the end a moment later: then RenderProcessEnded (never
    // RenderingEnded) tells that the view holds no document until the next
    // load, which starts a new process. Never ends the program itself, its
    // parent or a process numbered 1 or below.
    ProcessEnd EndRenderProcess();
    // Ends `pid`, a render process the page had: when the page's next
    // document takes a process of its own, the engine keeps the one left
    // behind running whatever holds it. The page's present process is ended
    // as by EndRenderProcess.
    ProcessEnd EndRenderProcess(qint64 pid);

    // Shows `html`, the document of the local file `path` that the program
    // wrote, in place of the document shown now, without a navigation: the
    // page process of the present document takes it at once, with what it
    // has read and laid out before (fonts above all). The new document is
    // walled as a loaded one is (the program's guards are set again before
    // its markup comes in; its script runs in the page's own world; `path`
    // is the page's own file for the request filter), and Address() gives
    // `path`. Meant for a page the program loaded ahead for this, without
    // script of its own: what such a script set on the window (globals,
    // timers) would stay. A load under way is waited for first. Waits until
    // the page has laid the document out, at most `timeout_ms`: a document
    // whose own script holds it up stays the view's document, as a page
    // that never ends loading does. `meanwhile` runs once on the window
    // thread, while the page process works (also when nothing could be
    // sent). false when the view has no loaded document to take it: nothing
    // was sent, Navigate to `path`.
    bool ReplaceDocument(const QString& path, const QString& html, int timeout_ms = kLoadTimeoutMs,
                         const std::function<void()>& meanwhile = {});
    // The same without waiting: `laid_out` runs once the page has laid the
    // new document out with its pictures in (never when it does not, nor once the control is
    // gone). false, with nothing sent, while a load is under way or when the
    // view has no loaded document. An empty `path` leaves the address and
    // the page's own file as the loaded document had them.
    bool StartDocumentWrite(const QString& path, const QString& html, std::function<void()> laid_out);
    // The markup of `gbk_html`, a document the program wrote in GBK, to be
    // written into the view: each picture embedded in it is a file of the
    // program's temporary folder there, which the page may read (a page
    // whose markup holds its pictures is several times slower to come).
    // Copies of the page (Copy, CopyDocument) carry these pictures as data
    // addresses again, as the document does, and so do copies of the page
    // before until the next call; older pictures are removed
    // (page_pictures.h).
    QString TakePicturesOut(std::string_view gbk_html);

    // A new page in place of the present one, with storage of its own:
    // nothing a page kept (local and session storage, IndexedDB, caches,
    // cookies, the window's name) reaches the pages shown from now on. The
    // document shown goes with the old page, and so does its render process,
    // whatever it runs; the view shows nothing until the next Navigate. The
    // walls, edit mode, the files allowed and whether the page's scripts run
    // stay as they were.
    void StartWithEmptyStorage();

    // A cover in the colour of the window over the view: the page is drawn
    // under it as on the screen (its process lays it out and paints it),
    // but the user neither sees nor reaches it. Uncover lifts it once the
    // view has drawn the document shown now, so that the user never sees
    // the document before it: at once when it has, else at its next drawing
    // or `timeout_ms` later, whichever comes first. Nothing waits for it.
    void Cover();
    void Uncover(int timeout_ms = kDrawingTimeoutMs);
    bool covered() const;

    // Runs `script` in the page and waits for its value: an invalid QVariant
    // when the script fails, gives undefined, or has not answered within
    // `timeout_ms` (`finished` tells the last apart; a render process that
    // ends cuts the wait short). Runs in the page's own script world, so the
    // page's scripts can be called, and can call back.
    QVariant RunScript(const QString& script, int timeout_ms = kScriptTimeoutMs,
                       bool* finished = nullptr);
    // The same in the program's script world: the page's document, but none
    // of the page script's globals or replaced built-ins (a page that
    // replaces Document.prototype.write or Array.prototype.map changes
    // nothing here), and nothing of it the page's script can reach. Every
    // call of the program into a page belongs here.
    QVariant RunProgramScript(const QString& script, int timeout_ms = kScriptTimeoutMs,
                              bool* finished = nullptr);
    // RunProgramScript without waiting for the answer.
    void PostProgramScript(const QString& script);
    // The same, with the answer handed to `answered` whenever it comes
    // (never once the control is gone).
    void PostProgramScript(const QString& script, std::function<void(const QVariant&)> answered);

    // Local files the pages of this view may load besides their own file
    // and the program's temporary folder (page_request_filter.h): one file,
    // or every file inside a folder. A picture inserted through
    // ExecCommand("InsertImage") is allowed by the control itself.
    void AllowLocalFile(const QString& path);
    void AllowLocalFolder(const QString& folder);

    // Files the program wrote for the page shown now (its attachments) that
    // the view's menu offers to save from a link to them; replaces those
    // offered before. The menu offers only what works (page_context_menu.h).
    void OfferForSaving(const std::vector<std::string>& files);

    // document.execCommand on the selection ("Bold", "FontSize" with 1..7,
    // "ForeColor" with "#rrggbb", "Unlink", ...); the value goes into the page
    // as data, never as script. "CreateLink" and "InsertImage" without a value
    // ask for the address or the picture file through the installed Dialogs,
    // as the browser would with its own boxes; a picture is inserted with its
    // path as the source. true when the page carried the command out.
    bool ExecCommand(const QString& name, const QVariant& value = {});
    // One of Command; false for numbers it does not know.
    bool SendCommand(int command);

    void SelectAll();
    void ClearSelection();
    // Replaces the selection with `html` (at the end of the body when nothing
    // is selected) and leaves the caret behind it. Script elements in `html`
    // do not run (event handlers in it do: it is meant for stored content).
    // Not an editing step: undo does not take it back. Waits up to
    // content_timeout_ms; false when the page did not answer by then.
    bool PasteHtml(const QString& html);
    // Replaces the selection with `html` as one editing step, so that undo
    // and redo follow it (at the end of the body when nothing there is
    // selected). For markup the program made itself.
    bool InsertHtml(const QString& html);
    // An empty document in the present mode, with the caret at its start: no
    // formatting of the previous content stays for what is typed next, and
    // there is nothing to undo. Waits up to content_timeout_ms.
    bool ClearDocument();
    bool DeleteSelection();

    // Edit mode: the whole document becomes editable (designMode); it stays
    // on across navigation until it is switched off.
    void SetEditMode(bool on);
    bool IsEditMode() const { return edit_mode_; }

    // Editing on the selection and the clipboard; also as SendCommand(kUndo)
    // and so on, which answer whether they were done. Copy puts the selection
    // on the clipboard as markup (pictures and links with whole addresses)
    // and as text (the text selected in a focused text field as text only);
    // the keyboard's copy and cut and the view's menu do the same. Paste
    // takes markup, else a picture (embedded as a PNG data address), else
    // text, and works in edit mode only. Pasted markup, by these or by the
    // keyboard, and dropped markup keep only what is safe for question
    // content: text, formatting, tables, lists, pictures and links
    // (safe_markup.h).
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    // The whole page on the clipboard, as markup (without its scripts) and
    // as text, whatever holds the focus or the selection; always the
    // program's page, never one a page's script put in its place. true when
    // the clipboard holds it afterwards.
    bool CopyDocument();

    // The body's markup. These wait up to content_timeout_ms; `answered`
    // tells a page that did not answer by then (the text is then empty)
    // from an empty body.
    QString BodyOuterHtml(bool* answered = nullptr);
    QString BodyInnerHtml(bool* answered = nullptr);
    // The body's inner HTML with pictures and links in the stored form
    // ("<IMG", "<A href=", see stored_html.h): what the editor saves.
    QString StoredBodyHtml(bool* answered = nullptr);

    // The editing document: MarkEditingDocument takes the document shown
    // now as the one being edited (ClearDocument does so itself); the mark
    // lives in the control's own script world and goes with the document.
    // EditingBodyOuterHtml is BodyOuterHtml of that document only: nothing
    // (with `on_document` false) when the view shows another one.
    void MarkEditingDocument();
    std::optional<QString> EditingBodyOuterHtml(bool* answered = nullptr);

    // How long the whole-content operations wait for the page; tests make it
    // short to see what a page that does not answer gives.
    int content_timeout_ms() const { return content_timeout_ms_; }
    void set_content_timeout_ms(int ms) { content_timeout_ms_ = ms; }

    // The address of the page the program loaded ("about:blank" for the
    // empty page); never one that a page's script made up.
    QString Address() const;

    // The browser engine's major version (the Chromium version, e.g. 102).
    static int EngineMajorVersion();

signals:
    // The render process of the page ended (it crashed, was killed or ran out
    // of memory), or a page's script took away a document the program wrote
    // into the empty page: what the page held is gone. The control has started an
    // empty document in its present mode, where the next action works; the
    // owner says what was lost and shows again what it can.
    void RenderingEnded();
    // A render process that EndRenderProcess ended has gone.
    void RenderProcessEnded();
    // The cover has been lifted.
    void Uncovered();
    // The user acted on the page: a key, typed text, a drop, the view's menu
    // or a middle click (which pastes) reached it. Whether the content
    // changed, the page alone can tell.
    void UserInput();
    // A local file that the control's own picture box inserted.
    void LocalFileInserted(const QString& path);

protected:
    // Widgets the engine adds to the view: its input widget hands the
    // keyboard's copy and cut to the control; a box it makes for the page
    // (the colour chooser) is never shown and is answered with Cancel.
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The engine's request for a menu comes here; the control's own menu
    // answers it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class LoadEnd { kLoaded, kFailed, kHeldByOldPage };

    void InstallWalledPage();
    void TakeBackTheView();
    void WallThePage();
    void GuardOpenedDocuments();
    void Rebuild();
    QUrl AddressOf(const QString& target);
    void StartLoad(const QUrl& address);
    LoadEnd LoadAndWait(const QUrl& address, int timeout_ms, bool watch_old_page);
    bool EndRenderProcessAndWait();
    QVariant RunOwnScript(const QString& script);
    QVariant RunContentScript(const QString& script, bool* answered = nullptr);
    bool PageAction(const char* command, QWebEnginePage::WebAction action);
    bool CopySelection();
    bool PutOnClipboard(const QVariant& copied);
    bool PasteClipboard();
    bool ApplyEditMode();
    bool WaitForLoadUnderWay(int timeout_ms);
    void WatchDrawing();
    void NoteDrawing();
    void DrawAgain();
    // `then` once the pictures of the new document are in (`coming` were
    // not yet).
    void AfterPictures(int coming, QDeadlineTimer deadline, std::function<void()> then);
    void LiftCover();

    PageRequestFilter* filter_ = nullptr;
    // The pictures of the document the program wrote last, which its
    // markup names by their files (page_pictures.h).
    std::unique_ptr<PagePictures> pictures_;
    PageContextMenu* context_menu_ = nullptr;
    QUrl program_address_;
    // A document that a page's script put in the view, not yet replaced;
    // the program's page shown again without its scripts.
    bool foreign_document_ = false;
    QUrl shown_without_scripts_;
    bool edit_mode_ = false;
    // The render process the control ended, until the engine reports its
    // end or the page has another one.
    qint64 ended_process_ = 0;
    bool blank_ = false;
    int content_timeout_ms_ = kContentTimeoutMs;
    QString editing_mark_;
    bool loading_ = false;
    bool loaded_ = false;
    QWidget* cover_ = nullptr;
    // Pictures of its page the view has rendered; the count when the
    // present document came.
    int drawings_ = 0;
    int drawings_before_document_ = 0;
    // The page's colour under the document while DrawAgain has it drawn
    // in a shade of it.
    std::optional<QColor> base_colour_;
    // Uncover waits for the next drawing of the cover's serial.
    int cover_serial_ = 0;
    bool uncover_when_drawn_ = false;
};

// The leading number of a version text ("102.0.5005.177" gives 102) or of
// the "Chrome/" part of a user-agent text; 0 when there is none.
int MajorVersionFrom(const QString& version_or_user_agent);

}  // namespace platform
