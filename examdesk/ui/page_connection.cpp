/*
 * Runs scripts in a page's main world and loads addresses into it through a QPointer, so that a
 * page which is gone only yields nothing. Run blocks in a bounded local event loop until the
 * script's callback arrives.
 */
#include "ui/page_connection.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace examdesk {

PageConnection::PageConnection(QWebEnginePage* page) : page_(page) {}

QVariant PageConnection::Run(const QString& script) const {
    // A deleted page gives an invalid QVariant at once, without any wait.
    if (page_.isNull()) return {};
    // The answer may arrive after the bound has passed and this frame is gone:
    // the callback only ever touches this shared state.
    struct Answer {
        QVariant value;
        bool arrived = false;
        QEventLoop* waiting = nullptr;
    };
    // The state is shared with the callback, so an answer arriving after Run has returned writes
    // only to this object and never to a dead frame.
    auto answer = std::make_shared<Answer>();
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [answer](const QVariant& value) {
        answer->value = value;
        answer->arrived = true;
        if (answer->waiting) answer->waiting->quit();
    });
    // The callback may already have run by this point; the loop is only entered when it has not.
    if (!answer->arrived) {
        QEventLoop loop;
        answer->waiting = &loop;
        // The timer is parented to the loop, so it dies with the loop and cannot quit a later one.
        QTimer::singleShot(kAnswerBoundMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Cleared before the loop is destroyed, so a late answer does not call quit on a loop that
        // no longer exists.
        answer->waiting = nullptr;
    }
    return answer->arrived ? answer->value : QVariant();
}

void PageConnection::Post(const QString& script) const {
    if (!page_.isNull()) page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

void PageConnection::Load(const QUrl& url) const {
    if (!page_.isNull()) page_->load(url);
}

}  // namespace examdesk
