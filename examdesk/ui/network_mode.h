#pragma once
// The exam client in network mode: the exam-server exchange of ServerSession
// wired to the windows. An accepted login starts 时钟_试卷按钮初始化; a
// pinned single-question window lets go before a notice shows; the
// submission's score report goes out through it.

#include <memory>
#include <string>

#include "core/server_session.h"

namespace examdesk {

class ExamProgram;

class NetworkMode : public ServerSessionHost {
public:
    NetworkMode(ExamProgram& program, ServerLink& link);
    ~NetworkMode() override;

    ServerSession& server() { return *server_; }

    // The server branch of StartSelectedEntry for the entry's text (UTF-8):
    // true when connected.
    bool StartServerEntry(const std::string& entry_text);
    void HandleServerMessage(const ServerHandle& handle);
    // 按钮_生成试卷 while connected: login number and password.
    void StartPaper();
    // The report the submission composed; false when it could not go out.
    bool SendScoreReport(const std::string& message);

    // ServerSessionHost
    void ReleasePinnedQuestionWindow() override;
    void ProcessPendingEvents() override;
    void WaitPumping(int milliseconds) override;
    void StartPaperTimer(int interval_ms) override;
    void EndProgram(int exit_code) override;

private:
    ExamProgram& program_;
    std::unique_ptr<ServerSession> server_;
};

}  // namespace examdesk
