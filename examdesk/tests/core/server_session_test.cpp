/*
 * Tests ServerSession, which drives the client's exchange with the exam server: connecting to the
 * address in a menu entry, fetching settings and then the library, logging in, reporting scores
 * and showing notices. The session works through four pieces the fixture holds: the ExamSession
 * state it fills, ScriptedDialogs that answer its boxes, a FakeLink that records connects and
 * sends, and a RecordingHost that logs window calls with the number of boxes shown so far. Its
 * steps come in order: StartServerEntry connects and asks for settings, a settings reply triggers
 * the library request, the library reply writes ksdata files before library_received is set, and
 * StartPaper logs in only once the library is there. Tests that give files to another user run
 * only as root.
 */
#include "core/server_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/server_address.h"
#include "core/server_notice.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/stored_text_cipher.h"

namespace examdesk {
namespace {

namespace fs = std::filesystem;
using store::gbk;
using Shown = store::ScriptedDialogs::Shown;

// This built-in password is given to every session. It is the library password whenever the
// settings reply leaves that field empty, and the key the tests decipher login passwords with.
constexpr const char* kBuiltIn = "BuiltIn8";

std::string ReadFile(const fs::path& path) { return store::testing::ReadFileBytes(path.string()); }

// Connects only while accept_connection is set and refuses to send while disconnected, so a test
// can cut the link by clearing connected.
class FakeLink : public ServerLink {
public:
    bool Connect(std::string_view address, int port) override {
        connects.emplace_back(std::string(address), port);
        connected = accept_connection;
        return connected;
    }
    bool Send(std::string_view message) override {
        if (!connected) return false;
        sent.emplace_back(message);
        return true;
    }
    // Counts disconnects, which tests check to see when the session dropped the server.
    void Disconnect() override {
        ++disconnects;
        connected = false;
    }

    bool accept_connection = true;
    bool connected = false;
    std::vector<std::pair<std::string, int>> connects;
    std::vector<std::string> sent;
    int disconnects = 0;
};

// Records what the session asked of the windows, with the number of boxes
// already shown at that moment, so that order can be checked.
class RecordingHost : public ServerSessionHost {
public:
    explicit RecordingHost(const store::ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

    void ReleasePinnedQuestionWindow() override { Log("release"); }
    void ProcessPendingEvents() override { Log("pump"); }
    void WaitPumping(int ms) override { Log("wait " + std::to_string(ms)); }
    void StartPaperTimer(int ms) override { Log("timer " + std::to_string(ms)); }
    void EndProgram(int code) override { Log("end " + std::to_string(code)); }

    std::vector<std::string> calls;

private:
    // The suffix @n is the number of boxes shown so far, so 'end 0 @1' means the program was ended
    // right after the first box.
    void Log(const std::string& what) {
        calls.push_back(what + " @" + std::to_string(dialogs_.shown().size()));
    }
    const store::ScriptedDialogs& dialogs_;
};

// Seventeen settings fields, led by the given library password, with 2700 seconds and then counts,
// totals and modes per type. A password of -1 makes the session refuse the library.
std::vector<std::string> SettingsFields(std::string password) {
    return {std::move(password), "2700", "10", "5", "5", "-1", "0", "40", "20", "10",
            "20", "0", "0", "1", "3", "0", "1"};
}

// Wraps a text as received data with no fault.
ServerHandle Data(std::string message) { return {ServerMessageType::kData, std::move(message), {}}; }

// Compares all five parts of a message box; boxes that do not pass a timeout expect 0.
void ExpectBox(const Shown& shown, const std::string& text, const std::string& caption, int style,
               int timeout_ms = 0) {
    EXPECT_EQ(shown.kind, store::ScriptedDialogs::Kind::kMessage);
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.caption, caption);
    EXPECT_EQ(shown.style, style);
    EXPECT_EQ(shown.timeout_ms, timeout_ms);
}

class ServerSessionTest : public ::testing::Test {
protected:
    ServerSessionTest() : host(dialogs), session(exam, dialogs, link, host, folder, kBuiltIn) {}

    // The entry text carries the address in parentheses, so the fixture connects to 192.168.0.7.
    void Connect() {
        ASSERT_TRUE(session.StartServerEntry(gbk("从服务器取数据(192.168.0.7)")));
    }
    // Settings with an empty password, then the library, leaving the session ready for StartPaper.
    void ReceiveLibrary() {
        Connect();
        session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
        session.HandleServerMessage(Data(BuildLibraryReply("edb bytes", "edt bytes")));
        ASSERT_TRUE(exam.library_received);
    }
    // Queues 1001 and a password for the two input boxes StartPaper shows, so the box for the
    // login reply is the third one.
    void LogIn(const std::vector<std::string>& reply_fields) {
        ReceiveLibrary();
        dialogs.QueueInput("1001");
        dialogs.QueueInput("口令");
        session.StartPaper();
        session.HandleServerMessage(Data(BuildLoginReply(reply_fields)));
    }

    // Members are built in declaration order: folder takes the scratch path, and host and session
    // come after the exam, dialogs and link they refer to.
    store::testing::ScratchFolder scratch{"server_session"};
    std::string folder = scratch.path();
    ExamSession exam;
    store::ScriptedDialogs dialogs;
    FakeLink link;
    RecordingHost host;
    ServerSession session;
};

// The address is the text after the first '(' up to, but not including, the last character,
// whatever that is. So '(a(b)' gives 'a(b', 'x(' and 'x()' give an empty address, and text without
// '(' keeps the old address.
TEST(ServerAddress, EntryTextGivesTheAddressBetweenTheFirstParenthesisAndTheLastCharacter) {
    EXPECT_EQ(ServerAddressFromEntry(gbk("从服务器取数据(host-a)"), "old"), "host-a");
    EXPECT_EQ(ServerAddressFromEntry("(a(b)", "old"), "a(b");
    EXPECT_EQ(ServerAddressFromEntry("no parenthesis", "old"), "old");
    EXPECT_EQ(ServerAddressFromEntry("x(", "old"), "");
    EXPECT_EQ(ServerAddressFromEntry("x()", "old"), "");
}

TEST(ServerAddress, DottedIpv4NeedsFourPartsOfUpToThreeDigitsEachAtMost255) {
    EXPECT_EQ(ParseDottedIpv4("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(ParseDottedIpv4("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseDottedIpv4("010.001.000.009"), 0x0A010009u);  // leading zeros stay decimal
    for (const char* name : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "1.2.3.", "1..3.4", "0001.2.3.4",
                             "a.b.c.d", "localhost", "", " 1.2.3.4"}) {
        EXPECT_FALSE(ParseDottedIpv4(name)) << name;
    }
    EXPECT_TRUE(IsValidPort(0));
    EXPECT_TRUE(IsValidPort(65535));
    EXPECT_FALSE(IsValidPort(65536));
    EXPECT_FALSE(IsValidPort(-1));
}

// The connection goes to port 9999, the only send is the settings request, and no box appears.
TEST_F(ServerSessionTest, ConnectsToTheEntryAddressOnTheExamPortAndAsksForTheSettings) {
    Connect();
    ASSERT_EQ(link.connects.size(), 1u);
    EXPECT_EQ(link.connects[0], (std::pair<std::string, int>("192.168.0.7", 9999)));
    EXPECT_EQ(link.sent, std::vector<std::string>{BuildSettingsRequest()});
    EXPECT_TRUE(exam.connected);
    EXPECT_EQ(session.server_address(), "192.168.0.7");
    EXPECT_TRUE(dialogs.shown().empty());
}

// A refused connection shows one error box that closes after 1000 ms, sends nothing and leaves
// exam.connected false.
TEST_F(ServerSessionTest, FailedConnectionShowsTheOneSecondBoxAndStaysLocal) {
    link.accept_connection = false;
    EXPECT_FALSE(session.StartServerEntry(gbk("从服务器取数据(nowhere)")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "无法连接到指定的服务器以获取考试数据，请重新选择!", "服务器连接失败！", 16, 1000);
    EXPECT_FALSE(exam.connected);
    EXPECT_TRUE(link.sent.empty());
}

// The 17 fields land in the exam's per-type slots, and each reply sends a library request. A
// second reply carrying its own password replaces the built-in one.
TEST_F(ServerSessionTest, SettingsReplyGoesIntoTheExamAndTheLibraryIsRequested) {
    Connect();
    session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
    EXPECT_EQ(exam.library_password_in_use, kBuiltIn);  // empty means the built-in password
    EXPECT_EQ(exam.seconds_left, 2700);
    const PerType counts{10, 5, 5, -1, 0}, totals{40, 20, 10, 20, 0}, modes{0, 1, 3, 0, 1};
    for (std::size_t slot = 0; slot < kServerTypeSlots; ++slot) {
        EXPECT_EQ(exam.types[slot].question_count, counts[slot]);
        EXPECT_EQ(exam.types[slot].total_score, totals[slot]);
        EXPECT_EQ(exam.types[slot].score_mode, modes[slot]);
    }
    EXPECT_EQ(link.sent.back(), BuildLibraryRequest());

    session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(gbk("自己的")))));
    EXPECT_EQ(exam.library_password_in_use, gbk("自己的"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// Password -1 refuses the library: one box, EndProgram(0) right after it, and no library request.
// The session ignores everything that follows, even a notice.
TEST_F(ServerSessionTest, RefusedLibraryEndsTheProgramAndNothingMoreIsHandled) {
    Connect();
    session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields("-1"))));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "考试库错误！");
    EXPECT_EQ(dialogs.shown()[0].style, 16);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
    EXPECT_EQ(link.sent.size(), 1u);  // no LibraryRequest

    session.HandleServerMessage(Data(BuildServerNotice("late")));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// With sixteen fields the exam keeps its default seconds_left instead of a partly read reply, and
// the program ends after the box.
TEST_F(ServerSessionTest, ShortSettingsReplyIsRejectedWithABoxInsteadOfBeingRead) {
    Connect();
    auto fields = SettingsFields("");
    fields.resize(16);
    session.HandleServerMessage(Data(BuildSettingsReply(fields)));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "从服务器收到的考试设置不完整，无法开始考试！请检查服务器后重新运行程序。",
              "考试设置错误！", 16);
    EXPECT_EQ(exam.seconds_left, ExamSession().seconds_left);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
}

// The older, longer net_ks.edb ends up holding exactly the new bytes, and the EDT half is written
// under an upper-case extension. ProcessPendingEvents runs once, before any box.
TEST_F(ServerSessionTest, LibraryIsWrittenToKsdataBeforeItCountsAsReceived) {
    fs::create_directory(fs::path(folder) / "ksdata");
    std::ofstream(fs::path(folder) / "ksdata" / "net_ks.edb") << "an older and longer library";
    Connect();
    session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
    const std::string edb("WCDB\0edb", 8), edt("\0edt\xff", 5);
    session.HandleServerMessage(Data(BuildLibraryReply(edb, edt)));

    const fs::path expected = fs::path(folder) / "ksdata" / "net_ks.edb";
    EXPECT_EQ(ReadFile(expected), edb);
    EXPECT_EQ(ReadFile(fs::path(folder) / "ksdata" / "net_ks.EDT"), edt);
    EXPECT_TRUE(exam.library_received);
    EXPECT_EQ(exam.library_path, expected.string());
    EXPECT_EQ(host.calls, std::vector<std::string>{"pump @0"});
    EXPECT_TRUE(dialogs.shown().empty());
}

// A one-part library reply is caught before any file work, so ksdata is never created.
TEST_F(ServerSessionTest, MalformedLibraryReplyEndsWithABoxAndWritesNothing) {
    Connect();
    session.HandleServerMessage(Data(std::string(server_tag::kLibraryReply) + "one part only"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "从服务器收到的考试库不完整，无法开始考试！请重新运行程序。", "考试库错误！", 16);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "ksdata"));
    EXPECT_FALSE(exam.library_received);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
}

// A plain file named ksdata blocks the folder. The box names ksdata and the program ends.
TEST_F(ServerSessionTest, LibraryThatCannotBeWrittenIsReportedNotTakenForReceived) {
    std::ofstream(fs::path(folder) / "ksdata") << "a file where the folder should be";
    Connect();
    session.HandleServerMessage(Data(BuildLibraryReply("edb", "edt")));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "考试库错误！");
    EXPECT_NE(dialogs.shown()[0].text.find("无法保存从服务器收到的考试库"), std::string::npos);
    EXPECT_NE(dialogs.shown()[0].text.find("ksdata"), std::string::npos);
    EXPECT_FALSE(exam.library_received);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
}

// The test is skipped unless lchown can give the link to uid 54321, which needs root. The other
// user's link is refused before either half is written, so net_ks.edb stays absent and the linked
// file keeps its bytes.
TEST_F(ServerSessionTest, LibraryIsNotWrittenThroughAnotherUsersLinkInTheProgramFolder) {
    const fs::path ksdata = fs::path(folder) / "ksdata";
    const fs::path victim = fs::path(folder) / "their-notes.txt";
    fs::create_directory(ksdata);
    std::ofstream(victim) << "theirs";
    fs::create_symlink(victim, ksdata / "net_ks.EDT");
    if (::lchown((ksdata / "net_ks.EDT").c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    Connect();
    session.HandleServerMessage(Data(BuildLibraryReply("edb", "edt")));

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].text.find("无法保存从服务器收到的考试库"), std::string::npos);
    EXPECT_NE(dialogs.shown()[0].text.find("其他用户建立的链接"), std::string::npos);
    EXPECT_EQ(ReadFile(victim), "theirs");
    EXPECT_FALSE(fs::exists(ksdata / "net_ks.edb")) << "neither half is written";
    EXPECT_FALSE(exam.library_received);
    EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
}

// "ksdata" itself as another user's link to a folder of his: the received
// library would replace his files. The student's own link is followed.
TEST_F(ServerSessionTest, LibraryIsNotWrittenIntoAnotherUsersFolderBehindAKsdataLink) {
    const fs::path theirs = fs::path(folder) / "their-folder";
    fs::create_directory(theirs);
    std::ofstream(theirs / "net_ks.edb") << "their library";
    const fs::path ksdata = fs::path(folder) / "ksdata";
    fs::create_directory_symlink(theirs, ksdata);
    // Needs root to give the link to uid 54321. The box must name the link's own path.
    if (::lchown(ksdata.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    Connect();
    session.HandleServerMessage(Data(BuildLibraryReply("edb", "edt")));

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_NE(dialogs.shown()[0].text.find("无法保存从服务器收到的考试库"), std::string::npos);
    EXPECT_NE(dialogs.shown()[0].text.find("其他用户建立的链接"), std::string::npos);
    EXPECT_NE(dialogs.shown()[0].text.find(ksdata.string()), std::string::npos) << "names the link";
    EXPECT_EQ(ReadFile(theirs / "net_ks.edb"), "their library");
    EXPECT_FALSE(fs::exists(theirs / "net_ks.EDT"));
    EXPECT_FALSE(exam.library_received);

}

// "ksdata" made first by someone else in a shared program folder (mkdir -m
// 1777 ksdata), or open to other writers: whoever may replace net_ks.edb
// there would set the student's paper. Refused like a link, with the
// folder named; nothing is written into it.
TEST_F(ServerSessionTest, AKsdataFolderAnotherUserOwnsOrMayWriteIsRefusedAndNamed) {
    // Each case gets its own program folder and session. The folder is made 0700, then given its
    // owner and group, then its mode. Only the last case, owned by the effective user and writable
    // by it alone, is used.
    constexpr uid_t kOtherUser = 54321;
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* refusal;  // nullptr: the folder is used
    };
    const Case cases[] = {
        {"another user's, open to all", kOtherUser, kOtherUser, 01777, "其他用户建立的文件夹"},
        {"another user's, closed", kOtherUser, kOtherUser, 0755, "其他用户建立的文件夹"},
        {"the student's, open to all", ::geteuid(), ::getegid(), 0777, "其他用户也可以写入"},
        {"the student's, open to another group", ::geteuid(), kOtherUser, 0775, "其他用户也可以写入"},
        {"the student's, for himself", ::geteuid(), ::getegid(), 0755, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store::testing::ScratchFolder program{"ksdata_owner"};
        const fs::path ksdata = fs::path(program.path()) / "ksdata";
        ASSERT_EQ(::mkdir(ksdata.c_str(), 0700), 0);
        if (::chown(ksdata.c_str(), c.owner, c.group) != 0) GTEST_SKIP() << "chown needs root";
        ASSERT_EQ(::chmod(ksdata.c_str(), c.mode), 0);
        ExamSession exam;
        store::ScriptedDialogs dialogs;
        FakeLink link;
        RecordingHost host(dialogs);
        ServerSession session(exam, dialogs, link, host, program.path(), kBuiltIn);
        ASSERT_TRUE(session.StartServerEntry("(127.0.0.1)"));
        session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
        session.HandleServerMessage(Data(BuildLibraryReply("edb bytes", "edt bytes")));
        if (c.refusal == nullptr) {
            EXPECT_TRUE(exam.library_received);
            EXPECT_EQ(ReadFile(ksdata / "net_ks.edb"), "edb bytes");
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].caption, "考试库错误！");
        EXPECT_NE(dialogs.shown()[0].text.find("无法保存从服务器收到的考试库"), std::string::npos);
        EXPECT_NE(dialogs.shown()[0].text.find(c.refusal), std::string::npos) << dialogs.shown()[0].text;
        EXPECT_NE(dialogs.shown()[0].text.find(ksdata.string()), std::string::npos) << "names the folder";
        // A refused folder is left empty.
        EXPECT_TRUE(fs::is_empty(ksdata));
        EXPECT_FALSE(exam.library_received);
        EXPECT_EQ(host.calls, std::vector<std::string>{"end 0 @1"});
    }
}

// With the umask cleared, the folder the session makes must still be exactly 0755 and owned by the
// effective user. The old mask is restored before the checks, so later tests are not affected.
TEST_F(ServerSessionTest, AKsdataFolderTheProgramMakesIsTheStudentsAloneWhateverTheUmask) {
    const mode_t old_mask = ::umask(0);
    ReceiveLibrary();
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat((fs::path(folder) / "ksdata").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// A ksdata link made by the student is followed, and both halves land in the folder it points to.
TEST_F(ServerSessionTest, TheStudentsOwnKsdataLinkLeadsTheLibraryWhereItPoints) {
    const fs::path own = fs::path(folder) / "own-folder";
    fs::create_directory(own);
    fs::create_directory_symlink(own, fs::path(folder) / "ksdata");
    ReceiveLibrary();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(ReadFile(own / "net_ks.edb"), "edb bytes");
    EXPECT_EQ(ReadFile(own / "net_ks.EDT"), "edt bytes");
}

// Before the library arrives, StartPaper only shows a wait box that closes after 4000 ms. Nothing
// beyond the settings request is sent.
TEST_F(ServerSessionTest, StartPaperBeforeTheLibraryArrivedAsksToWait) {
    Connect();
    session.StartPaper();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "试卷尚未接收完毕,请稍候...", "请稍候...！", 0, 4000);
    EXPECT_EQ(link.sent.size(), 1u);
}

// Number and password are asked in two boxes. The password travels enciphered and deciphers with
// kBuiltIn.
TEST_F(ServerSessionTest, StartPaperSendsTheNumberAndTheEncipheredPassword) {
    ReceiveLibrary();
    dialogs.QueueInput("1001");
    dialogs.QueueInput("口令");
    session.StartPaper();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, store::ScriptedDialogs::Kind::kInput);
    EXPECT_EQ(dialogs.shown()[0].text, "请输入你的登录编号：");
    EXPECT_EQ(dialogs.shown()[0].caption, "输入编号");
    EXPECT_EQ(dialogs.shown()[1].kind, store::ScriptedDialogs::Kind::kPassword);
    EXPECT_EQ(dialogs.shown()[1].text, "请输入你的密码：");
    EXPECT_EQ(dialogs.shown()[1].caption, "输入密码");
    const auto request = ParseLoginRequest(link.sent.back());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->login_number, "1001");
    EXPECT_EQ(store::DesDecipherText(request->enciphered_password, kBuiltIn), gbk("口令"));

    // Cancelling the number box keeps the number; cancelling the password sends an empty one.
    dialogs.QueueInput(std::nullopt);
    dialogs.QueueInput(std::nullopt);
    session.StartPaper();
    const auto again = ParseLoginRequest(link.sent.back());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->login_number, "1001");
    EXPECT_EQ(store::DesDecipherText(again->enciphered_password, kBuiltIn), "");
}

// No number was entered before, so cancelling leaves it empty. The result is a refusal box and a
// disconnect, with no password box and no send.
TEST_F(ServerSessionTest, EmptyLoginNumberIsRefusedAndDisconnects) {
    ReceiveLibrary();
    const std::size_t sent_before = link.sent.size();
    dialogs.QueueInput(std::nullopt);
    session.StartPaper();
    ASSERT_EQ(dialogs.shown().size(), 2u);  // number box, refusal; no password box
    ExpectBox(dialogs.shown()[1], "验证没有通过！", "不是有效用户", 16);
    EXPECT_EQ(link.disconnects, 1);
    EXPECT_EQ(link.sent.size(), sent_before);
}

// The third box asks the student to confirm number and name. After Yes, the host waits 50 ms and
// starts the paper timer at 100 ms, both after that box, and the link stays up.
TEST_F(ServerSessionTest, AcceptedLoginConfirmedWithYesStartsThePaperTimer) {
    dialogs.QueueAnswer(store::answer::kYes);
    LogIn({"y", gbk("张三"), "x"});
    ASSERT_EQ(dialogs.shown().size(), 3u);
    ExpectBox(dialogs.shown()[2],
              "你的编号是:[1001],用户名是:[张三]，你的信息正确吗？如果正确，将开始考试，否则，请重新运行程序！",
              "验证通过。", 64 + 4);
    EXPECT_EQ(exam.server_user_name, gbk("张三"));
    EXPECT_EQ(std::vector<std::string>(host.calls.end() - 2, host.calls.end()),
              (std::vector<std::string>{"wait 50 @3", "timer 100 @3"}));
    EXPECT_EQ(link.disconnects, 0);
}

// Answering No ends the program right after the confirmation box.
TEST_F(ServerSessionTest, AcceptedLoginAnsweredNoEndsTheProgram) {
    dialogs.QueueAnswer(store::answer::kNo);
    LogIn({"y", "name", "x"});
    EXPECT_EQ(host.calls.back(), "end 0 @3");
}

// A two-field reply is malformed and gets the broader refusal text, while an n reply gets the
// plain refusal with 0x10000 added to its style. Only the number is queued, so the password box
// gets no answer. Either way the link is dropped.
TEST_F(ServerSessionTest, RefusedLoginsShowTheirBoxAndDisconnect) {
    struct Case {
        std::vector<std::string> fields;
        std::string text, caption;
        int style;
    };
    const std::vector<Case> cases = {
        {{"y", "name"}, "验证没有通过,服务器目前不接受登录，或不是有效用户！", "验证没有通过", 16},
        {{"n", "name", "x"}, "验证没有通过！", "不是有效用户", 16 + 0x10000},
    };
    for (const Case& c : cases) {
        ExamSession exam;
        store::ScriptedDialogs dialogs;
        FakeLink link;
        RecordingHost host(dialogs);
        ServerSession session(exam, dialogs, link, host, folder, kBuiltIn);
        ASSERT_TRUE(session.StartServerEntry("(127.0.0.1)"));
        session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
        session.HandleServerMessage(Data(BuildLibraryReply("e", "t")));
        dialogs.QueueInput("7");
        session.StartPaper();
        session.HandleServerMessage(Data(BuildLoginReply(c.fields)));
        ASSERT_EQ(dialogs.shown().size(), 3u) << c.text;
        ExpectBox(dialogs.shown()[2], c.text, c.caption, c.style);
        EXPECT_EQ(link.disconnects, 1) << c.text;
        EXPECT_TRUE(exam.connected);  // stays set: the student must restart
    }
}

// ReleasePinnedQuestionWindow runs before the notice box, as '@0' shows.
TEST_F(ServerSessionTest, NoticeReleasesThePinnedQuestionWindowBeforeItShows) {
    Connect();
    session.HandleServerMessage(Data(BuildServerNotice(gbk("考试还剩十分钟"))));
    EXPECT_EQ(host.calls, std::vector<std::string>{"release @0"});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "考试还剩十分钟", "来自服务器的通告!", 64);
}

// The closed event shows a box but leaves exam.connected set. A later StartPaper still asks both
// boxes, then refuses to log in without sending.
TEST_F(ServerSessionTest, ClosedConnectionIsToldAndLaterLoginsReachNobody) {
    ReceiveLibrary();
    link.connected = false;
    session.HandleServerMessage({ServerMessageType::kClosed, {}, {}});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "与服务器断开!", "信息：", 0);
    EXPECT_TRUE(exam.connected);

    const std::size_t sent_before = link.sent.size();
    dialogs.QueueInput("1001");
    dialogs.QueueInput("pw");
    session.StartPaper();
    ASSERT_EQ(dialogs.shown().size(), 4u);  // number and password are asked again
    ExpectBox(dialogs.shown()[3], "与服务器的连接已断开，无法登录！请重新运行程序。", "未连接服务器", 16);
    EXPECT_EQ(link.sent.size(), sent_before);
}

// Two rejections in a row show one warning box. After the unknown data, the no-connection event
// and the login request in between, which show nothing, a further rejection shows a second box. No
// host call is made.
TEST_F(ServerSessionTest, RejectedDataGivesOneBoxPerBurstAndOtherEventsNone) {
    Connect();
    const ServerHandle rejected{ServerMessageType::kRejected, {}, FrameFault::kBadEnvelope};
    session.HandleServerMessage(rejected);
    session.HandleServerMessage(rejected);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    ExpectBox(dialogs.shown()[0], "从服务器收到的数据有误，已丢弃。如果考试无法继续，请重新运行程序。", "数据错误", 48);

    session.HandleServerMessage(Data("~!torvek__something0 unknown"));
    session.HandleServerMessage({ServerMessageType::kNoConnection, {}, {}});
    session.HandleServerMessage(Data(BuildLoginRequest("1", "2", "3")));  // not for the client
    EXPECT_EQ(dialogs.shown().size(), 1u);
    session.HandleServerMessage(rejected);
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(host.calls.empty());
}

// kMessageTooLarge gets its own library error box every time, not once per run. It neither ends
// the program nor creates ksdata.
TEST_F(ServerSessionTest, LibraryLargerThanAnyExamLibraryIsRefusedWithItsOwnBoxEachTime) {
    Connect();
    session.HandleServerMessage(Data(BuildSettingsReply(SettingsFields(""))));
    const ServerHandle too_large{ServerMessageType::kRejected, {}, FrameFault::kMessageTooLarge};
    session.HandleServerMessage(too_large);
    session.HandleServerMessage(too_large);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    for (const Shown& shown : dialogs.shown()) {
        ExpectBox(shown,
                  "从服务器收到的数据超过512MB，不可能是考试库，已拒收，没有写入任何文件。"
                  "请检查服务器上的考试库后重新运行程序。",
                  "考试库错误！", 16);
    }
    EXPECT_FALSE(fs::exists(fs::path(folder) / "ksdata"));
    EXPECT_FALSE(exam.library_received);
    EXPECT_TRUE(host.calls.empty());
}

// Over a connected link the report is sent unchanged and true comes back. With the link down, the
// result is false and a warning box that the local score record is unaffected.
TEST_F(ServerSessionTest, ScoreReportGoesOutOrTheStudentIsTold) {
    LogIn({"y", gbk("张三"), "x"});
    const std::string report = BuildScoreReport({"20240102_030405", "1001", gbk("张三(李四)"), 87.5f, {}});
    ASSERT_TRUE(session.SendScoreReport(report));
    EXPECT_EQ(link.sent.back(), report);

    link.connected = false;
    const std::size_t boxes = dialogs.shown().size();
    EXPECT_FALSE(session.SendScoreReport(report));
    ASSERT_EQ(dialogs.shown().size(), boxes + 1);
    ExpectBox(dialogs.shown().back(), "与服务器的连接已断开，成绩未能上报到服务器！本机的成绩记录不受影响。",
              "未连接服务器", 48);
}

}  // namespace
}  // namespace examdesk

namespace examdesk {
namespace {

// Once logged in with the sheet built, the session ignores every listed message silently: no box,
// no end, no disconnect, no rewritten library and no reset time. Only a notice is still shown.
TEST_F(ServerSessionTest, NothingTheServerSendsEndsAnExamInProgress) {
    dialogs.QueueAnswer(store::answer::kYes);
    LogIn({"y", "name", "x"});
    // Confirms the login reached the paper timer before the recorded calls and boxes are cleared.
    ASSERT_EQ(host.calls.back(), "timer 100 @3");
    exam.sheet_built = true;  // the paper timer's tick built the paper
    host.calls.clear();
    dialogs.Clear();
    const fs::path edb = fs::path(folder) / "ksdata" / "net_ks.edb";

    const std::string tag(server_tag::kSettingsReply);
    const std::vector<std::string> messages = {
        tag + "garbage",                              // malformed settings
        BuildSettingsReply(SettingsFields("-1")),     // the library refused
        BuildSettingsReply(SettingsFields("")),       // settings out of turn
        std::string(server_tag::kLibraryReply) + "x", // malformed library
        BuildLibraryReply("other", "other"),          // a library out of turn
        BuildLoginReply({"n", "name", "x"}),          // a refusal out of turn
        BuildLoginReply({"y", "name", "x"}),          // a second confirmation
    };
    for (const std::string& message : messages) session.HandleServerMessage(Data(message));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(link.disconnects, 0);
    EXPECT_EQ(ReadFile(edb), "edb bytes");
    EXPECT_EQ(exam.seconds_left, 2700);

    // What is meant for the student still reaches them.
    session.HandleServerMessage(Data(BuildServerNotice(gbk("交卷前请检查"))));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "交卷前请检查");
}

// A 20 MB notice is cut to kNoticeShownCharacters, followed by the cut line. notices_left_out adds
// a line stating the count.
TEST_F(ServerSessionTest, HugeNoticeShowsWhatAPersonReadsAndSaysTheRestWasLeftOut) {
    Connect();
    const std::string huge(20 * 1024 * 1024, 'x');
    session.HandleServerMessage(Data(BuildServerNotice(huge)));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              std::string(kNoticeShownCharacters, 'x') + "\n" + kNoticeCutLine);

    ServerHandle counted = Data(BuildServerNotice(gbk("考试还剩十分钟")));
    counted.notices_left_out = 7;
    session.HandleServerMessage(counted);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text,
              "考试还剩十分钟\n（服务器发来的通告太多，另有 7 条没有显示）");
}

// gbk builds the bytes the server sends, while boxes are compared with plain literals. A
// double-byte character counts once, a cut never splits one, and the cut line appears only when
// text remains past the bound. Every case also goes through NoticeWorthKeeping, whose trimmed
// message must give the same box.
TEST(ServerNotice, BoxTextIsCutAtACharacterAndOnlyWhenThereIsMore) {
    const std::string tag(server_tag::kServerNotice);
    const std::string cut = std::string("\n") + kNoticeCutLine;
    const std::string full(kNoticeShownCharacters, 'a');
    const std::string chinese_full = [] {
        std::string text;
        for (std::size_t i = 0; i < kNoticeShownCharacters; ++i) text += gbk("考");
        return text;
    }();
    std::string chinese_shown;
    for (std::size_t i = 0; i < kNoticeShownCharacters; ++i) chinese_shown += "考";
    struct Case {
        const char* name;
        std::string payload;
        std::string box;
    };
    // With N = kNoticeShownCharacters, N-1 single bytes plus two double-byte characters leave room
    // for only the first of the two. It is kept whole and the cut line follows.
    const Case cases[] = {
        {"empty", "", ""},
        {"short", gbk("十分钟"), "十分钟"},
        {"exactly the bound", full, full},
        {"one more", full + "b", full + cut},
        {"double-byte at the edge kept whole",
         std::string(kNoticeShownCharacters - 1, 'a') + gbk("考试"),
         std::string(kNoticeShownCharacters - 1, 'a') + "考" + cut},
        {"double-byte characters count once", chinese_full, chinese_shown},
        {"double-byte, one more", chinese_full + "x", chinese_shown + cut},
        {"text ends at its NUL", full + std::string(1, '\0') + "hidden", full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = tag + c.payload;
        EXPECT_EQ(NoticeBoxText(message), c.box);
        // What a waiting notice keeps shows the same box.
        EXPECT_EQ(NoticeBoxText(NoticeWorthKeeping(message)), c.box);
    }
    // A 1 MiB notice is trimmed to at most the tag, two bytes per shown character and two more.
    // That leaves room for one further double-byte character.
    EXPECT_LE(NoticeWorthKeeping(tag + std::string(1 << 20, 'x')).size(),
              kServerTagSize + 2 * kNoticeShownCharacters + 2);
}

}  // namespace
}  // namespace examdesk
