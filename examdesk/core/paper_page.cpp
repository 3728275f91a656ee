/*
 * Builds the HTML bodies of the paper page and the marked page from fixed GBK fragments and the
 * library's question HTML. The fragments are held in one PagePieces, made on first use by
 * Pieces(). Heading, MarkedPiece and its helpers join those fragments with numbers, scores and the
 * student's escaped text. BuildPageHtml walks the type slots in order, numbering questions across
 * the whole paper and reporting progress after each one. PageFrameHead and PageFrameTail wrap a
 * body into a full document.
 */
#include "core/paper_page.h"

#include <array>

#include "core/answer_key.h"
#include "core/html_escape.h"
#include "core/to_text.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

using store::gbk;

// The page's fixed pieces, converted to GBK once.
struct PagePieces {
    // One heading per type slot, filled in the constructor from the names below.
    std::array<std::string, kTypeSlotCount> headings;
    std::string paper_line_head = gbk("<P><FONT face=黑体 color=#ff0000 size=5>总分");
    std::string paper_line_middle = gbk("分，你得了");
    std::string paper_line_end = gbk("分</FONT></P>");
    std::string heading_total = gbk("分)</P>\r\n");
    std::string heading_marked = gbk("(总分");
    std::string heading_marked_middle = gbk("分,你得了");
    std::string subjective_heading_end = gbk("分）</P>\r\n");
    std::string question_head = gbk("<hr /><FONT face=黑体 color=#0000ff size=3>第 ");
    std::string question_head_middle = gbk(" 题（");
    std::string question_head_end = gbk("分）</FONT>");
    std::string subjective_head_end = gbk("分）</FONT><br>\r\n");
    std::string analysis_head = gbk("<FONT face=宋体 color=#ff0000 size=3>[分析：]");
    std::string right_head = gbk(
        "<FONT face=宋体 color=#ff0000 size=3>√</FONT><br><FONT face=宋体 color=#0b7c0b "
        "size=3>你的回答是：[");
    std::string wrong_head = gbk("<FONT face=宋体 color=#ff0000 size=3>× <br>标准答案是：[");
    std::string wrong_middle = gbk("]</FONT>，<FONT face=宋体 color=#0b7c0b size=3>你的回答是：[");
    std::string partial_head = gbk("<FONT face=宋体 color=#6809c0 size=3>≈");
    std::string partial_middle = gbk(" 分<br>标准答案是：[");
    std::string partial_answer = gbk("]</FONT>，<FONT face=宋体 color=#0b7c0b size=3>你的回答是：</FONT>[");
    std::string blank_right = gbk("<FONT face=宋体 color=#0b7c0b size=3>");
    std::string blank_wrong = gbk("<FONT face=宋体 color=#ff0000 size=3>");
    std::string subjective_head = gbk("<FONT face=宋体 color=#ff0000 size=2>标准答案是：[");
    std::string subjective_middle = gbk(
        "]，</FONT><br>========<br><FONT face=宋体 color=#0b7c0b size=2>你的回答是(得");
    std::string subjective_answer = gbk("分)：[");
    // Plain ASCII, so it needs no conversion.
    std::string subjective_end = "]</FONT><br>=========<br>\r\n";

    PagePieces() {
        const char* names[kTypeSlotCount] = {"单选题", "多选题", "判断题", "填空题", "主观题"};
        for (int slot = 0; slot < kTypeSlotCount; ++slot) {
            // Types 1 and 2 open with "<P>", the others with "<p>".
            const std::string open = slot < 2 ? "<P>" : "<p>";
            headings[slot] = open +
                             gbk("<FONT style=\"BACKGROUND-COLOR: #ffff00\" face=黑体 color=#ff0000 "
                                 "size=5>[") +
                             gbk(names[slot]) + "]</FONT>";
        }
        // Only the last slot's heading gets an opening full-width bracket. Heading's subjective
        // branch adds the total and subjective_heading_end with no bracket of its own.
        headings[kTypeSlotCount - 1] += gbk("（");
    }
};

const PagePieces& Pieces() {
    // A function-local static: built once, on the first call, and shared by every page after that.
    static const PagePieces pieces;
    return pieces;
}

std::string AnalysisPiece(const PaperQuestion& q) {
    // A question without an analysis gets no red analysis label at all.
    if (q.analysis.empty()) return {};
    return Pieces().analysis_head + q.analysis + "</FONT><br>";
}

// The student's own text (answers and blanks) goes through EscapeHtmlText
// before it reaches a piece; keys and analyses are the library's HTML.
std::string RightPiece(const std::string& answer) {
    return Pieces().right_head + answer + "]</FONT><br>\r\n";
}

std::string WrongPiece(const PaperQuestion& q, const std::string& key, const std::string& answer) {
    return Pieces().wrong_head + key + Pieces().wrong_middle + answer + "]</FONT><br>" +
           AnalysisPiece(q) + "\r\n";
}

std::string FillInPiece(const PaperQuestion& q) {
    const PagePieces& p = Pieces();
    // The grade picks the piece: a full grade shows the answer's blanks joined by commas as right,
    // none shows the key against the answer as wrong, and a partial grade falls through to colour
    // each blank.
    const FillInResult result = ScoreFillIn(q.key, q.answer, q.value);
    switch (GradeFillIn(q.value, result.sum)) {
        case FillInGrade::kFull:
            return RightPiece(EscapeHtmlText(BlanksWithCommas(q.answer)));
        case FillInGrade::kNone:
            return WrongPiece(q, BlanksWithCommas(q.key), EscapeHtmlText(BlanksWithCommas(q.answer)));
        case FillInGrade::kPartial:
            break;
    }
    std::string blanks;
    for (size_t j = 0; j < result.blank_right.size(); ++j) {
        blanks += (result.blank_right[j] ? p.blank_right : p.blank_wrong) +
                  EscapeHtmlText(result.answer_parts[j]) + "</FONT>,";
    }
    if (!blanks.empty()) blanks.pop_back();
    blanks += "]<br>";
    // The partial piece shows the points earned, result.sum, ahead of the key.
    return p.partial_head + ToText(result.sum) + p.partial_middle + BlanksWithCommas(q.key) +
           p.partial_answer + blanks + AnalysisPiece(q);
}

std::string MarkedPiece(int32_t type, const PaperQuestion& q) {
    switch (type) {
        case kFillIn:
            return FillInPiece(q);
        case kSubjective:
            // For a subjective question, the analysis field fills the standard-answer place. The
            // shown score is the stored obtained value, not one scored here.
            return Pieces().subjective_head + q.analysis + Pieces().subjective_middle +
                   ToText(q.obtained) + Pieces().subjective_answer + EscapeHtmlText(q.answer) +
                   Pieces().subjective_end;
        default:
            // Every other type is judged by IsChoiceAnswerRight on the stored key and answer. A
            // wrong answer also shows the key and the analysis.
            return IsChoiceAnswerRight(type, q.key, q.answer)
                       ? RightPiece(EscapeHtmlText(q.answer))
                       : WrongPiece(q, q.key, EscapeHtmlText(q.answer));
    }
}

std::string Heading(int slot, const TypeSlot& type, PageKind kind) {
    const PagePieces& p = Pieces();
    std::string text = p.headings[slot];
    // A subjective heading shows only its total, in both page kinds.
    if (type.type == kSubjective) return text + ToText(type.total_score) + p.subjective_heading_end;
    // The paper shows the type's total; the marked page shows the total and then the type's score.
    if (kind == PageKind::kPaper) return text + "(" + ToText(type.total_score) + p.heading_total;
    return text + p.heading_marked + ToText(type.total_score) + p.heading_marked_middle +
           ToText(type.type_score) + p.heading_total;
}

}  // namespace

std::string BuildPageHtml(const ExamSession& session, PageKind kind, const PageProgress& progress) {
    const PagePieces& p = Pieces();
    std::string body;
    if (kind == PageKind::kMarked) {
        // Example: type totals of 40 and 60 give a paper total of 100, followed by the sum of the
        // type scores.
        double paper_total = 0;
        float paper_score = 0;
        for (const auto& slot : session.types) {
            paper_total += slot.total_score;
            paper_score += slot.type_score;
        }
        body += p.paper_line_head + ToText(paper_total) + p.paper_line_middle +
                ToText(static_cast<double>(paper_score)) + p.paper_line_end;
    }
    const int total_questions = session.QuestionTotal();
    int n = 0;
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        const TypeSlot& type = session.types[slot];
        for (int i = 0; i < type.LoopCount(); ++i) {
            ++n;
            const PaperQuestion& q = type.selected_questions[i];
            // The heading comes only before a type's first question, so a type with no questions
            // gets no heading.
            if (i == 0) body += Heading(slot, type, kind);
            body += p.question_head + ToText(n) + p.question_head_middle + ToText(q.value) +
                    (type.type == kSubjective ? p.subjective_head_end : p.question_head_end);
            body += kind == PageKind::kPaper ? std::string("<br>\r\n") : MarkedPiece(type.type, q);
            // Text is appended only where question_html holds an entry, so a shorter list leaves
            // out the text instead of reading past its end.
            if (static_cast<size_t>(i) < type.question_html.size()) body += type.question_html[i];
            body += "\r\n";
            if (progress) {
                // The division is done in integers before the result becomes a double. Example:
                // question 1 of 7 gives 100 / 7 = 14, shown as "14 %".
                const double percent = n * 100 / total_questions;
                progress("－－－处理进度： " + ToText(percent) + " %");
            }
        }
    }
    // The empty suffix is sent even when no question was written, so the window always gets its
    // title back.
    if (progress) progress("");
    return body;
}

const std::string& PageFrameHead() {
    // Converted to GBK once, on the first call. The document then carries the charset its meta
    // line declares.
    static const std::string head = gbk(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<HTML>\r\n"
        "<HEAD>\r\n"
        "<META http-equiv=Content-Type content=\"text/html; charset=gb18030\">\r\n"
        "<title>考试试卷</title>\r\n"
        "<style type=\"text/css\">\r\n"
        "body {background-color: #FFF;}\r\n"
        "</style>\r\n"
        "</head>\r\n"
        "<body>\r\n");
    return head;
}

const std::string& PageFrameTail() {
    static const std::string tail = "</body>\r\n</html>";
    return tail;
}

}  // namespace examdesk
