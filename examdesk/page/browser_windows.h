#pragma once
// The "window handles" of the page automation are widgets, and the browser
// window the automation looks for is the system's browser control
// (platform::BrowserControl), which every window of ours shows pages in; a
// bare engine view is not one. Searches walk the widget tree
// below a parent depth-first: a child before its own children, siblings in
// the order they were created. Separate top-level windows owned by a widget
// are not its children. Window thread only.

#include <QWidget>

#include <vector>

namespace examdesk {

class PageObject;

bool IsBrowserWindow(const QWidget* window);

// The first browser control below `parent`; nullptr when there is none.
QWidget* FindBrowserWindow(const QWidget* parent);

// Appends every browser control below `parent` to `windows` (which is not
// emptied first); true when `windows` holds at least one afterwards.
bool CollectBrowserWindows(const QWidget* parent, std::vector<QWidget*>& windows);

// `window` itself when it is a browser control, else the first one below
// it; `document` then becomes a reference to the document that control
// shows, once the page has answered within the control's bound. False, with
// `document` unchanged, when there is no control or no answer.
bool DocumentFromWindow(QWidget* window, PageObject& document);

}  // namespace examdesk
