#pragma once
// The menu of the browser control (the right button): only what works in a
// walled view, never the engine's own entries (back, reload, a link in a
// new window, saving a link or the page), which a walled view refuses.
//
// - A page: "复制" while something is selected, and "全选".
// - The editor (edit mode): "撤销", "重做", "剪切", "复制", "粘贴", "删除" and
//   "全选", each through the control's own commands, each enabled as the
//   engine reports it possible at that place.
// - On a link to a file the program wrote for the page shown and offered
//   for saving (its attachments, see OfferForSaving), "目标另存为..." first:
//   it saves a copy where the student chooses (store/attachment_save.h).
//   A link to any other file or address gets no such entry; a left click
//   on a link still goes nowhere.
//
// The menu is made for the engine's request only (a right click or the menu
// key in the page); a click on what covers the view gets none.

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMenu;
class QPoint;
class QUrl;
class QWebEngineContextMenuRequest;

namespace platform {

class BrowserControl;

inline constexpr const char* kPageMenuName = "菜单_网页";
inline constexpr const char* kSaveTargetEntry = "目标另存为...";

class PageContextMenu : public QObject {
    Q_OBJECT
public:
    explicit PageContextMenu(BrowserControl* view);

    // The files (paths as the file system has them) that links of the page
    // shown now may save; replaces those offered before.
    void OfferForSaving(const std::vector<std::string>& files);

    // The offered file a link to `address` names, if any.
    std::optional<QString> OfferedFile(const QUrl& address) const;

    // Opens the menu for `request` at `global_position`; it goes when it
    // closes. The menu is a child of the view named kPageMenuName.
    QMenu* Show(const QWebEngineContextMenuRequest& request, const QPoint& global_position);

private:
    BrowserControl* view_;
    QSet<QString> offered_;
};

}  // namespace platform
