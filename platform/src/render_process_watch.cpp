/*
 * Polls the page's render process each timer round with a no-op script, and reports when the last
 * question is still unanswered.
 */
#include "render_process_watch.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

#include <utility>

namespace platform {

RenderProcessWatch::RenderProcessWatch(QWebEnginePage* page, int round_ms,
                                       std::function<void()> on_unanswered)
    : page_(page), on_unanswered_(std::move(on_unanswered)) {
    QObject::connect(&rounds_, &QTimer::timeout, [this] { Round(); });
    rounds_.start(round_ms);
    Ask();
}

// In the program's world, where nothing of the page's script can answer in
// the process's place.
void RenderProcessWatch::Ask() {
    const long long process = page_->renderProcessPid();
    // A number of zero or below leaves no question open, so the next round simply asks again.
    question_->open = process > 0;
    if (!question_->open) return;
    question_->process = process;
    const int number = ++question_->number;
    page_->runJavaScript("0", QWebEngineScript::ApplicationWorld,
                         [question = question_, number](const QVariant&) {
                             // Only the latest question is closed by its answer; a late answer to
                             // an older number leaves a newer question open.
                             if (question->number == number) question->open = false;
                         });
}

void RenderProcessWatch::Round() {
    // If the process number has changed, the page has moved, and the stale open question is
    // replaced by asking anew.
    if (question_->open && question_->process == page_->renderProcessPid()) {
        rounds_.stop();
        on_unanswered_();
        return;
    }
    Ask();
}

}  // namespace platform
