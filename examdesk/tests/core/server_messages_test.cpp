/*
 * Tests building and parsing of the text messages exchanged with the exam server. Each message
 * starts with a 20-byte tag that alone decides its kind, followed by fields joined with
 * kFieldSeparator or, in the score report, with commas. Builders and parsers are run against each
 * other, so a built message must parse back to the same values, while short, foreign or malformed
 * ones give no value. ServerNumber's reading of numbers and SplitAt's counting of pieces are
 * covered too.
 */
#include "core/server_messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "store/gbk.h"
#include "store/stored_text_cipher.h"

namespace examdesk {
namespace {

using store::gbk;

// Seventeen fields in settings-reply order: library password, seconds left, then five question
// counts, five totals and five score modes, one per question type.
std::vector<std::string> SettingsFields() {
    return {"", "2700.9", "10", "5", "5", "-1", "0", "40", "20", "10", "20", "0",
            "0", "1", "3", "0", "1"};
}

// Classification looks only at the first 20 bytes. The 19-byte text is too short to match any tag,
// and a tag differing only in case is not matched.
TEST(ServerMessages, EveryTagIsRecognisedByItsFirst20BytesOnly) {
    const std::vector<std::pair<std::string, ServerMessageKind>> cases = {
        {BuildSettingsRequest(), ServerMessageKind::kSettingsRequest},
        {BuildSettingsReply(SettingsFields()), ServerMessageKind::kSettingsReply},
        {BuildLibraryRequest(), ServerMessageKind::kLibraryRequest},
        {BuildLibraryReply("e", "t"), ServerMessageKind::kLibraryReply},
        {BuildLoginRequest("1", "pw", "key"), ServerMessageKind::kLoginRequest},
        {BuildLoginReply({"y", "n", "x"}), ServerMessageKind::kLoginReply},
        {BuildScoreReport({}), ServerMessageKind::kScoreReport},
        {BuildServerNotice("hi"), ServerMessageKind::kServerNotice},
        {"~!torvek__ok0000000", ServerMessageKind::kUnknown},  // 19 bytes
        {"~!torvek__OK00000000", ServerMessageKind::kUnknown},
        {"", ServerMessageKind::kUnknown},
    };
    for (const auto& [message, kind] : cases) EXPECT_EQ(ClassifyServerMessage(message), kind) << message;
}

// Text is read as a floating number and truncated toward zero, so 2700.9 gives 2700 and -2.7 gives
// -2. A leading space or sign is accepted and trailing junk ignored. Text with no number gives 0,
// and results past int32 saturate, as 5e9 does to the maximum.
TEST(ServerMessages, ServerNumbersAreFloatsTruncatedTowardZero) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"2700", 2700}, {"2700.9", 2700}, {"-2.7", -2}, {"-1", -1},   {" 12abc", 12},
        {"+5", 5},      {"1e3", 1000},    {"", 0},      {"abc", 0},   {"nan", 0},
        {"1e999", kMax}, {"-1e999", kMin}, {"1e-999", 0}, {"5e9", kMax}, {"-", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ServerNumber(text), value) << text;
}

// Field 1 holds 2700.9 and yields 2700 seconds, and field 0 may be empty. Fields past the 17th are
// ignored, and a GBK password comes back byte for byte.
TEST(ServerMessages, SettingsReplyGivesSecondsCountsTotalsAndModes) {
    const auto settings = ParseSettingsReply(BuildSettingsReply(SettingsFields()));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->library_password, "");
    EXPECT_EQ(settings->seconds_left, 2700);
    EXPECT_EQ(settings->question_count, (PerType{10, 5, 5, -1, 0}));
    EXPECT_EQ(settings->total_score, (PerType{40, 20, 10, 20, 0}));
    EXPECT_EQ(settings->score_mode, (PerType{0, 1, 3, 0, 1}));

    auto more = SettingsFields();
    more[0] = gbk("密码");
    more.push_back("ignored");
    const auto with_password = ParseSettingsReply(BuildSettingsReply(more));
    ASSERT_TRUE(with_password);
    EXPECT_EQ(with_password->library_password, gbk("密码"));
}

// Each parser demands its own tag and enough fields. Sixteen settings fields are one too few, and
// a NUL ten bytes before the end hides what follows it. A library reply needs exactly two parts, a
// login reply needs more than two fields, and two comma fields are no score report.
TEST(ServerMessages, ShortOrForeignRepliesAreRejected) {
    auto sixteen = SettingsFields();
    sixteen.pop_back();
    std::string cut_by_nul = BuildSettingsReply(SettingsFields());
    cut_by_nul[cut_by_nul.size() - 10] = '\0';  // text ends at the first NUL

    EXPECT_FALSE(ParseSettingsReply(BuildSettingsReply(sixteen)));
    EXPECT_FALSE(ParseSettingsReply(cut_by_nul));
    EXPECT_FALSE(ParseSettingsReply(std::string(server_tag::kSettingsReply)));
    EXPECT_FALSE(ParseSettingsReply("~!torvek__stu_set"));
    EXPECT_FALSE(ParseSettingsReply(BuildLoginReply(SettingsFields())));

    EXPECT_FALSE(ParseLibraryReply(std::string(server_tag::kLibraryReply)));
    EXPECT_FALSE(ParseLibraryReply(std::string(server_tag::kLibraryReply) + "only one part"));
    EXPECT_FALSE(ParseLibraryReply(BuildLibraryReply("a~!@#~!@#b", "c")));  // a third part
    EXPECT_FALSE(ParseLibraryReply(BuildSettingsReply({"a", "b"})));

    EXPECT_FALSE(ParseLoginReply(BuildLoginReply({"y", "name"})));
    EXPECT_FALSE(ParseLoginReply(std::string(server_tag::kLoginReply)));
    EXPECT_FALSE(ParseLoginRequest(BuildLoginReply({"1", "x"})));
    EXPECT_FALSE(ParseScoreReport(std::string(server_tag::kScoreReport) + "a,b"));
    EXPECT_FALSE(ParseServerNotice("short"));
}

// Unlike text fields, the two file images keep NULs and high bytes, because only the separator
// splits them.
TEST(ServerMessages, LibraryReplyKeepsBothFileImagesByteForByte) {
    const std::string edb("WCDB\0\1\2header", 14);
    const std::string edt("\0\0memo\xff", 7);
    const auto library = ParseLibraryReply(BuildLibraryReply(edb, edt));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->edb, edb);
    EXPECT_EQ(library->edt, edt);
    EXPECT_TRUE(ParseLibraryReply(BuildLibraryReply("", "")));  // empty images are still two parts
}

// Only a lowercase y accepts, and Y reads as a refusal. The name and the third field may be empty,
// and a fourth field is allowed.
TEST(ServerMessages, LoginReplyAcceptsOnlyY) {
    const auto accepted = ParseLoginReply(BuildLoginReply({"y", gbk("张三"), "x", "more"}));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->accepted);
    EXPECT_EQ(accepted->user_name, gbk("张三"));
    const auto refused = ParseLoginReply(BuildLoginReply({"n", "a", "b"}));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->accepted);
    EXPECT_FALSE(ParseLoginReply(BuildLoginReply({"Y", "a", "b"}))->accepted);
    EXPECT_TRUE(ParseLoginReply(BuildLoginReply({"y", "", ""}))->accepted);
}

// The password is DES-enciphered with the given key and deciphers back to the same GBK bytes. The
// number is sent as typed.
TEST(ServerMessages, LoginRequestCarriesTheNumberAndTheEncipheredPassword) {
    const std::string message = BuildLoginRequest("1001", gbk("口令"), "builtin");
    EXPECT_EQ(message.substr(0, 20), "~!torvek__stu_verity");
    const auto request = ParseLoginRequest(message);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->login_number, "1001");
    EXPECT_EQ(request->enciphered_password, store::DesEncipherBytes(gbk("口令"), "builtin"));
    EXPECT_EQ(store::DesDecipherText(request->enciphered_password, "builtin"), gbk("口令"));
    // An empty password still sends its 12-character ciphertext.
    EXPECT_EQ(ParseLoginRequest(BuildLoginRequest("7", "", "k"))->enciphered_password.size(), 12u);
}

// The fields are timestamp, number, name, objective total and five type scores, nine in all.
// Scores print with six significant digits, so 1/3 gives 0.333333 and 1234567 gives 1.23457e+06.
TEST(ServerMessages, ScoreReportHasNineFieldsWithScoresAsPercentSixG) {
    ScoreReport report;
    report.timestamp = "20240102_030405";
    report.login_number = "1001";
    report.user_name = gbk("张三(李四)");
    report.objective_total = 87.5f;
    report.type_scores = {40, 20.5f, 10, 1.0f / 3, 1234567};
    const std::string message = BuildScoreReport(report);
    EXPECT_EQ(message, "~!torvek__stu_scroe0" "20240102_030405,1001," + gbk("张三(李四)") +
                           ",87.5,40,20.5,10,0.333333,1.23457e+06");
    EXPECT_EQ(ParseScoreReport(message)->size(), 9u);
}

// Commas typed into the number or name become full-width commas, so the report keeps nine fields.
// The unset objective total prints as 0.
TEST(ServerMessages, CommasAndLineBreaksTypedIntoScoreReportTextsCannotForgeFields) {
    ScoreReport report;
    report.timestamp = "20240102_030405";
    report.login_number = "1,2";
    report.user_name = "x(a,100,100)";
    const auto fields = ParseScoreReport(BuildScoreReport(report));
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[1], "1" + gbk("，") + "2");
    EXPECT_EQ((*fields)[2], "x(a" + gbk("，") + "100" + gbk("，") + "100)");
    EXPECT_EQ((*fields)[3], "0");

    // A line break would end the report's line inside the name.
    report.login_number = "1\r\n2";
    report.user_name = gbk("甲\r\n乙,丙");
    const std::string broken = BuildScoreReport(report);
    EXPECT_EQ(broken.find_first_of("\r\n"), std::string::npos);
    const auto kept = ParseScoreReport(broken);
    ASSERT_TRUE(kept);
    // Each CR and each LF becomes one space, so '1\r\n2' reads back as '1  2'.
    EXPECT_EQ((*kept)[1], "1  2");
    EXPECT_EQ((*kept)[2], gbk("甲  乙，丙"));
}

// Text after a NUL is dropped, and an empty notice still parses to an empty text.
TEST(ServerMessages, NoticeTextEndsAtTheFirstNul) {
    EXPECT_EQ(*ParseServerNotice(BuildServerNotice(gbk("考试开始"))), gbk("考试开始"));
    EXPECT_EQ(*ParseServerNotice(BuildServerNotice(std::string("ab\0cd", 5))), "ab");
    EXPECT_EQ(*ParseServerNotice(BuildServerNotice("")), "");
}

TEST(ServerMessages, SplitCountsEmptyPiecesButAnEmptyTextHasNone) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(SplitAt("", ","), V{});
    EXPECT_EQ(SplitAt("a", ","), V{"a"});
    EXPECT_EQ(SplitAt("a,,b,", ","), (V{"a", "", "b", ""}));
    // Two empty pieces show that the whole text is a single separator. This is how an empty edb
    // and an empty edt still make two parts.
    EXPECT_EQ(SplitAt("~!@#~!@#", kFieldSeparator), (V{"", ""}));
}

}  // namespace
}  // namespace examdesk
