#include "ui/exam_program.h"

#include <QCoreApplication>

#include "core/exam_library_reader.h"
#include "net/request_client.h"
#include "platform/box_owner.h"
#include "platform/browser_control.h"
#include "platform/installed_dialogs.h"
#include "platform/program_folder.h"
#include "platform/window_place.h"
#include "ui/exam_window.h"
#include "ui/network_mode.h"
#include "ui/question_window.h"
#include "ui/start_window.h"

namespace examdesk {

ExamProgram::ExamProgram(ExamProgramOptions options) : options_(std::move(options)) {
    program_folder_ = options_.program_folder.empty() ? platform::ProgramFolder()
                                                      : options_.program_folder;
    if (!options_.library) options_.library = std::make_unique<ExamLibraryReader>();
    if (!options_.make_server_link) {
        options_.make_server_link = [](std::function<void(const ServerHandle&)> deliver) {
            auto client = std::make_unique<RequestClient>();
            client->SetHandler(std::move(deliver));
            return std::unique_ptr<ServerLink>(std::move(client));
        };
    }
    if (!options_.end_program) {
        options_.end_program = [](int code) { QCoreApplication::exit(code); };
    }
}

ExamProgram::~ExamProgram() {
    // The windows go before the globals they refer to; the connection goes
    // last, disconnecting on its way.
    ending_ = true;
    delete question_window_.data();
    delete exam_window_.data();
    delete start_window_.data();
    network_.reset();
    server_link_.reset();
}

StartWindow* ExamProgram::start_window() const { return start_window_; }
ExamWindow* ExamProgram::exam_window() const { return exam_window_; }
QuestionWindow* ExamProgram::question_window() const { return question_window_; }

store::Dialogs& ExamProgram::dialogs() const { return platform::GetDialogs(); }

int ExamProgram::browser_major_version() const {
    return options_.browser_major_version >= 0 ? options_.browser_major_version
                                               : platform::BrowserControl::EngineMajorVersion();
}

StartWindow* ExamProgram::OpenStartWindow() {
    if (start_window_) return start_window_;
    start_window_ = new StartWindow(*this);
    platform::SetMainWindow(start_window_);
    if (!start_window_->OnCreated()) return start_window_;
    start_window_->show();
    return start_window_;
}

ExamWindow* ExamProgram::OpenExamWindow() {
    if (!exam_window_) {
        exam_window_ = new ExamWindow(*this);
        // Boxes shown while the program is in the background go to the exam
        // window from now on.
        platform::SetMainWindow(exam_window_);
        // It stays where it stands when the paper's browser gives it a new
        // native window and when the single-question window gives way to it.
        platform::KeepWindowPlace(*exam_window_);
        exam_window_->show();
    }
    // The start window gives way to the exam window.
    if (start_window_) start_window_->close();
    return exam_window_;
}

QuestionWindow* ExamProgram::OpenQuestionWindow() {
    if (!exam_window_) return nullptr;
    if (!question_window_) {
        question_window_ = new QuestionWindow(*this);
        question_window_->show();
    }
    exam_window_->hide();
    return question_window_;
}

void ExamProgram::ReturnToStartWindow() {
    if (ending_) return;
    if (session_.connected) {
        EndProgram(0);
        return;
    }
    session_ = ExamSession();
    current_question_index = 0;
    last_question_scroll_position = 0;
    // The first start window closed when the exam window opened and may
    // only be waiting to be deleted.
    start_window_ = new StartWindow(*this);
    start_window_->ChooseAgain();
    platform::SetMainWindow(start_window_);
    if (!start_window_->OnCreated()) return;
    // Shown before the exam window goes, so that the program always has a
    // window open.
    start_window_->show();
    if (QPointer<ExamWindow> exam = exam_window_) {
        exam_window_ = nullptr;
        exam->close();
    }
}

bool ExamProgram::StartServerEntry(const std::string& entry_text,
                                   const std::string& server_address) {
    if (!network_) {
        server_link_ = options_.make_server_link([this](const ServerHandle& handle) {
            if (network_) network_->HandleServerMessage(handle);
        });
        network_ = std::make_unique<NetworkMode>(*this, *server_link_);
        network_->server().UsePortForTests(options_.server_port);
    }
    network_->server().set_server_address(server_address);
    return network_->StartServerEntry(entry_text);
}

void ExamProgram::StartNetworkPaper() {
    if (network_) network_->StartPaper();
}

void ExamProgram::EndProgram(int code) {
    if (ending_) return;
    ending_ = true;
    exit_code_ = code;
    if (question_window_) question_window_->hide();
    if (exam_window_) exam_window_->hide();
    if (start_window_) start_window_->hide();
    options_.end_program(code);
}

}  // namespace examdesk
