#pragma once
// The one way the automation classes reach a page: a script run in the page
// of a browser control, whose value comes back synchronously within the
// control's bound (a hung or vanished page costs at most that and yields
// nothing), and loading an address into it. Window thread only.
//
// The scripts run in the control's program world: they see the page's
// document, but not what the page's own script defined or replaced, and the
// page's script cannot see them (their table of handed-out objects
// included).

#include "platform/browser_control.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace examdesk {

class PageConnection {
public:
    explicit PageConnection(platform::BrowserControl* browser);

    // The script's value (strings, numbers, booleans, maps and lists as the
    // engine converts them); an invalid QVariant when the browser is gone,
    // the script threw past its own handler, or no answer came in time.
    QVariant Run(const QString& script) const;

    // Runs the script without waiting for it (used to drop references).
    void Post(const QString& script) const;

    // Loads `url` as the browser itself would, which a page may not do for
    // local files, and does not wait for it.
    void Load(const QUrl& url) const;

    // Lets the page's frames load the local file `path`, which the program
    // chose (BrowserControl::AllowLocalFile).
    void AllowLocalFile(const QString& path) const;

private:
    QPointer<platform::BrowserControl> browser_;
};

}  // namespace examdesk
