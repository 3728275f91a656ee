#pragma once
// The page of the browser control, as the engine sees it: what a page's
// script asks of the program around it is answered here, never by a box.
//
// - alert, confirm, prompt and print show nothing and return at once, as if
//   answered: alert and print with nothing, confirm with false, prompt with
//   null. The engine's own question before leaving a page (a beforeunload
//   handler) is answered "leave": only the program takes its views anywhere,
//   and nothing a page does holds that back.
// - A file chooser chooses nothing; every permission (notifications,
//   location, camera, microphone, screen, pointer lock, full screen, file
//   system access, protocol handlers) is refused; the engine's other boxes
//   for a page (the colour chooser) are refused by the control.
// - The page's script neither reads nor writes the clipboard: a copy or cut
//   it starts (execCommand after a click, with or without a copy listener,
//   in any frame, after opening a document again) leaves the clipboard as
//   it was. The guard lives in the program's script world and comes back
//   with every document; behind it stands the clipboard wall
//   (clipboard_wall.h). The engine's own Copy and Cut (the view's menu) are
//   the program's: they go to `clipboard_actions`.
//
// The answers above are given in every frame of the page; the boxes of the
// main world are answered inside the page already, so that a loop of boxes
// costs the program's window thread nothing.

#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

namespace platform {

class WalledPage : public QWebEnginePage {
public:
    WalledPage(QWebEngineProfile* profile, QObject* parent);

    // What the view's Copy and Cut do (the action is QWebEnginePage::Copy or
    // QWebEnginePage::Cut); without it they do nothing.
    void SetClipboardActions(std::function<void(WebAction)> clipboard_actions);

    void triggerAction(WebAction action, bool checked = false) override;

protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                            const QStringList& accepted_mime_types) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                          QString* result) override;

private:
    std::function<void(WebAction)> clipboard_actions_;
};

}  // namespace platform
