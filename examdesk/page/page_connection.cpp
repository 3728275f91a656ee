/*
 * Forwards each call to the browser control through a QPointer, which turns null when the control
 * is destroyed; every method then does nothing, and Run answers an invalid QVariant.
 */
#include "page/page_connection.h"

namespace examdesk {

PageConnection::PageConnection(platform::BrowserControl* browser) : browser_(browser) {}

QVariant PageConnection::Run(const QString& script) const {
    if (browser_.isNull()) return {};
    return browser_->RunProgramScript(script);
}

void PageConnection::Post(const QString& script) const {
    if (!browser_.isNull()) browser_->PostProgramScript(script);
}

void PageConnection::Load(const QUrl& url) const {
    if (!browser_.isNull()) browser_->load(url);
}

void PageConnection::AllowLocalFile(const QString& path) const {
    if (!browser_.isNull()) browser_->AllowLocalFile(path);
}

}  // namespace examdesk
