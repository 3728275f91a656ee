/*
 * Runs the client's side of the exchange with the exam server. StartServerEntry connects and sends
 * the settings request. HandleServerMessage passes each transport event to a handler, and each
 * handler sends the next request. The settings reply leads to a library request, and the library
 * reply writes the files and sets library_received. StartPaper only goes on once that flag is set:
 * it asks for the number and password and sends the login. The login reply, once the student
 * confirms it, starts the paper timer. State is shared through ExamSession plus ended_ and
 * rejection_shown_. EndProgram does nothing once the sheet is built.
 */
#include "core/server_session.h"

#include "core/library_open.h"
#include "core/server_library_files.h"
#include "core/server_notice.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

// Asks the platform to bring the box to the foreground.
constexpr int kSetForeground = 0x10000;

// Box timeouts and host waits, in milliseconds; the connect-failed and library-pending boxes close
// by themselves after 1 s and 4 s.
constexpr int kConnectFailedTimeoutMs = 1000;
constexpr int kLibraryPendingTimeoutMs = 4000;
constexpr int kConfirmPumpMs = 50;
constexpr int kPaperTimerIntervalMs = 100;

constexpr const char* kConnectFailedCaption = "服务器连接失败！";
constexpr const char* kConnectFailedText = "无法连接到指定的服务器以获取考试数据，请重新选择!";
constexpr const char* kDisconnectedText = "与服务器断开!";
constexpr const char* kNoticeCaption = "来自服务器的通告!";
constexpr const char* kLibraryRefusedText =
    "服务器上的考试库有错误，请检查该考试库的考试设置文件中的数据库密码设置！";
constexpr const char* kSettingsBrokenCaption = "考试设置错误！";
constexpr const char* kSettingsBrokenText =
    "从服务器收到的考试设置不完整，无法开始考试！请检查服务器后重新运行程序。";
constexpr const char* kLibraryBrokenText = "从服务器收到的考试库不完整，无法开始考试！请重新运行程序。";
constexpr const char* kLibraryTooLargeText =
    "从服务器收到的数据超过512MB，不可能是考试库，已拒收，没有写入任何文件。请检查服务器上的考试库后重新运行程序。";
constexpr const char* kLibraryNotSavedText = "无法保存从服务器收到的考试库，请重新运行程序。\n";
constexpr const char* kRejectedCaption = "数据错误";
constexpr const char* kRejectedText =
    "从服务器收到的数据有误，已丢弃。如果考试无法继续，请重新运行程序。";
constexpr const char* kPendingCaption = "请稍候...！";
constexpr const char* kPendingText = "试卷尚未接收完毕,请稍候...";
constexpr const char* kNumberPrompt = "请输入你的登录编号：";
constexpr const char* kNumberCaption = "输入编号";
constexpr const char* kPasswordPrompt = "请输入你的密码：";
constexpr const char* kPasswordCaption = "输入密码";
constexpr const char* kInvalidUserCaption = "不是有效用户";
constexpr const char* kInvalidUserText = "验证没有通过！";
constexpr const char* kNotAcceptingCaption = "验证没有通过";
constexpr const char* kNotAcceptingText = "验证没有通过,服务器目前不接受登录，或不是有效用户！";
constexpr const char* kNotSentCaption = "未连接服务器";
constexpr const char* kLoginNotSentText = "与服务器的连接已断开，无法登录！请重新运行程序。";
constexpr const char* kScoreNotSentText =
    "与服务器的连接已断开，成绩未能上报到服务器！本机的成绩记录不受影响。";
constexpr const char* kConfirmCaption = "验证通过。";

// The login number and user name are GBK as the exam keeps them, so both are converted before
// being joined with the UTF-8 text of the box.
std::string ConfirmText(const std::string& login_number, const std::string& user_name) {
    return "你的编号是:[" + store::GbkToUtf8(login_number) + "],用户名是:[" +
           store::GbkToUtf8(user_name) +
           "]，你的信息正确吗？如果正确，将开始考试，否则，请重新运行程序！";
}

}  // namespace

ServerSession::ServerSession(ExamSession& exam, store::Dialogs& dialogs, ServerLink& link,
                             ServerSessionHost& host, std::string program_folder,
                             std::string built_in_password)
    : exam_(exam),
      dialogs_(dialogs),
      link_(link),
      host_(host),
      program_folder_(std::move(program_folder)),
      built_in_password_(std::move(built_in_password)) {}

bool ServerSession::StartServerEntry(std::string_view entry_text) {
    // Cleared before connecting, so a StartPaper on this entry never uses a library flag left from
    // an earlier one.
    exam_.library_received = false;
    server_address_ = ServerAddressFromEntry(entry_text, server_address_);
    // On failure connected stays false, so a later StartPaper returns without asking anything.
    if (!link_.Connect(server_address_, port_)) {
        dialogs_.Message(kConnectFailedText, kConnectFailedCaption, store::box::kIconError,
                         kConnectFailedTimeoutMs);
        return false;
    }
    exam_.connected = true;
    // The settings request starts the chain; every later request is sent from the handler of the
    // reply before it.
    link_.Send(BuildSettingsRequest());
    return true;
}

void ServerSession::HandleServerMessage(const ServerHandle& handle) {
    // Once EndProgram was asked for, late replies, closes and rejections show no box and start no
    // step.
    if (ended_) return;
    switch (handle.type) {
        case ServerMessageType::kData:
            break;
        case ServerMessageType::kClosed:
            // Connected stays set: StartPaper keeps asking, nothing is sent.
            dialogs_.Message(kDisconnectedText);
            return;
        case ServerMessageType::kRejected:
            // An oversized frame is reported every time it happens, while other faults share the
            // single box of ReportRejectedData.
            if (handle.fault == FrameFault::kMessageTooLarge) {
                dialogs_.Message(kLibraryTooLargeText, kLibraryErrorCaption, store::box::kIconError);
            } else {
                ReportRejectedData();
            }
            return;
        case ServerMessageType::kNoConnection:
            return;
    }
    // A good message ends a run of bad data, so bad, bad, good, bad gives two rejection boxes.
    rejection_shown_ = false;
    const ServerMessageKind kind = ClassifyServerMessage(handle.data);
    // Every request of the client is answered before the paper is drawn: a
    // reply in the middle of the exam answers nothing of ours.
    if (kind != ServerMessageKind::kServerNotice && ExamInProgress()) return;
    switch (kind) {
        case ServerMessageKind::kServerNotice:
            ShowNotice(handle.data, handle.notices_left_out);
            break;
        case ServerMessageKind::kLoginReply: HandleLoginReply(handle.data); break;
        case ServerMessageKind::kSettingsReply: HandleSettingsReply(handle.data); break;
        case ServerMessageKind::kLibraryReply: HandleLibraryReply(handle.data); break;
        // This covers kUnknown and the four client-to-server kinds.
        default: break;  // anything else is not for the client
    }
}

void ServerSession::ShowNotice(std::string_view message, std::size_t left_out) {
    // A question window pinned on top would hide the notice.
    host_.ReleasePinnedQuestionWindow();
    dialogs_.Message(NoticeBoxText(message, left_out), kNoticeCaption, store::box::kIconInformation);
}

void ServerSession::ReportRejectedData() {
    // A burst of bad bytes gives one box, not one per fragment.
    if (rejection_shown_) return;
    rejection_shown_ = true;
    dialogs_.Message(kRejectedText, kRejectedCaption, store::box::kIconWarning);
}

void ServerSession::HandleSettingsReply(std::string_view message) {
    // A missing or short settings reply ends the program.
    auto settings = ParseSettingsReply(message);
    if (!settings) {
        dialogs_.Message(kSettingsBrokenText, kSettingsBrokenCaption, store::box::kIconError);
        EndProgram();
        return;
    }
    // An empty password field means the built-in password. It is replaced before the "-1" test, so
    // only an explicit "-1" is refused.
    if (settings->library_password.empty()) settings->library_password = built_in_password_;
    if (settings->library_password == "-1") {
        dialogs_.Message(kLibraryRefusedText, kLibraryErrorCaption, store::box::kIconError);
        EndProgram();
        return;
    }
    exam_.seconds_left = settings->seconds_left;
    // Slots are copied in the shared type order 1, 2, 3, 5, 7 that ParseSettingsReply fills.
    for (std::size_t slot = 0; slot < kServerTypeSlots; ++slot) {
        exam_.types[slot].question_count = settings->question_count[slot];
        exam_.types[slot].total_score = settings->total_score[slot];
        exam_.types[slot].score_mode = settings->score_mode[slot];
    }
    exam_.library_password_in_use = settings->library_password;
    // Sent only after the settings are stored, so the library reply always finds them in place.
    link_.Send(BuildLibraryRequest());
}

void ServerSession::HandleLibraryReply(std::string_view message) {
    const auto library = ParseLibraryReply(message);
    if (!library) {
        dialogs_.Message(kLibraryBrokenText, kLibraryErrorCaption, store::box::kIconError);
        EndProgram();
        return;
    }
    const SavedLibrary saved = SaveReceivedLibrary(program_folder_, *library);
    // Taken before ok is checked, so library_path holds whatever SaveReceivedLibrary reported,
    // even on failure.
    exam_.library_path = saved.library_path;
    if (!saved.ok) {
        // The save error follows the newline at the end of kLibraryNotSavedText.
        dialogs_.Message(kLibraryNotSavedText + saved.error, kLibraryErrorCaption,
                         store::box::kIconError);
        EndProgram();
        return;
    }
    // Any event handled during this pump still sees library_received false.
    host_.ProcessPendingEvents();
    // Only now: the paper must never be built from half-written files.
    exam_.library_received = true;
}

void ServerSession::StartPaper() {
    // When not connected, or after EndProgram, a click does nothing and shows no box.
    if (!exam_.connected || ended_) return;
    if (!exam_.library_received) {
        dialogs_.Message(kPendingText, kPendingCaption, store::box::kOk, kLibraryPendingTimeoutMs);
        return;
    }
    // A cancelled input box keeps the number already held; the box is prefilled with it as UTF-8.
    if (auto number = dialogs_.Input(kNumberPrompt, kNumberCaption, store::GbkToUtf8(exam_.login_number))) {
        exam_.login_number = store::Utf8ToGbk(*number);
    }
    if (exam_.login_number.empty()) {
        dialogs_.Message(kInvalidUserText, kInvalidUserCaption, store::box::kIconError);
        link_.Disconnect();
        return;
    }
    // A cancelled password box sends an empty password.
    const std::string password =
        store::Utf8ToGbk(dialogs_.PasswordInput(kPasswordPrompt, kPasswordCaption).value_or(""));
    // The built-in password is also the key text of the cipher. A failed send only shows the box;
    // nothing is reset, so the student can press again.
    if (!link_.Send(BuildLoginRequest(exam_.login_number, password, built_in_password_))) {
        dialogs_.Message(kLoginNotSentText, kNotSentCaption, store::box::kIconError);
    }
}

void ServerSession::HandleLoginReply(std::string_view message) {
    const auto reply = ParseLoginReply(message);
    // A malformed login reply is told as "not accepting" and the link is dropped, like a refusal.
    if (!reply) {
        dialogs_.Message(kNotAcceptingText, kNotAcceptingCaption, store::box::kIconError);
        link_.Disconnect();
        return;
    }
    if (!reply->accepted) {
        dialogs_.Message(kInvalidUserText, kInvalidUserCaption,
                         store::box::kIconError | kSetForeground);
        link_.Disconnect();
        return;
    }
    exam_.server_user_name = reply->user_name;
    const int answer = dialogs_.Message(ConfirmText(exam_.login_number, exam_.server_user_name),
                                        kConfirmCaption,
                                        store::box::kIconInformation | store::box::kYesNo);
    // Any answer but Yes, including closing the box, ends the program.
    if (answer != store::answer::kYes) {
        EndProgram();
        return;
    }
    // Window events are handled for 50 ms before the timer is started; the timer's first tick
    // builds the paper.
    host_.WaitPumping(kConfirmPumpMs);
    host_.StartPaperTimer(kPaperTimerIntervalMs);
}

bool ServerSession::SendScoreReport(std::string_view message) {
    // The result of Send is returned as is; the warning box appears only when it fails.
    if (link_.Send(message)) return true;
    dialogs_.Message(kScoreNotSentText, kNotSentCaption, store::box::kIconWarning);
    return false;
}

void ServerSession::EndProgram() {
    // During the exam nothing ends the program here; ended_ stays false, so messages keep being
    // handled.
    if (ExamInProgress()) return;
    // Set before the host is told, so events that arrive while the program shuts down are dropped
    // in HandleServerMessage.
    ended_ = true;
    host_.EndProgram(0);
}

}  // namespace examdesk
