// Network mode through the windows, over a scripted connection: the server
// entry, the settings and the library received, the login with its
// confirmation, the paper drawn at the paper timer's tick, the score report
// at the submission, and a notice that takes the question window's pin off.
#include <QPushButton>
#include <QTreeWidget>

#include "core/server_messages.h"
#include "demo_library.h"
#include "store/built_in_password.h"
#include "store/gbk.h"
#include "store/whole_file.h"
#include "tests/ui/support/demo_exam.h"
#include "ui/network_mode.h"
#include "ui/question_window.h"
#include "ui/start_window.h"

namespace examdesk {
namespace {

using testing::WaitUntil;

// An in-memory server link: it records where it was asked to connect and every message sent while
// it is connected.
class ScriptedLink : public ServerLink {
public:
    bool accept_connection = true;
    bool connected = false;
    std::string address;
    int port = 0;
    std::vector<std::string> sent;

    // Address and port are recorded even when accept_connection refuses, so tests can check the
    // target either way.
    bool Connect(std::string_view to, int at) override {
        address = to;
        port = at;
        connected = accept_connection;
        return connected;
    }
    // Nothing is recorded while disconnected; Send then returns false.
    bool Send(std::string_view message) override {
        if (!connected) return false;
        sent.emplace_back(message);
        return true;
    }
    void Disconnect() override { connected = false; }
};

class NetworkModeTest : public testing::DemoExam {
protected:
    // Writes a GBK server.ini with the address and CRLF line ends. The factory keeps the program's
    // deliver callback and a raw pointer to the link, which the program owns.
    void StartWithServer(const std::string& address) {
        ASSERT_TRUE(store::WriteWholeFile(
            dir_ / "server.ini", store::gbk("[服务器设置]\r\n服务器ip地址=") + address + "\r\n"));
        ExamProgramOptions options;
        options.make_server_link = [this](std::function<void(const ServerHandle&)> deliver) {
            deliver_ = std::move(deliver);
            auto link = std::make_unique<ScriptedLink>();
            link_ = link.get();
            return std::unique_ptr<ServerLink>(std::move(link));
        };
        MakeProgram(std::move(options)).OpenStartWindow();
        // A non-empty address shows that the program has already called Connect.
        ASSERT_TRUE(WaitUntil([&] { return link_ != nullptr && !link_->address.empty(); }));
    }

    // Feeds a data message through the captured callback, as if it came from the server.
    void Receive(const std::string& message) {
        deliver_({ServerMessageType::kData, message, {}});
    }

    // The demo library's two files, as the server sends them.
    std::pair<std::string, std::string> DemoLibraryFiles() {
        std::string error;
        // The library is seeded into source_ rather than dir_, so the exam folder does not already
        // hold it.
        EXPECT_TRUE(demo::SeedDemoFolder(source_.path(), error)) << error;
        const std::string edb = source_ / demo::kDemoLibraryName;
        // The contents file's name is the library's name with its last three characters replaced
        // by "EDT".
        const std::string edt = edb.substr(0, edb.size() - 3) + "EDT";
        return {store::ReadWholeFile(edb).value_or(""), store::ReadWholeFile(edt).value_or("")};
    }

    store::testing::ScratchFolder source_;
    ScriptedLink* link_ = nullptr;
    std::function<void(const ServerHandle&)> deliver_;
};

TEST_F(NetworkModeTest, ServerExamFromSettingsToScoreReport) {
    StartWithServer("10.1.2.3");
    ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
    EXPECT_EQ(link_->address, "10.1.2.3");
    EXPECT_EQ(link_->port, kExamServerPort);
    // The first and only message so far is the settings request.
    ASSERT_EQ(link_->sent.size(), 1u);
    EXPECT_EQ(link_->sent[0], BuildSettingsRequest());
    EXPECT_TRUE(session().connected);
    EXPECT_TRUE(WaitUntil([&] { return program_->start_window() == nullptr; }));

    // The second field, 600, becomes the countdown in seconds. Receiving this reply triggers the
    // library request.
    Receive(BuildSettingsReply({"", "600", "6", "4", "4", "-1", "2", "24", "16", "12", "24", "24",
                                "0", "0", "0", "1", "1"}));
    ASSERT_EQ(link_->sent.size(), 2u);
    EXPECT_EQ(link_->sent[1], BuildLibraryRequest());
    EXPECT_EQ(session().seconds_left, 600);
    EXPECT_EQ(session().library_password_in_use, store::BuiltInPassword());

    // Too early: the library is still on its way.
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    // Before the library arrives, the start button shows a wait box instead of starting.
    EXPECT_TRUE(BoxShown("请稍候...！"));

    const auto [edb, edt] = DemoLibraryFiles();
    Receive(BuildLibraryReply(edb, edt));
    EXPECT_TRUE(session().library_received);
    // The received library is saved as ksdata/net_ks.edb under the exam folder.
    EXPECT_EQ(session().library_path, dir_ / "ksdata/net_ks.edb");

    // The two queued inputs answer the login prompts in order; the first becomes the login number.
    dialogs_.QueueInput("007");
    dialogs_.QueueInput("secret");
    window().findChild<QPushButton*>("按钮_生成试卷")->click();
    ASSERT_EQ(link_->sent.size(), 3u);
    const auto login = ParseLoginRequest(link_->sent[2]);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->login_number, "007");

    // A reply whose first field is "y" passes the login and shows the confirmation box.
    Receive(BuildLoginReply({"y", store::gbk("小明"), "x"}));
    EXPECT_TRUE(BoxShown("验证通过。"));
    // The paper comes when the start timer fires; the test lets it fire.
    ASSERT_TRUE(WaitUntil([&] { return window().paper_timer()->isActive(); }));
    // The paper timer is fired by hand rather than by waiting for it.
    ASSERT_TRUE(WindowTimer::Fire(window().paper_timer()));
    ASSERT_TRUE(session().sheet_built);
    EXPECT_EQ(session().QuestionTotal(), 20);

    // A notice takes the question window's pin off before it shows.
    QuestionWindow* single = program_->OpenQuestionWindow();
    single->TogglePin();
    Receive(BuildServerNotice(store::gbk("还有十分钟")));
    EXPECT_FALSE(single->pinned());
    EXPECT_EQ(FindBox("来自服务器的通告!")->text, "还有十分钟");
    single->close();
    ASSERT_TRUE(WaitUntil([&] { return program_->question_window() == nullptr; }));

    // The two OKs and the name answer the submission's prompts. The report's name field then
    // becomes the login name with the typed name in brackets.
    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueAnswer(store::answer::kOk);
    dialogs_.QueueInput("甲");
    sheet().SubmitButton()->click();
    ASSERT_EQ(link_->sent.size(), 4u);
    const auto report = ParseScoreReport(link_->sent[3]);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 9u);
    EXPECT_EQ((*report)[1], "007");
    EXPECT_EQ((*report)[2], store::gbk("小明(甲)"));
    EXPECT_EQ((*report)[8], "0");
    EXPECT_TRUE(store::FileExists(dir_ / "成绩.csv"));
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(NetworkModeTest, FailedConnectionKeepsTheStartWindowForAnotherChoice) {
    ExamProgramOptions options;
    options.make_server_link = [this](std::function<void(const ServerHandle&)>) {
        auto link = std::make_unique<ScriptedLink>();
        link->accept_connection = false;
        link_ = link.get();
        return std::unique_ptr<ServerLink>(std::move(link));
    };
    ASSERT_TRUE(store::WriteWholeFile(dir_ / "server.ini",
                                      store::gbk("[服务器设置]\r\n服务器ip地址=nowhere\r\n")));
    MakeProgram(std::move(options)).OpenStartWindow();
    ASSERT_TRUE(WaitUntil([&] { return BoxShown("服务器连接失败！"); }));
    // The failure box closes itself after 1000 ms.
    EXPECT_EQ(FindBox("服务器连接失败！")->timeout_ms, 1000);
    ASSERT_NE(program_->start_window(), nullptr);
    EXPECT_TRUE(program_->start_window()->start_button()->isEnabled());
    EXPECT_EQ(program_->exam_window(), nullptr);
    EXPECT_FALSE(session().connected);
    EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(NetworkModeTest, LibraryRefusedByTheServerEndsTheProgram) {
    StartWithServer("10.1.2.3");
    ASSERT_TRUE(WaitUntil([&] { return program_->exam_window() != nullptr; }));
    // Here the first settings field is "-1" instead of "". The program then shows the library
    // error box and ends with code 0.
    Receive(BuildSettingsReply({"-1", "600", "6", "4", "4", "-1", "2", "24", "16", "12", "24", "24",
                                "0", "0", "0", "1", "1"}));
    EXPECT_TRUE(BoxShown("考试库错误！"));
    EXPECT_EQ(exit_codes_, std::vector<int>{0});
}

}  // namespace
}  // namespace examdesk
