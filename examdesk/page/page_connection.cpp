#include "page/page_connection.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

namespace examdesk {

PageConnection::PageConnection(platform::BrowserControl* browser) : browser_(browser) {}

QVariant PageConnection::Run(const QString& script) const {
    if (browser_.isNull()) return {};
    return browser_->RunScript(script);
}

void PageConnection::Post(const QString& script) const {
    if (!browser_.isNull()) browser_->page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

void PageConnection::Load(const QUrl& url) const {
    if (!browser_.isNull()) browser_->load(url);
}

}  // namespace examdesk
