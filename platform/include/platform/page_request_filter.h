#pragma once
// What a page of the browser control may load: nothing from the network, and
// of the local files only those that belong to it. Pages are files the
// program wrote (or an empty document the program writes into), but what
// they hold comes from elsewhere: question content from another school,
// markup from the clipboard. Their script and their markup must not read
// the student's or the teacher's files, nor reach any machine.
//
// A page may load:
// - "data:", "blob:" and "about:" addresses (made inside the page);
// - the local document the program loaded into the view (main-frame loads
//   the control accepted as the program's own, see BrowserControl);
// - a local file that is a regular file (no folder: no listings) and, with
//   every link resolved, is the page's own file, a file the owner allowed,
//   or a file inside a folder the owner allowed or inside the program's
//   temporary folder (where the programs write the pages, pictures and
//   attachments they show; not the system's temporary folder).
// Everything else is refused: other schemes (http, https, ws, wss, ftp,
// the engine's own pages) and every other local file.
//
// Runs on the window thread, as the engine calls it there.

#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace platform {

class PageRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit PageRequestFilter(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // The page's own file: the local file the program loaded last (empty for
    // an address that is no local file).
    void SetPageFile(const QUrl& address);
    void AllowFile(const QString& path);
    void AllowFolder(const QString& folder);

    // Whether a page may read the local file `path` (as the rules above).
    bool MayReadLocalFile(const QString& path) const;

private:
    QString page_file_;
    QSet<QString> files_;
    QSet<QString> folders_;
};

// The program's temporary folder (store::TempFileFolder) while the process
// has a folder of its own there; empty otherwise (the system's shared
// temporary folder belongs to everybody, not to the pages).
QString ProgramTempFolder();

}  // namespace platform
