// A notice from the exam server is shown the moment it arrives, whatever box
// is open: over the login confirmation, not after it has been answered.
// Real boxes over a real connection to the test exam server.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "core/server_messages.h"
#include "demo_library.h"
#include "platform/installed_dialogs.h"
#include "platform/qt_dialogs.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/whole_file.h"
#include "support/drive_modal.h"
#include "tests/ui/support/demo_exam.h"
#include "tests/ui/support/test_exam_server.h"

namespace examdesk {
namespace {

using platform::test_support::ClickButtonWithText;
using testing::WaitUntil;

// Real message boxes; the login number and password are typed by the script.
class RealBoxesTypedLogin : public platform::QtDialogs {
public:
    std::optional<std::string> Input(const std::string&, const std::string&,
                                     const std::string&) override {
        return "1001";
    }
    std::optional<std::string> PasswordInput(const std::string&, const std::string&) override {
        return "pw";
    }
};

class ServerNoticeTest : public testing::DemoExam {
protected:
    ServerNoticeTest() {
        server_.SetResponder([this](testing::TestExamServer& s, const std::string& message) {
            switch (ClassifyServerMessage(message)) {
                case ServerMessageKind::kSettingsRequest:
                    s.Send(BuildSettingsReply({"", "600", "6", "4", "4", "-1", "2", "24", "16", "12",
                                               "24", "24", "0", "0", "0", "1", "1"}));
                    break;
                case ServerMessageKind::kLibraryRequest: s.Send(BuildLibraryReply(edb_, edt_)); break;
                case ServerMessageKind::kLoginRequest:
                    s.Send(BuildLoginReply({"y", store::gbk("小明"), "x"}));
                    break;
                default: break;
            }
        });
    }

    // The program connected to the test server, the library received.
    void StartConnected() {
        std::string error;
        ASSERT_TRUE(demo::SeedDemoFolder(source_.path(), error)) << error;
        const std::string edb = source_ / demo::kDemoLibraryName;
        edb_ = store::ReadWholeFile(edb).value_or("");
        edt_ = store::ReadWholeFile(edb.substr(0, edb.size() - 3) + "EDT").value_or("");
        ASSERT_TRUE(store::WriteWholeFile(dir_ / "server.ini",
                                          store::gbk("[服务器设置]\r\n服务器ip地址=127.0.0.1\r\n")));
        ExamProgramOptions options;
        options.server_port = server_.port();
        MakeProgram(std::move(options)).OpenStartWindow();
        ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }, 10000));
        ASSERT_TRUE(WaitUntil([&] { return session().library_received; }, 10000));
    }

    store::testing::ScratchFolder source_;
    testing::TestExamServer server_;
    std::string edb_, edt_;
};

TEST_F(ServerNoticeTest, NoticeDuringTheLoginConfirmationShowsAtOnceOverIt) {
    // Installed before the program starts: the exchange keeps the boxes it
    // was given.
    RealBoxesTypedLogin real;
    platform::ScopedDialogs installed(real);
    StartConnected();
    ASSERT_NE(program_->exam_window(), nullptr);

    // The confirmation shows: the server sends a notice while it is open.
    // The notice's box must come up over it; it is answered, then the
    // confirmation is.
    QPointer<QWidget> confirmation;  // gone once answered
    QWindow* confirmation_window = nullptr;
    QWindow* notice_owner = nullptr;
    QString notice_text;
    bool confirmation_open_under_notice = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (modal == nullptr) return;
        if (confirmation == nullptr) {
            if (!modal->text().contains(QString::fromUtf8("你的编号是"))) return;
            confirmation = modal;
            confirmation_window = modal->windowHandle();
            server_.Send(BuildServerNotice(store::gbk("还有十分钟")));
            return;
        }
        if (modal == confirmation) return;  // the notice has not come yet
        poll.stop();
        notice_text = modal->text();
        notice_owner = modal->windowHandle()->transientParent();
        confirmation_open_under_notice = confirmation->isVisible();
        ClickButtonWithText(modal, QString::fromUtf8("确定"));
        QTimer::singleShot(0, &poll, [&] {
            if (confirmation) ClickButtonWithText(confirmation, QString::fromUtf8("是(&Y)"));
        });
    });
    poll.start();
    // Gives up on the confirmation if the notice never comes over it; goes
    // with the test.
    QTimer::singleShot(8000, &poll, [&] {
        poll.stop();
        if (confirmation) ClickButtonWithText(confirmation, QString::fromUtf8("是(&Y)"));
    });

    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    // The confirmed login goes on to the paper when its start timer fires.
    EXPECT_TRUE(WaitUntil([&] { return window().paper_timer()->isActive(); }, 15000));
    EXPECT_TRUE(WindowTimer::Fire(window().paper_timer()));
    EXPECT_TRUE(session().sheet_built);
    ASSERT_NE(confirmation_window, nullptr) << "the login was not confirmed";
    EXPECT_EQ(notice_text, QString::fromUtf8("还有十分钟"));
    EXPECT_TRUE(confirmation_open_under_notice);
    EXPECT_EQ(notice_owner, confirmation_window);
    EXPECT_TRUE(exit_codes_.empty());
}

}  // namespace
}  // namespace examdesk
