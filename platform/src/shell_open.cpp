#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>

#include <utility>

#include "store/process_temp_folder.h"

namespace platform {

QUrl ShellTargetUrl(const QString& target) {
    // Two or more letters before ':' make a scheme; one letter would be a
    // drive, which a path here never has.
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    if (scheme.match(target).hasMatch()) return QUrl(target);
    return QUrl::fromLocalFile(target);
}

namespace {

std::function<bool(const QUrl&)>& DesktopOpenerForTests() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

}  // namespace

void SetDesktopOpenerForTests(std::function<bool(const QUrl&)> opener) {
    DesktopOpenerForTests() = std::move(opener);
}

bool ShellOpenUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    // The outside program may read the file after this program has ended.
    if (url.isLocalFile()) store::MarkHandedOut(QFile::encodeName(url.toLocalFile()).toStdString());
    if (DesktopOpenerForTests()) return DesktopOpenerForTests()(url);
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString& target) {
    if (target.isEmpty()) return false;
    return ShellOpenUrl(ShellTargetUrl(target));
}

}  // namespace platform
