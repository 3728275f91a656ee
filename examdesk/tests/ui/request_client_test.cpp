// The exam-server exchange over a real TCP connection: RequestClient and
// ServerSession against a test server on 127.0.0.1, driven by the Qt event
// loop as in the program.
#include "net/request_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <array>
#include <functional>
#include <filesystem>
#include <optional>

#include "core/server_messages.h"
#include "core/server_notice.h"
#include "core/server_session.h"
#include "core/submission_record.h"
#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/file_bytes.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/stored_text_cipher.h"
#include "tests/ui/support/test_exam_server.h"

namespace examdesk {
namespace {

namespace fs = std::filesystem;
using store::gbk;
using testing::TestExamServer;

// Passed to every ServerSession as its built-in password; the responder deciphers the login
// password with the same text, so both sides must agree on it.
constexpr const char* kBuiltIn = "BuiltIn8";
// Upper bound in milliseconds for every qWaitFor on network progress; the waits end as soon as
// their condition holds, so this only limits how long a failing test hangs.
constexpr int kWaitMs = 5000;

// Reads a whole file as raw bytes so library files written by the session can be compared byte for
// byte with what the server sent.
std::string ReadFile(const fs::path& path) { return store::testing::ReadFileBytes(path.string()); }

// Builds deterministic filler whose bytes follow (i * 31 + seed) % 251, so payloads differ by seed
// and a misplaced or dropped byte is visible; for seed 1 the first bytes are 1, 32, 63.
std::string Bytes(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) % 251);
    return bytes;
}

// Host that performs no window or process actions: events are pumped through the Qt loop, and the
// paper timer and program exit are only recorded, so tests can assert on them without ending the
// test process.
class LoopHost : public ServerSessionHost {
public:
    void ReleasePinnedQuestionWindow() override {}
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
    void WaitPumping(int ms) override { QTest::qWait(ms); }
    void StartPaperTimer(int ms) override { paper_timer_ms = ms; }
    void EndProgram(int code) override { exit_code = code; }

    std::optional<int> paper_timer_ms;
    std::optional<int> exit_code;
};

// Each test gets its own server, client, scratch folder and session; the session takes its
// collaborators by constructor argument, so they are declared before it and are built first.
class ExamServerExchange : public ::testing::Test {
protected:
    // server is a member declared before session, so its port is known here; the handler counts
    // calls made off the GUI thread, because every message must reach the session on the thread
    // that runs the event loop.
    ExamServerExchange() : session(exam, dialogs, client, host, folder, kBuiltIn) {
        session.UsePortForTests(server.port());
        client.SetHandler([this](const ServerHandle& handle) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++off_thread_calls;
            session.HandleServerMessage(handle);
        });
        server.SetResponder([this](TestExamServer& s, const std::string& message) { Respond(s, message); });
    }

    // Plays the exam server: each request kind gets one reply and any other message gets none, so
    // a test sees exactly which requests the client made by reading server.received().
    void Respond(TestExamServer& s, const std::string& message) {
        switch (ClassifyServerMessage(message)) {
            case ServerMessageKind::kSettingsRequest: s.Send(BuildSettingsReply(settings_fields)); break;
            case ServerMessageKind::kLibraryRequest:
                // An empty raw_library_reply means the normal library reply built from edb and
                // edt; any other value is sent without framing, which lets a test forge chunk
                // headers.
                if (raw_library_reply.empty()) {
                    s.Send(BuildLibraryReply(edb, edt));
                } else {
                    s.SendRaw(raw_library_reply);
                }
                break;
            case ServerMessageKind::kLoginRequest: {
                const auto request = ParseLoginRequest(message);
                // The login is known only for number 1001 with the password that deciphers to
                // gbk("口令"); anything else gets the three-field refusal {"n", "", ""}.
                const bool known = request && request->login_number == "1001" &&
                                   store::DesDecipherText(request->enciphered_password, kBuiltIn) ==
                                       gbk("口令");
                s.Send(BuildLoginReply(known ? login_reply : std::vector<std::string>{"n", "", ""}));
                break;
            }
            default: break;
        }
    }

    // Success needs both the entry call to return true and the server to see a connection within
    // kWaitMs; the library is not yet awaited here.
    bool Connect() {
        return session.StartServerEntry(gbk("从服务器取数据(127.0.0.1)")) &&
               QTest::qWaitFor([&] { return server.has_client(); }, kWaitMs);
    }
    bool ReceiveLibrary() {
        return Connect() && QTest::qWaitFor([&] { return exam.library_received; }, kWaitMs);
    }
    // The two queued inputs are taken in order by StartPaper, login number first and password
    // second, so the queue order must match the prompts.
    void TypeLogin() {
        dialogs.QueueInput("1001");
        dialogs.QueueInput("口令");
        session.StartPaper();
    }
    // Returns an empty string when no box has been shown, so tests can compare it without first
    // checking the count.
    std::string LastBoxText() const {
        const auto texts = dialogs.MessageTexts();
        return texts.empty() ? std::string() : texts.back();
    }

    // Field 1 "2700.9" becomes seconds_left 2700 in the first test, and a test that sets field 0
    // to "-1" gets the library refused and the program ended.
    std::vector<std::string> settings_fields = {"", "2700.9", "10", "5", "5", "-1", "0", "40", "20", "10",
                                                "20", "0", "0", "1", "3", "0", "1"};
    std::string edb = Bytes(20000, 1);  // more than two chunks
    std::string edt = Bytes(3000, 2);
    std::vector<std::string> login_reply = {"y", gbk("张三"), "x"};
    // Stays empty unless a test wants a hand-made library reply.
    std::string raw_library_reply;  // sent as it stands instead of the library

    store::testing::ScratchFolder scratch{"request_client"};
    std::string folder = scratch.path();
    TestExamServer server;
    RequestClient client;
    ExamSession exam;
    store::ScriptedDialogs dialogs;
    LoopHost host;
    ServerSession session;
    int off_thread_calls = 0;
};

// Full happy path: settings, a 20000-byte library and a login, then a score report, giving exactly
// four requests, seen in that order by the server.
TEST_F(ExamServerExchange, SettingsLibraryLoginAndScoreReportOverTcp) {
    ASSERT_TRUE(ReceiveLibrary());
    // The fractional second in "2700.9" is dropped, not rounded.
    EXPECT_EQ(exam.seconds_left, 2700);
    EXPECT_EQ(exam.library_password_in_use, kBuiltIn);
    EXPECT_EQ(exam.Slot(kMultipleChoice).score_mode, 1);
    EXPECT_EQ(ReadFile(fs::path(folder) / "ksdata" / "net_ks.edb"), edb);
    EXPECT_EQ(ReadFile(fs::path(folder) / "ksdata" / "net_ks.EDT"), edt);
    EXPECT_EQ(exam.library_path, (fs::path(folder) / "ksdata" / "net_ks.edb").string());

    // Answers yes to the confirmation box that shows the user name, so the paper timer is started.
    dialogs.QueueAnswer(store::answer::kYes);
    TypeLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.paper_timer_ms.has_value(); }, kWaitMs));
    EXPECT_EQ(*host.paper_timer_ms, 100);
    EXPECT_EQ(exam.server_user_name, gbk("张三"));
    EXPECT_EQ(LastBoxText(),
              "你的编号是:[1001],用户名是:[张三]，你的信息正确吗？如果正确，将开始考试，否则，请重新运行程序！");

    // The submission composes the report from the scored paper; the session sends it.
    const std::array<float, kTypeSlotCount> scores = {40, 20.5f, 10, 17, 0};
    for (int slot = 0; slot < kTypeSlotCount; ++slot) exam.types[slot].type_score = scores[slot];
    // The name typed at submission is added in parentheses after the server's user name in the
    // report, giving 张三(李四).
    dialogs.QueueInput("李四");
    const SubmissionRecord record = RecordSubmission(exam, dialogs, folder);
    ASSERT_TRUE(record.score_report);
    ASSERT_TRUE(session.SendScoreReport(*record.score_report));
    // The fourth message is the score report; the first three are the settings, library and login
    // requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() == 4; }, kWaitMs));
    const auto fields = ParseScoreReport(server.received()[3]);
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[0].size(), 15u);
    EXPECT_EQ(std::vector<std::string>(fields->begin() + 1, fields->end()),
              (std::vector<std::string>{"1001", gbk("张三(李四)"), "87.5", "40", "20.5", "10", "17", "0"}));
    EXPECT_EQ(ClassifyServerMessage(server.received()[0]), ServerMessageKind::kSettingsRequest);
    EXPECT_EQ(ClassifyServerMessage(server.received()[1]), ServerMessageKind::kLibraryRequest);
    EXPECT_EQ(ClassifyServerMessage(server.received()[2]), ServerMessageKind::kLoginRequest);
    EXPECT_EQ(server.rejected(), 0);
    EXPECT_EQ(off_thread_calls, 0);
    EXPECT_FALSE(host.exit_code);
}

// A login reply with two fields instead of three counts as a refusal, so the client closes the
// connection and no paper timer starts.
TEST_F(ExamServerExchange, LoginReplyWithTwoFieldsIsRefusedAndTheClientSaysGoodbye) {
    login_reply = {"y", "name"};
    ASSERT_TRUE(ReceiveLibrary());
    TypeLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.client_sent_close(); }, kWaitMs));
    EXPECT_EQ(LastBoxText(), "验证没有通过,服务器目前不接受登录，或不是有效用户！");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(host.paper_timer_ms);
}

// The password typed here does not decipher to the expected one, so the responder sends the
// refusal reply.
TEST_F(ExamServerExchange, WrongPasswordIsRefusedAndTheClientSaysGoodbye) {
    ASSERT_TRUE(ReceiveLibrary());
    dialogs.QueueInput("1001");
    dialogs.QueueInput("wrong");
    session.StartPaper();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.client_sent_close(); }, kWaitMs));
    EXPECT_EQ(dialogs.shown().back().caption, "不是有效用户");
    EXPECT_EQ(LastBoxText(), "验证没有通过！");
    EXPECT_FALSE(client.IsConnected());
}

// The settings reply alone ends the program with code 0 after the library error box.
TEST_F(ExamServerExchange, LibraryRefusedWithMinusOneEndsTheProgram) {
    settings_fields[0] = "-1";
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.exit_code.has_value(); }, kWaitMs));
    EXPECT_EQ(*host.exit_code, 0);
    EXPECT_EQ(dialogs.shown().back().caption, "考试库错误！");
    // Gives a stray library request time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(server.received().size(), 1u);  // no LibraryRequest
}

// Runs once for a close envelope from the server and once for a dropped connection; each pass uses
// a fresh server and session but the same client, whose handler is pointed at the fresh session.
TEST_F(ExamServerExchange, ServerClosingIsToldAndLaterLoginsReachNobody) {
    for (const bool with_envelope : {true, false}) {
        SCOPED_TRACE(with_envelope ? "close envelope" : "connection shut");
        TestExamServer other;
        other.SetResponder([this](TestExamServer& s, const std::string& m) { Respond(s, m); });
        ExamSession other_exam;
        store::ScriptedDialogs boxes;
        ServerSession fresh(other_exam, boxes, client, host, folder, kBuiltIn);
        fresh.UsePortForTests(other.port());
        client.SetHandler([&fresh](const ServerHandle& handle) { fresh.HandleServerMessage(handle); });
        ASSERT_TRUE(fresh.StartServerEntry("(127.0.0.1)"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return other_exam.library_received; }, kWaitMs));

        if (with_envelope) {
            other.SendClose();
        } else {
            other.DropConnection();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.MessageTexts().empty(); }, kWaitMs));
        EXPECT_EQ(boxes.MessageTexts().back(), "与服务器断开!");
        EXPECT_EQ(boxes.shown().back().caption, "信息：");
        EXPECT_FALSE(client.IsConnected());
        // The exam's connected flag is expected to stay true after the disconnect; the later login
        // is refused because the client is no longer connected.
        EXPECT_TRUE(other_exam.connected);

        boxes.QueueInput("1001");
        boxes.QueueInput("口令");
        fresh.StartPaper();
        EXPECT_EQ(boxes.MessageTexts().back(), "与服务器的连接已断开，无法登录！请重新运行程序。");
        QTest::qWait(50);
        // Only the settings and library requests ever reached this server; the login after the
        // disconnect sent nothing.
        EXPECT_EQ(other.received().size(), 2u);  // settings and library requests only
    }
}

TEST_F(ExamServerExchange, GarbledOrStalledDataIsReportedAndTheConnectionGoesOn) {
    // A chunk left half-sent for 200 ms is reported as a data error.
    client.SetStallTimeout(200);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return exam.library_received; }, kWaitMs));

    // A well-framed message whose content fails to parse brings one 数据错误 box and the connection
    // stays open, shown by the next notice arriving.
    server.SendRaw(*MakeChunks("0099", "<Msg0099>x</Msg0099>"));  // not a number
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 1; }, kWaitMs));
    EXPECT_EQ(dialogs.shown().back().caption, "数据错误");

    server.Send(BuildServerNotice(gbk("通告一")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 2; }, kWaitMs));
    EXPECT_EQ(LastBoxText(), "通告一");

    const std::string stalled = *MakeChunks("0100", MakeEnvelope("0100", BuildServerNotice("lost")));
    // Thirty bytes cut off inside a chunk; after the stall timeout the partial data is dropped
    // with a box, and the notice that follows is still read correctly.
    server.SendRaw(stalled.substr(0, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 3; }, kWaitMs));
    EXPECT_EQ(dialogs.shown().back().caption, "数据错误");

    server.Send(BuildServerNotice(gbk("通告二")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 4; }, kWaitMs));
    EXPECT_EQ(LastBoxText(), "通告二");
    EXPECT_TRUE(client.IsConnected());
}

// A chunk of a message whose header announces `total` bytes.
std::string ChunkAnnouncing(uint32_t total, uint32_t index, const std::string& data) {
    // A chunk header is "EMSG0077" followed by total, index and data size, each four bytes little
    // endian, 20 bytes in all; the announced 600 MiB, 629145600 or 0x25800000, is written as 00 00
    // 80 25.
    std::string chunk = "EMSG0077";
    for (uint32_t value : {total, index, static_cast<uint32_t>(data.size())}) {
        for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return chunk + data;
}

TEST_F(ExamServerExchange, LibraryAnnouncedLargerThan512MBIsRefusedAndNothingIsWritten) {
    const std::string data(8192, 'L');
    const uint32_t announced = 600u * 1024 * 1024;
    // Four chunks of 8192 bytes each, all announcing a total above 512 MB; the first one is
    // refused and the others must not bring more boxes.
    for (uint32_t index = 0; index < 4; ++index) raw_library_reply += ChunkAnnouncing(announced, index, data);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 1; }, kWaitMs));
    EXPECT_EQ(dialogs.shown().back().caption, "考试库错误！");
    EXPECT_NE(LastBoxText().find("超过512MB"), std::string::npos) << LastBoxText();
    // The chunks after the first bring no further box.
    server.Send(BuildServerNotice(gbk("通告")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 2; }, kWaitMs));
    EXPECT_EQ(LastBoxText(), "通告");
    EXPECT_FALSE(exam.library_received);
    // No ksdata folder exists, so the refusal happened before any library file was opened.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "ksdata"));
    EXPECT_TRUE(client.IsConnected());
}

// The stall is judged by the installed clock: real time that passes with
// the clock standing still gives nothing up, and a pause between two
// chunks gives up nothing however long it is.
TEST_F(ExamServerExchange, OnlyAChunkThatStopsArrivingIsGivenUp) {
    // The fake clock is installed only for this scope; QTest::qWait still passes real time, which
    // the stall check must ignore.
    store::FakeClock clock;
    const store::ScopedClock use_clock(clock);
    client.SetStallTimeout(50);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return exam.library_received; }, kWaitMs));

    const std::string long_notice(9000, 'n');
    const std::string two_chunks = *MakeChunks("0100", MakeEnvelope("0100", BuildServerNotice(long_notice)));
    // The first chunk is its 20-byte header plus 8192 data bytes; the 9000-character notice needs
    // a second chunk, so after this cut the client stands on a chunk boundary.
    const std::size_t first_chunk = 20 + 8192;
    server.SendRaw(two_chunks.substr(0, first_chunk));
    QTest::qWait(200);
    // An hour on the clock between whole chunks must not count as a stall, since no chunk is
    // partly received.
    clock.AdvanceTicks(60 * 60 * 1000);
    QTest::qWait(200);
    server.SendRaw(two_chunks.substr(first_chunk));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 1; }, kWaitMs));
    // The notice is shown only after both chunks arrive, and only once.
    EXPECT_EQ(LastBoxText(), NoticeBoxText(BuildServerNotice(long_notice)));  // shown once whole

    const std::string stalled = *MakeChunks("0101", MakeEnvelope("0101", BuildServerNotice("lost")));
    server.SendRaw(stalled.substr(0, 30));
    QTest::qWait(200);
    EXPECT_EQ(dialogs.MessageTexts().size(), 1u);
    // 51 ticks passes the 50 ms stall timeout while a chunk is half received, so the data error is
    // reported now and not during the real-time wait above.
    clock.AdvanceTicks(51);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.MessageTexts().size() == 2; }, kWaitMs));
    EXPECT_EQ(dialogs.shown().back().caption, "数据错误");
    EXPECT_TRUE(client.IsConnected());
}

// depth records how deeply handler calls are nested: a message handled inside another handler's
// wait runs at depth 2.
TEST_F(ExamServerExchange, MessagesArrivingDuringAHandlersBoxWaitTheirTurnButNoticesDoNot) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return exam.library_received; }, kWaitMs));
    // The first message's box lets events run, as a modal box does. A reply
    // arriving meanwhile must not be handled inside it; a notice arriving
    // after that reply is shown at once, over the open box, and a notice
    // arriving while that notice's box is open waits for it to close.
    const std::string reply = BuildLoginReply({"n", "", ""});
    const std::string notice = BuildServerNotice("at once");
    const std::string second_notice = BuildServerNotice("over that");
    int depth = 0;
    std::vector<std::pair<std::string, int>> seen;  // message, depth it was handled at
    client.SetHandler([&](const ServerHandle& handle) {
        ++depth;
        seen.emplace_back(handle.data, depth);
        if (handle.data == "first") {
            server.Send(reply);
            server.Send(notice);
            QTest::qWait(200);
        } else if (handle.data == notice) {
            server.Send(second_notice);
            QTest::qWait(200);
        }
        --depth;
    });
    server.Send("first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, kWaitMs));
    const std::vector<std::pair<std::string, int>> expected = {
        {"first", 1}, {notice, 2}, {second_notice, 2}, {reply, 1}};
    EXPECT_EQ(seen, expected);
}

// Notice boxes that stay open, as a modal box does, while `while_open` runs
// its events (its own waits); every other box answers at once.
class HeldNoticeBoxes : public store::ScriptedDialogs {
public:
    // Only boxes with the notice caption are held open; open and most_open show whether a second
    // notice box ever opened over the first.
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override {
        const int answer = ScriptedDialogs::Message(text, caption, style, timeout_ms);
        if (caption != "来自服务器的通告!") return answer;
        notices.push_back(text);
        ++open;
        most_open = std::max(most_open, open);
        // while_open gets the 1-based count of notices shown so far, so a callback can act only
        // during the first box.
        if (while_open) while_open(notices.size());
        --open;
        return answer;
    }

    std::function<void(std::size_t box)> while_open;  // box: 1 for the first
    std::vector<std::string> notices;
    int open = 0;
    int most_open = 0;
};

class FloodedExchange : public ExamServerExchange {
protected:
    // A second session built on the held notice boxes; the client's handler is pointed at it, so
    // the base fixture's session gets no messages in these tests.
    FloodedExchange() : flooded(exam, boxes, client, host, folder, kBuiltIn) {
        flooded.UsePortForTests(server.port());
        client.SetHandler([this](const ServerHandle& handle) { flooded.HandleServerMessage(handle); });
    }
    bool FloodedConnect() {
        return flooded.StartServerEntry(gbk("从服务器取数据(127.0.0.1)")) &&
               QTest::qWaitFor([&] { return exam.library_received; }, kWaitMs);
    }

    HeldNoticeBoxes boxes;
    ServerSession flooded;
};

// kSent notices go out: one opens the first box and the other 199 arrive while it is open.
TEST_F(FloodedExchange, NoticesShowOneBoxAtATimeInOrderAndAFloodIsCountedNotKept) {
    ASSERT_TRUE(FloodedConnect());
    constexpr std::size_t kSent = 200;
    bool all_waiting = false;
    std::size_t boxes_while_first_open = 0;
    boxes.while_open = [&](std::size_t box) {
        if (box != 1) return;
        // The rest arrive while the first box is open: they wait, at most
        // kMaxWaitingNotices of them, and no box opens over it.
        for (std::size_t i = 1; i < kSent; ++i) server.Send(BuildServerNotice("n" + std::to_string(i)));
        // Waits until the client holds exactly kMaxWaitingNotices waiting; extras beyond that are
        // counted, not stored.
        all_waiting =
            QTest::qWaitFor([&] { return client.waiting_notices() == kMaxWaitingNotices; }, kWaitMs);
        boxes_while_first_open = boxes.notices.size();
    };
    server.Send(BuildServerNotice("n0"));
    // The first notice plus the kMaxWaitingNotices that waited are all that are ever shown.
    const std::size_t shown = kMaxWaitingNotices + 1;
    // Each close shows the next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.notices.size() == shown && boxes.open == 0; },
                                30000));
    EXPECT_TRUE(all_waiting);
    EXPECT_EQ(boxes_while_first_open, 1u);
    EXPECT_EQ(boxes.most_open, 1);
    EXPECT_EQ(client.waiting_notices(), 0u);
    // Every kept notice appears in send order; the last kept one is checked below with the count
    // of dropped notices appended.
    for (std::size_t i = 0; i + 1 < shown; ++i) EXPECT_EQ(boxes.notices[i], "n" + std::to_string(i));
    // The last kept notice says how many more came than were kept.
    EXPECT_EQ(boxes.notices.back(), "n" + std::to_string(shown - 1) +
                                        "\n（服务器发来的通告太多，另有 " + std::to_string(kSent - shown) +
                                        " 条没有显示）");
    EXPECT_FALSE(host.exit_code.has_value());
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(FloodedExchange, AWaitingTwentyMegabyteNoticeKeepsAndShowsOnlyWhatIsRead) {
    ASSERT_TRUE(FloodedConnect());
    bool waiting = false;
    boxes.while_open = [&](std::size_t box) {
        if (box != 1) return;
        // A 20 MiB notice arrives while the first box is open and waits; only
        // kNoticeShownCharacters of it are shown, followed by kNoticeCutLine.
        server.Send(BuildServerNotice(std::string(20 * 1024 * 1024, 'x')));
        waiting = QTest::qWaitFor([&] { return client.waiting_notices() == 1; }, 30000);
    };
    server.Send(BuildServerNotice("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.notices.size() == 2; }, 30000));
    EXPECT_TRUE(waiting);
    EXPECT_EQ(boxes.notices[1], std::string(kNoticeShownCharacters, 'x') + "\n" + kNoticeCutLine);
}

TEST_F(FloodedExchange, SettingsRepliesDuringTheExamAreIgnoredAndTheExamGoesOn) {
    ASSERT_TRUE(FloodedConnect());
    boxes.QueueInput("1001");
    boxes.QueueInput("口令");
    boxes.QueueAnswer(store::answer::kYes);
    flooded.StartPaper();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.paper_timer_ms.has_value(); }, kWaitMs));
    // Marks the paper as drawn, which the paper timer's tick would do in the program, so later
    // settings replies arrive during the exam.
    exam.sheet_built = true;  // the timer's tick drew the paper
    const int seconds_left = exam.seconds_left;

    // A malformed settings reply and one whose first field is -1, which before the exam would end
    // the program, must both be ignored now.
    server.Send(std::string(server_tag::kSettingsReply) + "malformed");
    server.Send(BuildSettingsReply({"-1", "60", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                                    "0", "0", "0", "0", "0"}));
    server.Send(BuildServerNotice("after them"));  // handled after both, in order
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.notices.size() == 1; }, kWaitMs));
    EXPECT_EQ(boxes.notices[0], "after them");
    for (const auto& shown : boxes.shown()) {
        EXPECT_NE(shown.caption, "考试设置错误！");
        EXPECT_NE(shown.caption, "考试库错误！");
    }
    EXPECT_FALSE(host.exit_code.has_value());
    // The remaining time is untouched even though the second reply carries different settings.
    EXPECT_EQ(exam.seconds_left, seconds_left);
    EXPECT_TRUE(client.IsConnected());
}

TEST(RequestClient, ConnectRefusesBadPortsUnknownPlacesAndAbsentServers) {
    RequestClient client;
    client.SetConnectTimeout(2000);
    EXPECT_FALSE(client.Send("not connected"));
    // 65536 and -1 are outside the 16-bit port range and are refused without a connection attempt.
    EXPECT_FALSE(client.Connect("127.0.0.1", 65536));
    EXPECT_FALSE(client.Connect("127.0.0.1", -1));
    EXPECT_FALSE(client.Connect("", 9999));

    int closed_port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    EXPECT_FALSE(client.Connect("127.0.0.1", closed_port));
    EXPECT_FALSE(client.IsConnected());
}

TEST(RequestClient, ComputerNameIsResolvedAndLargeMessagesArriveWhole) {
    TestExamServer server;
    RequestClient client;
    // "localhost" checks that a host name is resolved, not only a dotted address.
    ASSERT_TRUE(client.Connect("localhost", server.port()));
    // 3 MiB plus 17 bytes, so the message spans many chunks and ends on a partial one.
    const std::string large = Bytes(3 * 1024 * 1024 + 17, 3);
    // An empty message is refused, so the server sees only the two messages that follow.
    EXPECT_FALSE(client.Send(""));
    ASSERT_TRUE(client.Send(large));
    ASSERT_TRUE(client.Send("after"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() == 2; }, 20000));
    EXPECT_TRUE(server.received()[0] == large);
    EXPECT_EQ(server.received()[1], "after");

    client.Disconnect();
    EXPECT_FALSE(client.Send("gone"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.client_sent_close(); }, kWaitMs));
    EXPECT_EQ(server.rejected(), 0);
}

// Leaving the scope destroys the client right after Send; the server still receives the message,
// then a close.
TEST(RequestClient, DestroyedClientStillDeliversWhatItWasGivenAndSaysGoodbye) {
    TestExamServer server;
    {
        RequestClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
        ASSERT_TRUE(client.Send("last words"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.client_sent_close(); }, kWaitMs));
    EXPECT_EQ(server.received(), std::vector<std::string>{"last words"});
}

TEST(RequestClient, StalledSendIsGivenUpOnAChunkBoundarySoTheNextMessageArrives) {
    TestExamServer server;
    RequestClient client;
    client.SetStallTimeout(300);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.has_client(); }, kWaitMs));
    server.PauseReading();
    // Far more than the loopback buffers hold: the send stalls and is given up.
    static bool given_up = false;
    given_up = false;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("given up")) given_up = true;
        });
    // 48 MiB is far more than the loopback buffers hold while the server is not reading, so the
    // send stalls and is given up after 300 ms.
    ASSERT_TRUE(client.Send(Bytes(48 * 1024 * 1024, 4)));
    const bool stalled = QTest::qWaitFor([] { return given_up; }, 10000);
    // The previous handler is put back before the assertion, so a failure does not leave this
    // handler installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(stalled);
    server.ResumeReading();
    ASSERT_TRUE(client.Send("after"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received().empty(); }, 20000));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(server.received()[0] == "after");  // not printed: it may be megabytes
    // The unfinished large message is counted as rejected by the server and is replaced by
    // "after", which arrives whole.
    EXPECT_EQ(server.rejected(), 1);  // the unfinished message, replaced by the next one
    EXPECT_TRUE(client.IsConnected());
}

}  // namespace
}  // namespace examdesk
