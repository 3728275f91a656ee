#pragma once
// The single-question window's box for a subjective answer. An answer may
// run to megabytes; converting the whole text to the exam's GBK on every
// keystroke made typing lag by a third of a second. The box therefore hands
// its text on only when the student pauses, leaves the box, or the window
// asks for it (before the box goes, and before the window closes for the
// submission): no keystroke copies the whole answer, and nothing typed is
// lost.

#include <QPlainTextEdit>

#include <functional>

#include "ui/window_timer.h"

namespace examdesk {

class SubjectiveAnswerBox : public QPlainTextEdit {
    Q_OBJECT

public:
    using Commit = std::function<void(const QString& text)>;

    // How long typing must pause before the text is handed on.
    static constexpr int kPauseMs = 500;

    SubjectiveAnswerBox(const QString& text, QWidget* parent);
    void SetCommit(Commit commit) { commit_ = std::move(commit); }

    // Hands the text on now when it changed since it last was; else nothing.
    void CommitPending();
    bool pending() const { return pending_; }
    // The pause after the last keystroke, for a test to let pass.
    WindowTimer& pause_timer() { return pause_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    Commit commit_;
    WindowTimer pause_;
    bool pending_ = false;
};

}  // namespace examdesk
