#pragma once
// The exam client's side of the exam-server exchange, without windows or
// sockets:
//
//   connect, send SettingsRequest  -> SettingsReply  (settings; "-1" ends)
//   send LibraryRequest            -> LibraryReply   (ksdata/net_ks.edb + .EDT)
//   StartPaper: number, password   -> LoginReply     (refused: disconnect;
//                                                     accepted and confirmed:
//                                                     the paper-start timer)
//   submission                     -> ScoreReport    (no reply)
//   ServerNotice at any time is shown at once.
//
// Once the paper is on the screen no request of the client waits for a
// reply: one that comes is ignored, and nothing the server sends ends the
// program; the exam goes on to its submission.
//
// Every box goes through Dialogs, every byte through ServerLink, and what
// only a window can do through ServerSessionHost, so the windows merely
// forward events here. All calls come from the window thread; the transport
// delivers messages there.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/exam_session.h"
#include "core/server_address.h"
#include "core/server_frame_codec.h"
#include "core/server_messages.h"
#include "store/dialogs.h"

namespace examdesk {

// The kind of event the transport delivers. -1, 0 and 1 are the remote-service
// client's message types; kRejected reports received bytes that were thrown
// away as malformed.
enum class ServerMessageType { kNoConnection = -1, kClosed = 0, kData = 1, kRejected = 2 };

struct ServerHandle {
    ServerMessageType type = ServerMessageType::kNoConnection;
    std::string data;                         // kData: the message bytes
    FrameFault fault = FrameFault::kNoMagic;  // kRejected: why
    // A ServerNotice: notices the transport did not keep while this one
    // waited for its box (server_notice.h).
    std::size_t notices_left_out = 0;
};

// The connection to the exam server (RequestClient in the program).
class ServerLink {
public:
    virtual ~ServerLink() = default;
    // A dotted IPv4 address or a computer name (first address used); port
    // 0..65535. True when connected.
    virtual bool Connect(std::string_view address, int port) = 0;
    // Queued for sending; false when not connected.
    virtual bool Send(std::string_view message) = 0;
    virtual void Disconnect() = 0;
};

// What the session needs done by the windows.
class ServerSessionHost {
public:
    virtual ~ServerSessionHost() = default;
    // 窗口_单题, when it exists and stays on top, stops doing so and its
    // 按钮_置顶 reads kUnpinnedCaption.
    virtual void ReleasePinnedQuestionWindow() = 0;
    virtual void ProcessPendingEvents() = 0;
    // Waits while window events go on being handled.
    virtual void WaitPumping(int milliseconds) = 0;
    // Starts 时钟_试卷按钮初始化, whose first tick builds the paper.
    virtual void StartPaperTimer(int interval_ms) = 0;
    virtual void EndProgram(int exit_code) = 0;
};

// Caption of 按钮_开考 while the server entry is being started.
inline constexpr const char* kStartButtonWaitingCaption = "请稍候...";
// Caption of 按钮_置顶 once 窗口_单题 no longer stays on top.
inline constexpr const char* kUnpinnedCaption = "窗口置顶";

// Where the received library is kept, relative to the program folder.
inline constexpr std::string_view kReceivedLibraryFolder = "ksdata";
inline constexpr std::string_view kReceivedLibraryName = "net_ks.edb";
inline constexpr std::string_view kReceivedMemoName = "net_ks.EDT";

// Reads and writes the exam's state in ExamSession: Connected,
// LibraryReceived, LoginNumber, ServerUserName, the settings (SecondsLeft and
// the per-type counts, totals and modes), LibraryPath and
// LibraryPasswordInUse.
class ServerSession {
public:
    // Texts are GBK, as the exam keeps them; `program_folder` is a path.
    ServerSession(ExamSession& exam, store::Dialogs& dialogs, ServerLink& link,
                  ServerSessionHost& host, std::string program_folder,
                  std::string built_in_password);

    // ServerAddress as read from server.ini, before an entry is started.
    void set_server_address(std::string address) { server_address_ = std::move(address); }
    const std::string& server_address() const { return server_address_; }
    // Tests run their server elsewhere than on the exam-server port.
    void UsePortForTests(int port) { port_ = port; }

    // The server branch of StartSelectedEntry for the entry text
    // "从服务器取数据(<address>)": connects and asks for the settings. True
    // when connected: the window then disables 按钮_开考 with the caption
    // kStartButtonWaitingCaption, switches off the start window's close
    // button, opens 窗口_考试 and destroys the start window. False after the
    // connection-failed box: the start window stays for another choice.
    bool StartServerEntry(std::string_view entry_text);

    // HandleServerMessage: every event the transport delivers.
    void HandleServerMessage(const ServerHandle& handle);

    // The network branch of StartPaper (按钮_生成试卷 while Connected).
    void StartPaper();

    // Sends the score report that the submission composed. False (after
    // telling the student) when it cannot go out; the local results log is
    // not affected.
    bool SendScoreReport(std::string_view message);

private:
    void HandleSettingsReply(std::string_view message);
    void HandleLibraryReply(std::string_view message);
    void HandleLoginReply(std::string_view message);
    void ShowNotice(std::string_view message, std::size_t left_out);
    void ReportRejectedData();
    void EndProgram();
    // The paper is on the screen: from here the exam ends only by its
    // submission, never by what the server sends.
    bool ExamInProgress() const { return exam_.sheet_built; }

    ExamSession& exam_;
    store::Dialogs& dialogs_;
    ServerLink& link_;
    ServerSessionHost& host_;
    const std::string program_folder_;
    const std::string built_in_password_;
    int port_ = kExamServerPort;

    std::string server_address_;
    bool rejection_shown_ = false;  // one box per run of bad data
    bool ended_ = false;            // EndProgram was asked for: nothing more is handled
};

}  // namespace examdesk
