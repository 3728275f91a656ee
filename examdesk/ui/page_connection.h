#pragma once
// The one way the automation classes reach a page: a script run in the page's
// main frame whose completion value comes back synchronously, and loading an
// address into it. The wait is a local event loop bounded like a
// window-message call with a time-out, so a hung or vanished page costs at
// most that bound and yields nothing. Window thread only.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class QWebEnginePage;

namespace examdesk {

class PageConnection {
public:
    static constexpr int kAnswerBoundMs = 1000;

    explicit PageConnection(QWebEnginePage* page);

    // The script's completion value (strings, numbers, booleans, maps and
    // lists as the engine converts them); an invalid QVariant when the page is
    // gone, the script threw past its own handler, or no answer came in time.
    // Timers keep running during the wait; user input waits until after it.
    QVariant Run(const QString& script) const;

    // Runs the script without waiting for it (used to drop references).
    void Post(const QString& script) const;

    // Loads `url` as the browser itself would, which a page may not do for
    // local files when it was not loaded from one.
    void Load(const QUrl& url) const;

    bool HasPage() const { return !page_.isNull(); }

private:
    QPointer<QWebEnginePage> page_;
};

}  // namespace examdesk
