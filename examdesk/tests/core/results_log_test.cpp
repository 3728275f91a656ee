/*
 * Checks how AppendToResultsLog and InsertResultsLogLine lay out the GBK results log. The header
 * ends in a CR, the newest line goes straight after it, and "\n\r\n" comes before any older bytes.
 * Further tests cover existing short and long files, failures reported in the returned message,
 * names holding commas or line breaks, and a log name that is a link. The last test drives
 * RecordSubmission with a fake clock and scripted dialogs. Expected text is written in UTF-8, and
 * the file is turned back with GbkToUtf8 before comparing.
 */
#include "core/results_log.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/submission_record.h"
#include "store/clock.h"
#include "store/fake_clock.h"
#include "store/gbk.h"
#include "store/scratch_folder.h"
#include "store/scripted_dialogs.h"
#include "store/whole_file.h"
#include "tests/core/support/paper_fixture.h"

namespace examdesk {
namespace {

using store::gbk;
using store::testing::ScratchFolder;

// Kept in UTF-8 for comparing with LogText; tests that compare raw bytes pass it through gbk
// first.
const std::string kHeader = "时间,姓名,总分,单选题,复选题,判断题,填空题,主观题";

// The name is stored in GBK as the log holds it, and the type scores are fixed, so every line ends
// in ",12.5,0,0,8,0" after its total.
ScoreLine Line(const std::string& time, const std::string& name, float total) {
    ScoreLine line;
    line.time = time;
    line.name = gbk(name);
    line.objective_total = total;
    line.type_scores = {12.5f, 0, 0, 8, 0};
    return line;
}

// A missing log reads as "<missing>", which fails the comparison instead of matching an empty
// expectation.
std::string LogText(const ScratchFolder& dir) {
    return store::GbkToUtf8(store::ReadWholeFile(dir / kResultsLogName).value_or("<missing>"));
}

TEST(ResultsLog, NewestLineStandsBetweenTheHeadersCrAndLf) {
    ScratchFolder dir;
    EXPECT_EQ(ResultsLogHeader().size(), kResultsLogHeaderSize);
    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_090507", "张三", 20.5f)).written);
    // One line gives header, CR, the line with its CRLF, then "\n\r\n"; the second append below
    // lands before the first, so the newest line comes first.
    EXPECT_EQ(LogText(dir), kHeader + "\r20240506_090507,张三,20.5,12.5,0,0,8,0\r\n\n\r\n");

    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_100000", "", 3)).written);
    EXPECT_EQ(LogText(dir), kHeader +
                                "\r20240506_100000,,3,12.5,0,0,8,0\r\n"
                                "20240506_090507,张三,20.5,12.5,0,0,8,0\r\n\n\r\n");
}

TEST(ResultsLog, ShortFilesGetTheHeaderInFrontLongOnesNone) {
    const std::string line = "t,n,1,1,0,0,0,0";
    const std::string header = gbk(kHeader);
    EXPECT_EQ(InsertResultsLogLine("0123456789", line),
              header + "\r" + line + "\r\n\n\r\n0123456789");
    // In GBK the header is 21 two-byte characters and 7 commas, 49 bytes; with its CR that makes
    // 50, the offset where the line is spliced into a long file.
    const std::string long_file(60, 'x');
    EXPECT_EQ(InsertResultsLogLine(long_file, line),
              long_file.substr(0, 50) + line + "\r\n" + long_file.substr(50));
    // Exactly 49 bytes: no header, and the line goes at the end, not after a gap.
    const std::string short_file(49, 'y');
    EXPECT_EQ(InsertResultsLogLine(short_file, line), short_file + line + "\r\n");
}

// AppendToResultsLog puts on disk the same layout InsertResultsLogLine gives for a 10-byte file:
// header in front, old bytes after the closing "\n\r\n".
TEST(ResultsLog, ExistingTenByteFileKeepsItsBytesBehindTheHeader) {
    ScratchFolder dir;
    ASSERT_TRUE(store::WriteWholeFile(dir / kResultsLogName, "0123456789"));
    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_090507", "a", 1)).written);
    EXPECT_EQ(LogText(dir), kHeader + "\r20240506_090507,a,1,12.5,0,0,8,0\r\n\n\r\n0123456789");
}

TEST(ResultsLog, ALogThatCannotBeWrittenIsReportedNotLost) {
    ScratchFolder dir;
    // A folder under the log's name makes the write fail and the message must name the log; a
    // missing folder must fail too, with some message.
    std::filesystem::create_directory(dir / kResultsLogName);  // a folder in its place
    ResultsLogWrite write = AppendToResultsLog(dir.path(), Line("t", "a", 1));
    EXPECT_FALSE(write.written);
    EXPECT_NE(write.message.find(kResultsLogName), std::string::npos);

    ResultsLogWrite missing = AppendToResultsLog(dir / "no-such-folder", Line("t", "a", 1));
    EXPECT_FALSE(missing.written);
    EXPECT_FALSE(missing.message.empty());
}

TEST(ResultsLog, ACommaInTheNameCannotShiftTheColumns) {
    ScratchFolder dir;
    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_090507", "李,雷,,", 1)).written);
    const std::string log = LogText(dir);
    // Commas in the name become full-width commas, so the line keeps exactly 7 ASCII commas for
    // its 8 columns.
    EXPECT_EQ(log, kHeader + "\r20240506_090507,李，雷，，,1,12.5,0,0,8,0\r\n\n\r\n");
    const std::string line = log.substr(log.find('\r') + 1, log.find("\r\n") - log.find('\r') - 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7);
}

// A link in the program folder leads the log only where its owner is the
// student or root: another user's link would make the student's exam write
// into a file that user chose.
TEST(ResultsLog, ALinkAnotherUserPlantedIsNotWrittenThrough) {
    ScratchFolder dir;
    const std::string chosen = dir / "chosen.txt";
    ASSERT_TRUE(store::WriteWholeFile(chosen, "keep me"));
    const std::string log = dir / kResultsLogName;
    ASSERT_EQ(::symlink(chosen.c_str(), log.c_str()), 0);

    // The student's own link is followed.
    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_090507", "李", 1)).written);
    EXPECT_NE(store::ReadWholeFile(chosen).value_or(""), "keep me");

    ASSERT_TRUE(store::WriteWholeFile(chosen, "keep me"));
    // Giving the link to uid 54321 needs root; without it the refusal cannot be set up.
    if (::lchown(log.c_str(), 54321, 54321) != 0) GTEST_SKIP() << "lchown needs root";
    const ResultsLogWrite refused = AppendToResultsLog(dir.path(), Line("20240506_090507", "李", 1));
    EXPECT_FALSE(refused.written);
    EXPECT_NE(refused.message.find("其他用户建立的链接"), std::string::npos) << refused.message;
    EXPECT_EQ(store::ReadWholeFile(chosen).value_or(""), "keep me");
}

TEST(ResultsLog, ALineBreakInTheNameCannotSplitTheLine) {
    ScratchFolder dir;
    ASSERT_TRUE(AppendToResultsLog(dir.path(), Line("20240506_090507", "甲\r\n乙,丙", 1)).written);
    // CR and LF each become a space and the comma a full-width one, so the name stays within one
    // line and one column.
    EXPECT_EQ(LogText(dir), kHeader + "\r20240506_090507,甲  乙，丙,1,12.5,0,0,8,0\r\n\n\r\n");
}

TEST(RecordSubmission, AsksTheNameReportsWhenConnectedAndLogsTheLine) {
    ScratchFolder dir;
    store::FakeClock clock({2024, 5, 6, 9, 5, 7});
    store::ScopedClock use_clock(clock);
    ExamSession session = testing::EmptyPaper();
    session.Slot(kSingleChoice).type_score = 12.5f;
    session.Slot(kFillIn).type_score = 8;
    session.Slot(kSubjective).type_score = 4;  // never in the line: scored later
    session.connected = true;
    session.login_number = "0001";
    session.server_user_name = gbk("李四");
    store::ScriptedDialogs dialogs;
    dialogs.QueueInput("小李");

    // The fake clock gives 20240506_090507, and the total 20.5 is 12.5 + 8 with the subjective 4
    // left out. The typed name goes alone into the log line and in brackets after the server name
    // into the report.
    SubmissionRecord record = RecordSubmission(session, dialogs, dir.path());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "请输入你的姓名：");
    EXPECT_EQ(dialogs.shown()[0].caption, "输入姓名：");
    EXPECT_EQ(record.typed_name, gbk("小李"));
    EXPECT_EQ(session.server_user_name, gbk("李四(小李)"));
    ASSERT_TRUE(record.score_report);
    EXPECT_EQ(store::GbkToUtf8(*record.score_report),
              "~!torvek__stu_scroe020240506_090507,0001,李四(小李),20.5,12.5,0,0,8,0");
    EXPECT_TRUE(record.log.written);
    EXPECT_EQ(LogText(dir), kHeader + "\r20240506_090507,小李,20.5,12.5,0,0,8,0\r\n\n\r\n");

    // Not connected and the box cancelled: no report, an empty name.
    session.connected = false;
    dialogs.QueueInput(std::nullopt);
    record = RecordSubmission(session, dialogs, dir.path());
    EXPECT_FALSE(record.score_report);
    EXPECT_EQ(record.typed_name, "");
}

}  // namespace
}  // namespace examdesk
