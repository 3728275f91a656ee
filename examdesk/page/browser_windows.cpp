/*
 * Looks for the system browser control among a widget's descendants and turns it into a reference
 * to the page document it shows. WalkChildren does the walking for all three searches:
 * FindBrowserWindow stops it at the first match, and CollectBrowserWindows lets it run to the end.
 * DocumentFromWindow uses the search, then asks the page one trivial question. It only replaces
 * the caller's document once that answer comes back.
 */
#include "page/browser_windows.h"

#include "page/page_call.h"
#include "page/page_connection.h"
#include "page/page_object.h"

#include "platform/browser_control.h"

#include <memory>

namespace examdesk {

namespace {

// The visitor returns true to stop; that true is passed up through every level of recursion, so
// the whole walk ends at once. A child that is a window is skipped together with its subtree.
template <typename Visit>
bool WalkChildren(const QWidget* parent, Visit&& visit) {
    if (parent == nullptr) return false;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow()) continue;
        if (visit(child)) return true;
        if (WalkChildren(child, visit)) return true;
    }
    return false;
}

}  // namespace

bool IsBrowserWindow(const QWidget* window) {
    return qobject_cast<const platform::BrowserControl*>(window) != nullptr;
}

QWidget* FindBrowserWindow(const QWidget* parent) {
    QWidget* found = nullptr;
    WalkChildren(parent, [&](QWidget* child) {
        if (IsBrowserWindow(child)) found = child;
        // Returning whether something was found turns the first match into the stop signal.
        return found != nullptr;
    });
    return found;
}

bool CollectBrowserWindows(const QWidget* parent, std::vector<QWidget*>& windows) {
    WalkChildren(parent, [&](QWidget* child) {
        if (IsBrowserWindow(child)) windows.push_back(child);
        // Never stops the walk, so every control in the tree is appended.
        return false;
    });
    return !windows.empty();
}

bool DocumentFromWindow(QWidget* window, PageObject& document) {
    if (window == nullptr) return false;
    if (!IsBrowserWindow(window)) window = FindBrowserWindow(window);
    auto* browser = qobject_cast<platform::BrowserControl*>(window);
    if (browser == nullptr) return false;
    // Each call opens a fresh PageConnection on the control.
    PageObject obtained = PageObject::CurrentDocument(std::make_shared<PageConnection>(browser));
    // The page must answer, as a document request to a hung window would not.
    if (!PageCall::Logical(obtained, "return o !== null;")) return false;
    document = std::move(obtained);
    return true;
}

}  // namespace examdesk
