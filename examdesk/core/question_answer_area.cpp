/*
 * Lays out the answer controls of one question in the single-question window, and reads and checks
 * a typed subjective score. PlanQuestionArea picks the control kind and template by type, places
 * each control from the spacing constants below, and sizes the frame to the last control.
 * ScoreFromText, IsScoreTooHigh and ScoredGroupCaption serve the scoring of a subjective answer:
 * they parse the text, refuse a score above the value, and build the group's caption.
 */
#include "core/question_answer_area.h"

#include <cstdlib>

#include "core/score_rounding.h"
#include "core/to_text.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

// Choices wrap after six per row, each column 45 right of the previous one. Rows start 17 below
// the frame's top and 5 from its left, with a gap of 5 between rows.
constexpr int kPerRow = 6;
constexpr int kColumnStep = 45;
constexpr int kLeft = 5;
constexpr int kFirstTop = 17;
constexpr int kGap = 5;

}  // namespace

QuestionAreaPlan PlanQuestionArea(const PaperQuestion& q, int32_t type, int sheet_index,
                                  const QuestionAreaTemplates& t) {
    QuestionAreaPlan plan;
    // Blanks and the subjective box span the frame less 15, so 355 - 15 = 340 with the default
    // templates.
    const int wide = t.frame_width - 15;
    if (type == kSubjective) {
        plan.multi_line = true;
        plan.controls.push_back({AnswerKind::kBlank, AnswerTag(sheet_index, 1), "",
                                 {kLeft, kFirstTop, wide, t.analysis_height - 10}});
    } else if (type == kFillIn) {
        for (int k = 1; k <= q.keycount; ++k) {
            // One blank per row; rows stand as far apart as the check boxes'.
            plan.controls.push_back({AnswerKind::kBlank, AnswerTag(sheet_index, k), "",
                                     {kLeft, (t.check.height + kGap) * (k - 1) + kFirstTop, wide,
                                      t.blank.height}});
        }
    } else if (type == kSingleChoice || type == kMultipleChoice || type == kTrueFalse) {
        const SheetRect& tmpl = type == kMultipleChoice ? t.check : t.radio;
        const AnswerKind kind = type == kMultipleChoice ? AnswerKind::kCheck : AnswerKind::kRadio;
        const int count = OptionCount(q, type);
        for (int k = 1; k <= count; ++k) {
            // Option k = 8 falls in column 7 % 6 = 1, so its left is 1 * 45 + 5 = 50. It falls in
            // row 7 / 6 = 1, so its top is (16 + 5) * 1 + 17 = 38 with the default radio height of
            // 16.
            plan.controls.push_back({kind, AnswerTag(sheet_index, k), OptionCaption(type, k),
                                     {((k - 1) % kPerRow) * kColumnStep + kLeft,
                                      (tmpl.height + kGap) * ((k - 1) / kPerRow) + kFirstTop,
                                      tmpl.width, tmpl.height}});
        }
    }
    // When nothing is planned, such as for another type or a keycount below 1, frame_height stays
    // 0.
    if (!plan.controls.empty()) {
        const SheetRect& last = plan.controls.back().geometry;
        // The frame ends 5 below the last control pushed, which is the lowest, since rows only
        // grow downward.
        plan.frame_height = last.top + last.height + 5;
    }
    return plan;
}

float ScoreFromText(std::string_view text) {
    // strtod wants a terminated text and would take hexadecimal, infinities
    // and NaN, which no typed score means: only a decimal number is read.
    std::string number;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    // A lone sign or point reads 0, and no exponent is looked at without digits before it.
    if (!digits) return 0;
    // The exponent is kept only when digits follow the 'e' and its sign, so "3e" and "3e+" both
    // read 3.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string exponent(1, 'e');
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-') exponent += text[j++];
        const size_t digits_start = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
        if (j > digits_start) number += exponent;
    }
    return std::strtof(number.c_str(), nullptr);
}

bool IsScoreTooHigh(float score, float value) {
    // Both sides go to double so that the 0.001 margin is not lost to float rounding.
    return static_cast<double>(score) - (static_cast<double>(value) + 0.001) > kScoreTolerance;
}

std::string ScoredGroupCaption(int sheet_index, std::string_view typed_score, float value) {
    // The typed text goes in unchanged, so "2.50" stays "2.50" rather than becoming the score read
    // from it.
    return store::gbk("第 ") + ToText(sheet_index) + store::gbk(" 题，") + std::string(typed_score) +
           store::gbk("分/") + ToText(value) + store::gbk("分");
}

}  // namespace examdesk
