/*
 * Hands a path or file address to the desktop's opener. When that fails, a warning box names the
 * file and says either that no program opens it or that it cannot be found.
 */
#include "ui/outside_open.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/shell_open.h"

namespace examdesk {

bool OpenOutsideOrTell(store::Dialogs& dialogs, const QString& target) {
    if (platform::ShellOpen(target)) return true;
    const QUrl url = platform::ShellTargetUrl(target);
    // A file address is turned into its local path, so the existence test and the box both name a
    // plain path.
    const QString path = url.isLocalFile() ? url.toLocalFile() : target;
    const QString text = QFileInfo::exists(path)
                             ? "电脑上没有可以打开这个文件的程序，请手工打开它：\n" + path
                             : "找不到这个文件：\n" + path;
    dialogs.Message(text.toStdString(), kOutsideOpenFailedCaption, store::box::kIconWarning);
    return false;
}

}  // namespace examdesk
