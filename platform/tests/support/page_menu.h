#pragma once
// Window tests open the view's menu as the student does, with the right
// button on a point of the page, and read or choose what it offers.

#include <QAction>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPoint>
#include <QStringList>
#include <QTest>

#include "platform/browser_control.h"
#include "platform/page_context_menu.h"
#include "platform/wait_pumping.h"

namespace platform::test_support {

// The view's menu on show, if any.
inline QMenu* OpenPageMenu(BrowserControl& browser) {
    for (QMenu* menu : browser.findChildren<QMenu*>(QString::fromUtf8(kPageMenuName))) {
        if (menu->isVisible()) return menu;
    }
    return nullptr;
}

// The centre of the first element of the page that matches `selector`,
// scrolled into the middle of the view; (-1, -1) when there is none. Asked
// from the program's script world: the editor's page runs no script.
inline QPoint ElementCentre(BrowserControl& browser, const QString& selector) {
    const QString literal = QString::fromUtf8(
        QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
    const QString script = QString("(function (s) {"
                                   "  var e = document.querySelector(s);"
                                   "  if (!e) return [-1, -1];"
                                   "  e.scrollIntoView({block: 'center'});"
                                   "  var r = e.getBoundingClientRect();"
                                   "  return [Math.round(r.left + r.width / 2),"
                                   "          Math.round(r.top + r.height / 2)];"
                                   "})(%1)")
                               .arg(literal);
    const QVariantList xy = browser.RunProgramScript(script).toList();
    if (xy.size() != 2) return {-1, -1};
    return {xy[0].toInt(), xy[1].toInt()};
}

// Right-clicks the page at `at` and gives the menu the view opened; nullptr
// when none came within `bound_ms` (a bound only a failing test reaches).
inline QMenu* RightClickMenu(BrowserControl& browser, QPoint at, int bound_ms = 15000) {
    if (QMenu* open = OpenPageMenu(browser)) open->close();
    QWidget* target = browser.focusProxy() != nullptr ? browser.focusProxy() : &browser;
    QTest::mousePress(target, Qt::RightButton, {}, at);
    QTest::mouseRelease(target, Qt::RightButton, {}, at);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < bound_ms) {
        if (QMenu* menu = OpenPageMenu(browser)) return menu;
        WaitPumping(20000);
    }
    return nullptr;
}

// The entries' texts in order, separators left out.
inline QStringList MenuEntries(const QMenu* menu) {
    QStringList entries;
    if (menu == nullptr) return entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text();
    }
    return entries;
}

inline QAction* MenuEntry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// Chooses the entry `text` as a click would, and the menu goes; false when
// the menu has no such entry or it is disabled.
inline bool ChooseEntry(QMenu* menu, const QString& text) {
    QAction* entry = menu != nullptr ? MenuEntry(menu, text) : nullptr;
    if (entry == nullptr || !entry->isEnabled()) return false;
    menu->close();
    entry->trigger();
    return true;
}

}  // namespace platform::test_support
