#pragma once
// The exam client's globals for one run: the exam session, the program
// folder, the built-in password, the library the paper is read from, the
// windows that are open, and the one way the program ends. Windows reach each
// other and the session through it; it lives from the program's start to its
// end (main owns it; tests make their own).

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "core/exam_session.h"
#include "core/question_library.h"
#include "core/server_session.h"
#include "store/dialogs.h"

namespace examdesk {

class StartWindow;
class ExamWindow;
class QuestionWindow;
class NetworkMode;

// Makes the connection to the exam server (RequestClient in the program),
// which hands every event it receives to `deliver`.
using ServerLinkFactory =
    std::function<std::unique_ptr<ServerLink>(std::function<void(const ServerHandle&)> deliver)>;

struct ExamProgramOptions {
    // Empty: platform::ProgramFolder().
    std::string program_folder;
    // The single-instance lock; tests use names of their own.
    std::string single_instance_name = "usb756";
    // What ending the program does after it was recorded. Empty: the event
    // loop is left with the code (main returns it). Tests record it instead,
    // and the test process goes on.
    std::function<void(int)> end_program;
    // The library papers are read from. Empty: the exam library on disk.
    std::unique_ptr<QuestionLibrary> library;
    // The browser engine's major version as paper building asks for it; -1:
    // the engine's own.
    int browser_major_version = -1;
    // The exam server's connection. Empty: RequestClient over TCP.
    ServerLinkFactory make_server_link;
    // The exam server's port; tests run their server elsewhere.
    int server_port = kExamServerPort;
};

class ExamProgram {
public:
    explicit ExamProgram(ExamProgramOptions options = {});
    ~ExamProgram();
    ExamProgram(const ExamProgram&) = delete;
    ExamProgram& operator=(const ExamProgram&) = delete;

    ExamSession& session() { return session_; }
    const std::string& program_folder() const { return program_folder_; }
    const std::string& single_instance_name() const { return options_.single_instance_name; }
    store::Dialogs& dialogs() const;
    QuestionLibrary& library() { return *options_.library; }
    int browser_major_version() const;

    // BuiltInPassword, deciphered when the start window is created.
    const std::string& built_in_password() const { return built_in_password_; }
    void set_built_in_password(std::string password) { built_in_password_ = std::move(password); }

    // The SheetIndex of the question the student last touched (0 at start),
    // shared by the answer sheet and the single-question window.
    int current_question_index = 0;
    // The answer-area scroll position the single-question window last
    // followed; kept while the window is closed and opened again.
    int last_question_scroll_position = 0;

    // Windows. Each opens at most once at a time; the pointers clear
    // themselves when a window goes.
    StartWindow* OpenStartWindow();
    // Replaces the start window by the exam window.
    ExamWindow* OpenExamWindow();
    // Opens the single-question window over the exam window, which hides.
    QuestionWindow* OpenQuestionWindow();
    // A local library failed when its paper was built: the exam window gives
    // way to a new start window, where the student chooses again, with the
    // exam's globals as at the start. In network mode the program ends.
    void ReturnToStartWindow();
    StartWindow* start_window() const;
    ExamWindow* exam_window() const;
    QuestionWindow* question_window() const;

    // Network mode: the server branch of StartSelectedEntry (true when
    // connected), the login of 按钮_生成试卷, and the session once there is one.
    bool StartServerEntry(const std::string& entry_text, const std::string& server_address);
    void StartNetworkPaper();
    NetworkMode* network() const { return network_.get(); }

    // Ends the program with `code`: recorded, the windows closed, then the
    // option's action. Callers return at once; nothing of the program's own
    // runs after it on that path.
    void EndProgram(int code);
    bool ending() const { return ending_; }
    int exit_code() const { return exit_code_; }

private:
    ExamProgramOptions options_;
    std::string program_folder_;
    std::string built_in_password_;
    ExamSession session_;
    QPointer<StartWindow> start_window_;
    QPointer<ExamWindow> exam_window_;
    QPointer<QuestionWindow> question_window_;
    std::unique_ptr<ServerLink> server_link_;
    std::unique_ptr<NetworkMode> network_;
    bool ending_ = false;
    int exit_code_ = 0;
};

}  // namespace examdesk
