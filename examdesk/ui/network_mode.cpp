/*
 * Adapts ServerSession to the program's windows. Entries, server messages, paper starts and score
 * reports pass straight to the session this object owns. The session calls back through the
 * ServerSessionHost overrides to unpin the single-question window, pump events, wait, start the
 * exam window's paper timer or end the program. The session is built once in the constructor from
 * the program's session, dialogs, folder and built-in password, so it lives exactly as long as
 * this object.
 */
#include "ui/network_mode.h"

#include <QTimer>

#include "platform/wait_pumping.h"
#include "store/gbk.h"
#include "ui/exam_program.h"
#include "ui/exam_window.h"
#include "ui/question_window.h"

namespace examdesk {

NetworkMode::NetworkMode(ExamProgram& program, ServerLink& link)
    : program_(program),
      server_(std::make_unique<ServerSession>(program.session(), program.dialogs(), link, *this,
                                              program.program_folder(),
                                              program.built_in_password())) {}

NetworkMode::~NetworkMode() = default;

bool NetworkMode::StartServerEntry(const std::string& entry_text) {
    // The entry text arrives as UTF-8 and is turned into GBK before the session sees it.
    return server_->StartServerEntry(store::Utf8ToGbk(entry_text));
}

void NetworkMode::HandleServerMessage(const ServerHandle& handle) {
    server_->HandleServerMessage(handle);
}

void NetworkMode::StartPaper() { server_->StartPaper(); }

bool NetworkMode::SendScoreReport(const std::string& message) {
    return server_->SendScoreReport(message);
}

void NetworkMode::ReleasePinnedQuestionWindow() {
    // With no single-question window open there is nothing to release.
    if (QuestionWindow* single = program_.question_window()) single->ReleasePin();
}

void NetworkMode::ProcessPendingEvents() { platform::ProcessPendingMessages(); }

void NetworkMode::WaitPumping(int milliseconds) {
    // The count is widened to 64 bits before it is scaled by 1000, so a large millisecond count
    // cannot overflow int: 1500 becomes 1500000.
    platform::WaitPumping(static_cast<std::int64_t>(milliseconds) * 1000);
}

void NetworkMode::StartPaperTimer(int interval_ms) {
    // Without an exam window no timer is started and the request is dropped.
    if (ExamWindow* exam = program_.exam_window()) exam->paper_timer()->start(interval_ms);
}

void NetworkMode::EndProgram(int exit_code) { program_.EndProgram(exit_code); }

}  // namespace examdesk
