/*
 * Builds the right-click menu of a page view. A link naming a file passed to OfferForSaving gets a
 * save entry, edit mode gets the editing entries, other modes get a copy entry when something can
 * be copied, and select-all is always last. OfferForSaving must run before Show for its files to
 * be offered, and the menu deletes itself once closed.
 */
#include "platform/page_context_menu.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWebEngineContextMenuRequest>

#include <functional>

#include "platform/browser_control.h"
#include "platform/installed_dialogs.h"
#include "store/attachment_save.h"

namespace platform {
namespace {

using Flag = QWebEngineContextMenuRequest::EditFlag;

// cleanPath only folds ".", ".." and repeated slashes in the text; it reads nothing from disk.
QString CleanLocalPath(const QString& path) { return QDir::cleanPath(path); }

void AddEntry(QMenu& menu, const char* text, bool enabled, std::function<void()> run) {
    QAction* entry = menu.addAction(QString::fromUtf8(text));
    entry->setEnabled(enabled);
    // The menu is the connection's context, so the lambda goes when the menu is deleted.
    QObject::connect(entry, &QAction::triggered, &menu, std::move(run));
}

}  // namespace

PageContextMenu::PageContextMenu(BrowserControl* view) : QObject(view), view_(view) {}

void PageContextMenu::OfferForSaving(const std::vector<std::string>& files) {
    // Replaces the set rather than adding to it: a call with no files leaves nothing to save.
    offered_.clear();
    for (const std::string& file : files) {
        // Decoded with the local file-name encoding and cleaned as OfferedFile cleans a link's
        // path, so both sides compare in the same form.
        offered_.insert(CleanLocalPath(QFile::decodeName(QByteArray::fromStdString(file))));
    }
}

// Compared as written, never through links: the page's link must name the
// very file the program wrote.
std::optional<QString> PageContextMenu::OfferedFile(const QUrl& address) const {
    if (!address.isLocalFile()) return std::nullopt;
    const QString path = CleanLocalPath(address.toLocalFile());
    if (!offered_.contains(path)) return std::nullopt;
    return path;
}

QMenu* PageContextMenu::Show(const QWebEngineContextMenuRequest& request,
                             const QPoint& global_position) {
    // Parented to the view and deleted on close, so the returned pointer is only good until the
    // menu closes.
    auto* menu = new QMenu(view_);
    menu->setObjectName(QString::fromUtf8(kPageMenuName));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto flags = request.editFlags();
    BrowserControl* view = view_;

    if (const std::optional<QString> file = OfferedFile(request.linkUrl())) {
        // After the menu has gone: the save box is the next thing on the
        // screen.
        const std::string path = QFile::encodeName(*file).toStdString();
        // The request is gone when the entry runs, so the path and link text are copied into the
        // lambda.
        const std::string link_text = request.linkText().toStdString();
        AddEntry(*menu, kSaveTargetEntry, true, [view, path, link_text] {
            QTimer::singleShot(0, view, [path, link_text] {
                store::SaveAttachmentAs(GetDialogs(), path, link_text);
            });
        });
        menu->addSeparator();
    }
    if (view->IsEditMode()) {
        AddEntry(*menu, "撤销", flags.testFlag(Flag::CanUndo), [view] { view->Undo(); });
        AddEntry(*menu, "重做", flags.testFlag(Flag::CanRedo), [view] { view->Redo(); });
        menu->addSeparator();
        AddEntry(*menu, "剪切", flags.testFlag(Flag::CanCut), [view] { view->Cut(); });
        AddEntry(*menu, "复制", flags.testFlag(Flag::CanCopy), [view] { view->Copy(); });
        AddEntry(*menu, "粘贴", flags.testFlag(Flag::CanPaste), [view] { view->Paste(); });
        AddEntry(*menu, "删除", flags.testFlag(Flag::CanDelete), [view] { view->DeleteSelection(); });
        menu->addSeparator();
    } else if (!request.selectedText().isEmpty() || flags.testFlag(Flag::CanCopy)) {
        AddEntry(*menu, "复制", true, [view] { view->Copy(); });
    }
    AddEntry(*menu, "全选", true, [view] { view->SelectAll(); });
    menu->popup(global_position);
    return menu;
}

}  // namespace platform
