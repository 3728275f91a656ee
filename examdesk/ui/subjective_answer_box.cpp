/*
 * Each text change marks the answer pending and restarts the single-shot pause. When the pause
 * ends, the box loses focus or CommitPending is called, the text goes once to the commit callback,
 * if one is set.
 */
#include "ui/subjective_answer_box.h"

namespace examdesk {

SubjectiveAnswerBox::SubjectiveAnswerBox(const QString& text, QWidget* parent)
    : QPlainTextEdit(text, parent) {
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { CommitPending(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        pending_ = true;
        pause_.start();
    });
}

void SubjectiveAnswerBox::CommitPending() {
    // Stopping the pause keeps a later timeout from handing on the same text again.
    pause_.stop();
    if (!pending_) return;
    pending_ = false;
    if (commit_) commit_(toPlainText());
}

void SubjectiveAnswerBox::focusOutEvent(QFocusEvent* event) {
    CommitPending();
    QPlainTextEdit::focusOutEvent(event);
}

}  // namespace examdesk
