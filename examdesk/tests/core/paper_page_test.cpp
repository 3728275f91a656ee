/*
 * Checks the HTML pages made from an answered paper. BuildPageHtml writes each type's heading, the
 * question heads and the content. The marked kind also adds the overall score line, right or wrong
 * marks, the standard answer, the student's answer and the analyses. SmallPaper gives one question
 * of each type with known results, and Heading and Head rebuild the fixed markup the page should
 * hold. Pages come out in GBK and are compared after GbkToUtf8. WritePaperPage wraps the body in
 * PageFrameHead and closing tags and writes it to a new .htm file in the temporary folder.
 */
#include "core/paper_page.h"

#include <gtest/gtest.h>

#include "store/gbk.h"
#include "store/whole_file.h"
#include "tests/core/support/paper_fixture.h"
#include "store/scratch_folder.h"
#include "tests/core/support/temp_folder.h"

namespace examdesk {
namespace {

using store::GbkToUtf8;
using testing::AddQuestion;
using testing::EmptyPaper;
using testing::Question;

// Ten tab-separated blanks, used as both key and answer, so all ten blanks are right.
const std::string kTen = "1\t2\t3\t4\t5\t6\t7\t8\t9\t10";

// One question of every type, answered and scored: right single choice,
// wrong multiple choice with an analysis, wrong true/false, ten right blanks
// of one point, a subjective question scored 2.3.
ExamSession SmallPaper() {
    ExamSession session = EmptyPaper();
    AddQuestion(session, kSingleChoice, Question(2, "A ", "A"), "<p>q1</p>");
    AddQuestion(session, kMultipleChoice, Question(3, "ABD", "AB", "ana"), "<p>q2</p>");
    AddQuestion(session, kTrueFalse, Question(1, "√", "×"), "q3");
    AddQuestion(session, kFillIn, Question(1, kTen, kTen), "q4");
    AddQuestion(session, kSubjective, Question(3, "", "mine", "std"), "q5");
    session.Slot(kSubjective).selected_questions[0].obtained = 2.3f;
    // Slot totals equal the question values. type_score holds what each slot earned, set here for
    // the right answers only: 2 for single choice and 1 for fill-in.
    const int totals[] = {2, 3, 1, 1, 3};
    for (int slot = 0; slot < kTypeSlotCount; ++slot) session.types[slot].total_score = totals[slot];
    session.Slot(kSingleChoice).type_score = 2;
    session.Slot(kFillIn).type_score = 1;
    return session;
}

// Type heading. The first two types use an upper-case <P> and the others a lower-case <p>, so
// callers pass the case explicitly.
std::string Heading(const char* name, bool upper) {
    return std::string(upper ? "<P>" : "<p>") +
           "<FONT style=\"BACKGROUND-COLOR: #ffff00\" face=黑体 color=#ff0000 size=5>[" + name +
           "]</FONT>";
}

// Question head; n runs across the whole paper, not per type.
std::string Head(int n, const char* value) {
    return std::string("<hr /><FONT face=黑体 color=#0000ff size=3>第 ") + std::to_string(n) +
           " 题（" + value + "分）</FONT>";
}

TEST(BuildPageHtml, PaperPageHoldsHeadingsQuestionHeadsAndContent) {
    // The subjective heading uses full-width brackets and puts an extra <br> before its content.
    const std::string expected =
        Heading("单选题", true) + "(2分)</P>\r\n" + Head(1, "2") + "<br>\r\n<p>q1</p>\r\n" +
        Heading("多选题", true) + "(3分)</P>\r\n" + Head(2, "3") + "<br>\r\n<p>q2</p>\r\n" +
        Heading("判断题", false) + "(1分)</P>\r\n" + Head(3, "1") + "<br>\r\nq3\r\n" +
        Heading("填空题", false) + "(1分)</P>\r\n" + Head(4, "1") + "<br>\r\nq4\r\n" +
        Heading("主观题", false) + "（3分）</P>\r\n" + Head(5, "3") + "<br>\r\n<br>\r\nq5\r\n";
    EXPECT_EQ(GbkToUtf8(BuildPageHtml(SmallPaper(), PageKind::kPaper)), expected);
}

TEST(BuildPageHtml, MarkedPageHoldsScoresMarksAnswersAndAnalyses) {
    std::string blanks;
    for (int k = 1; k <= 10; ++k) {
        blanks += "<FONT face=宋体 color=#0b7c0b size=3>" + std::to_string(k) + "</FONT>,";
    }
    blanks.pop_back();
    // The overall line adds the totals (2+3+1+1+3 = 10) and the type_score values (2+0+0+1+2.3).
    // The float sum prints to thirteen significant digits, giving 5.300000190735. Key "A " against
    // answer "A" is marked right, and the all-right fill-in still shows each blank in its own
    // FONT.
    const std::string expected =
        "<P><FONT face=黑体 color=#ff0000 size=5>总分10分，你得了5.300000190735分</FONT></P>" +
        Heading("单选题", true) + "(总分2分,你得了2分)</P>\r\n" + Head(1, "2") +
        "<FONT face=宋体 color=#ff0000 size=3>√</FONT><br><FONT face=宋体 color=#0b7c0b "
        "size=3>你的回答是：[A]</FONT><br>\r\n<p>q1</p>\r\n" +
        Heading("多选题", true) + "(总分3分,你得了0分)</P>\r\n" + Head(2, "3") +
        "<FONT face=宋体 color=#ff0000 size=3>× <br>标准答案是：[ABD]</FONT>，<FONT face=宋体 "
        "color=#0b7c0b size=3>你的回答是：[AB]</FONT><br><FONT face=宋体 color=#ff0000 "
        "size=3>[分析：]ana</FONT><br>\r\n<p>q2</p>\r\n" +
        Heading("判断题", false) + "(总分1分,你得了0分)</P>\r\n" + Head(3, "1") +
        "<FONT face=宋体 color=#ff0000 size=3>× <br>标准答案是：[√]</FONT>，<FONT face=宋体 "
        "color=#0b7c0b size=3>你的回答是：[×]</FONT><br>\r\nq3\r\n" +
        Heading("填空题", false) + "(总分1分,你得了1分)</P>\r\n" + Head(4, "1") +
        "<FONT face=宋体 color=#6809c0 size=3>≈1 分<br>标准答案是：[1,2,3,4,5,6,7,8,9,10]</FONT>，"
        "<FONT face=宋体 color=#0b7c0b size=3>你的回答是：</FONT>[" +
        blanks + "]<br>q4\r\n" + Heading("主观题", false) + "（3分）</P>\r\n" + Head(5, "3") +
        "<br>\r\n<FONT face=宋体 color=#ff0000 size=2>标准答案是：[std]，</FONT><br>========<br>"
        "<FONT face=宋体 color=#0b7c0b size=2>你的回答是(得2.3分)：[mine]</FONT><br>=========<br>"
        "\r\nq5\r\n";
    ExamSession session = SmallPaper();
    // The subjective score enters the overall line through type_score, while obtained supplies the
    // 2.3 shown in its own answer line.
    session.Slot(kSubjective).type_score = 2.3f;
    EXPECT_EQ(GbkToUtf8(BuildPageHtml(session, PageKind::kMarked)), expected);
}

TEST(BuildPageHtml, SubjectiveScoreAloneShowsThirteenDigitsInThePaperLine) {
    ExamSession session = EmptyPaper();
    // With no questions but an earned score, the marked page is only the overall line, with 2.3f
    // printed as 2.299999952316, and the paper page is empty.
    session.Slot(kSubjective).type_score = 2.3f;
    EXPECT_EQ(GbkToUtf8(BuildPageHtml(session, PageKind::kMarked)),
              "<P><FONT face=黑体 color=#ff0000 size=5>总分0分，你得了2.299999952316分</FONT></P>");
    EXPECT_EQ(BuildPageHtml(session, PageKind::kPaper), "");
}

TEST(BuildPageHtml, FillInPiecesForFullNoneAndPartialAnswers) {
    ExamSession session = EmptyPaper();
    // Three fill-in shapes. Both blanks right shows one joined answer. Both wrong reads like a
    // wrong choice, with the analysis. Two of three right gives ≈2 of 3 points, with each blank
    // coloured on its own.
    AddQuestion(session, kFillIn, Question(3, "a\tb", "a\tb"));
    AddQuestion(session, kFillIn, Question(3, "a\tb", "x\ty", "why"));
    AddQuestion(session, kFillIn, Question(3, "a\tb\tc", "a\tx\tc"));
    const std::string page = GbkToUtf8(BuildPageHtml(session, PageKind::kMarked));
    EXPECT_NE(page.find("size=3>你的回答是：[a,b]</FONT><br>\r\n"), std::string::npos);
    EXPECT_NE(page.find("标准答案是：[a,b]</FONT>，<FONT face=宋体 color=#0b7c0b size=3>你的回答是："
                        "[x,y]</FONT><br><FONT face=宋体 color=#ff0000 size=3>[分析：]why</FONT>"
                        "<br>\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("≈2 分<br>标准答案是：[a,b,c]</FONT>，<FONT face=宋体 color=#0b7c0b "
                        "size=3>你的回答是：</FONT>[<FONT face=宋体 color=#0b7c0b size=3>a</FONT>,"
                        "<FONT face=宋体 color=#ff0000 size=3>x</FONT>,<FONT face=宋体 "
                        "color=#0b7c0b size=3>c</FONT>]<br>\r\n"),
              std::string::npos);
}

// Markup typed as an answer, over every type: the page carries it as text.
TEST(BuildPageHtml, StudentTextIsEscapedLibraryHtmlIsNot) {
    struct Case {
        std::string answer;
        std::string escaped;
        bool raw_never_in_a_page;  // so its absence shows that it was escaped everywhere
    };
    // raw_never_in_a_page is false where the raw text also occurs inside its own escaped form or
    // in the page's markup, as "&amp;" does inside "&amp;amp;".
    const Case cases[] = {
        {"<img src=x onerror=\"alert(1)\">", "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;", true},
        {"</FONT>", "&lt;/FONT&gt;", false},
        {"a<b", "a&lt;b", true},
        {"&amp;", "&amp;amp;", false},
        {"\"", "&quot;", false},
        {"plain 中文", "plain 中文", false},
        // Characters GBK cannot hold come as the references the typing made,
        // and show as those characters; a reference to a GBK character was
        // typed as it stands.
        {"x&#178;&#134071;", "x&#178;&#134071;", false},
        {"&#65; &#0178; &#178", "&amp;#65; &amp;#0178; &amp;#178", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ExamSession session = EmptyPaper();
        // Key and analysis are the teacher's HTML and must stay markup.
        AddQuestion(session, kSingleChoice, Question(1, "<b>A</b>", c.answer, "<i>ana</i>"));
        AddQuestion(session, kSingleChoice, Question(1, c.answer, c.answer));  // right
        AddQuestion(session, kMultipleChoice, Question(1, "AB", c.answer));
        AddQuestion(session, kTrueFalse, Question(1, "√", c.answer));
        AddQuestion(session, kFillIn, Question(2, "k\tk", c.answer + "\t" + c.answer));  // none
        AddQuestion(session, kFillIn, Question(2, "k\t" + c.answer, "k\t" + c.answer));  // full
        AddQuestion(session, kFillIn, Question(2, "k\tz", "k\t" + c.answer));  // partial
        AddQuestion(session, kSubjective, Question(2, "", c.answer, "<u>std</u>"));
        const std::string page = GbkToUtf8(BuildPageHtml(session, PageKind::kMarked));

        EXPECT_NE(page.find("标准答案是：[<b>A</b>]"), std::string::npos);
        EXPECT_NE(page.find("[分析：]<i>ana</i>"), std::string::npos);
        EXPECT_NE(page.find("标准答案是：[<u>std</u>]"), std::string::npos);
        const std::string shown = "你的回答是：[" + c.escaped + "]";
        size_t count = 0;
        // Counts every bracketed occurrence of the escaped answer, stepping one past each hit.
        for (size_t at = page.find(shown); at != std::string::npos; at = page.find(shown, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 4u);  // the two single choices, the multiple choice, true/false
        // The none-right fill-in joins both escaped blanks with a comma. The full one shows "k"
        // and the answer joined. The partial one wraps each blank in its own FONT. The subjective
        // line puts its score before the answer.
        EXPECT_NE(page.find("你的回答是：[" + c.escaped + "," + c.escaped + "]"), std::string::npos);
        EXPECT_NE(page.find("你的回答是：[k," + c.escaped + "]"), std::string::npos);
        EXPECT_NE(page.find("size=3>" + c.escaped + "</FONT>]<br>"), std::string::npos);
        EXPECT_NE(page.find("分)：[" + c.escaped + "]"), std::string::npos);
        if (c.raw_never_in_a_page) {
            EXPECT_EQ(page.find(c.answer), std::string::npos);
        }
    }
}

TEST(BuildPageHtml, ProgressCountsWholePercentsAndEndsWithTheTitleRestored) {
    ExamSession session = EmptyPaper();
    // Seven questions, so progress after question i is i*100/7 rounded down: 1 gives 14, 4 gives
    // 57, 6 gives 85. A final empty string then restores the title.
    for (int i = 0; i < 7; ++i) AddQuestion(session, kSingleChoice, Question(1, "A"));
    std::vector<std::string> steps;
    BuildPageHtml(session, PageKind::kPaper, [&](const std::string& s) { steps.push_back(s); });
    const std::vector<std::string> expected = {
        "－－－处理进度： 14 %", "－－－处理进度： 28 %", "－－－处理进度： 42 %",
        "－－－处理进度： 57 %", "－－－处理进度： 71 %", "－－－处理进度： 85 %",
        "－－－处理进度： 100 %", ""};
    EXPECT_EQ(steps, expected);
}

TEST(WritePaperPage, WritesTheWholeDocumentUnderANewHtmName) {
    store::testing::ScratchFolder dir;
    testing::TempFolderIs temp(dir.path());
    const ExamSession session = SmallPaper();
    PageFile first = WritePaperPage(session, PageKind::kMarked);
    // Writing the same session twice must not reuse a file name.
    PageFile second = WritePaperPage(session, PageKind::kMarked);
    ASSERT_TRUE(first.written) << first.message;
    ASSERT_TRUE(second.written);
    EXPECT_NE(first.path, second.path);
    // The file is placed under the temporary folder set by TempFolderIs.
    EXPECT_EQ(first.path.substr(0, dir.path().size() + 1), dir.path() + "/");
    EXPECT_EQ(first.path.substr(first.path.size() - 4), ".htm");
    const std::string document = store::ReadWholeFile(first.path).value_or("");
    // The document is the frame head, then the BuildPageHtml body, then the closing body and html
    // tags, with nothing in between.
    EXPECT_EQ(document, PageFrameHead() + BuildPageHtml(session, PageKind::kMarked) + "</body>\r\n</html>");
    // The window shows what it was given, which is what the file holds.
    EXPECT_EQ(first.document, document);
    // The head declares gb18030, a superset of GBK, so the GBK body is read correctly.
    EXPECT_EQ(GbkToUtf8(PageFrameHead()),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
              "<HTML>\r\n<HEAD>\r\n"
              "<META http-equiv=Content-Type content=\"text/html; charset=gb18030\">\r\n"
              "<title>考试试卷</title>\r\n<style type=\"text/css\">\r\n"
              "body {background-color: #FFF;}\r\n</style>\r\n</head>\r\n<body>\r\n");
}

TEST(WritePaperPage, AMissingTemporaryFolderIsNamedInTheMessage) {
    store::testing::ScratchFolder dir;
    const std::string missing = dir / "gone";
    // The temporary folder is pointed at a path that does not exist.
    testing::TempFolderIs temp(missing);
    PageFile page = WritePaperPage(SmallPaper());
    EXPECT_FALSE(page.written);
    EXPECT_EQ(page.document, "");
    // folder keeps the trailing slash, and the message names that same path.
    EXPECT_EQ(page.folder, missing + "/");
    EXPECT_EQ(page.message, "电脑认为临时文件夹【" + missing + "/】不存在。请手工寻找并打开此文件夹后再试一次。");
}

}  // namespace
}  // namespace examdesk
