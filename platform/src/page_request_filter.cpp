/*
 * Decides which requests a page may make. Data, blob and about addresses pass, every other scheme
 * but file is blocked, and a local file passes when it is the program's own typed main-frame load
 * or MayReadLocalFile finds it among the allowed files and folders. Paths are compared after links
 * are resolved, so an entry is kept only if it exists when added.
 */
#include "platform/page_request_filter.h"

#include <QFileInfo>

#include "store/process_temp_folder.h"
#include "store/temp_file_name.h"

namespace platform {
namespace {

// The path with every link resolved; empty when it does not exist.
QString Resolved(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

bool IsInside(const QString& file, const QString& folder) {
    // The added slash keeps /tmp/ab from counting as inside /tmp/a; an empty folder contains
    // nothing.
    return !folder.isEmpty() && file.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

}  // namespace

QString ProgramTempFolder() {
    const std::string own = store::TempFileFolder();
    // Empty when the program has no temporary folder of its own, so the shared one is not opened
    // to pages.
    if (own == store::TempFolder()) return {};
    return QFile::decodeName(QByteArray::fromStdString(own));
}

void PageRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == "data" || scheme == "blob" || scheme == "about") return;
    if (scheme != "file") {
        info.block(true);
        return;
    }
    // The control lets only the program's own loads into the main frame.
    const bool programs_load =
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
        info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped;
    if (!programs_load && !MayReadLocalFile(url.toLocalFile())) info.block(true);
}

void PageRequestFilter::SetPageFile(const QUrl& address) {
    page_file_ = address.isLocalFile() ? Resolved(address.toLocalFile()) : QString();
}

void PageRequestFilter::AllowFile(const QString& path) {
    const QString resolved = Resolved(path);
    if (!resolved.isEmpty()) files_.insert(resolved);
}

void PageRequestFilter::AllowFolder(const QString& folder) {
    const QString resolved = Resolved(folder);
    if (!resolved.isEmpty()) folders_.insert(resolved);
}

bool PageRequestFilter::MayReadLocalFile(const QString& path) const {
    const QFileInfo file(path);
    // Only existing regular files pass; folders and missing paths are refused.
    if (!file.isFile()) return false;
    const QString resolved = file.canonicalFilePath();
    if (resolved.isEmpty()) return false;
    if (resolved == page_file_ || files_.contains(resolved)) return true;
    if (IsInside(resolved, Resolved(ProgramTempFolder()))) return true;
    for (const QString& folder : folders_) {
        if (IsInside(resolved, folder)) return true;
    }
    return false;
}

}  // namespace platform
