/*
 * Scores a submitted paper and builds what the window shows for it. ScoreSubmission first resets
 * the per-type scores. CollectAnswers then reads each non-subjective answer from the sheet.
 * MarkChoice or MarkFillIn marks each question, setting q.obtained and adding to its slot's
 * type_score. Objective type scores are then rounded to halves and summed into the shown total.
 * Subjective questions only get scoring buttons here. ComputeSubjectiveScore sums their obtained
 * values later and adds the truncated objective score.
 */
#include "core/scoring.h"

#include "core/answer_key.h"
#include "core/score_rounding.h"
#include "core/to_text.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

using store::gbk;

// For example, sheet index 3 of a single-choice question gives "第 3 题  " in GBK.
std::string QuestionHead(int sheet_index, int32_t type) {
    // Types 1 and 2 put two spaces before the mark, types 3 and 5 three.
    const char* gap = type == kSingleChoice || type == kMultipleChoice ? " 题  " : " 题   ";
    return gbk("第 ") + ToText(sheet_index) + gbk(gap);
}

// A right answer earns the whole value. A wrong one earns 0, and its caption shows the key.
QuestionMark MarkChoice(int sheet_index, int32_t type, PaperQuestion& q, float& type_score) {
    QuestionMark mark;
    mark.sheet_index = sheet_index;
    const std::string head = QuestionHead(sheet_index, type);
    if (IsChoiceAnswerRight(type, q.key, q.answer)) {
        q.obtained = q.value;
        type_score += q.value;
        mark.caption_colour = kMarkBlue;
        mark.caption = head + gbk("√ [+") + ToText(q.value) + "]";
    } else {
        q.obtained = 0;
        mark.caption_colour = kMarkRed;
        mark.caption = head + gbk("× [-") + ToText(q.value) + gbk("]正确答案：") + q.key;
    }
    return mark;
}

QuestionMark MarkFillIn(int sheet_index, PaperQuestion& q, float& type_score) {
    QuestionMark mark;
    mark.sheet_index = sheet_index;
    const FillInResult result = ScoreFillIn(q.key, q.answer, q.value);
    // Each blank gets one BlankMark, tagged AnswerTag(n, j + 1): the same tags CollectAnswers read
    // the blanks from.
    for (size_t j = 0; j < result.blank_right.size(); ++j) {
        BlankMark blank;
        blank.tag = AnswerTag(sheet_index, static_cast<int>(j) + 1);
        if (result.blank_right[j]) {
            blank.text_colour = kMarkBlue;
        } else {
            blank.text_colour = kMarkWhite;
            blank.background = kMarkRed;
        }
        mark.blanks.push_back(blank);
    }
    const std::string head = QuestionHead(sheet_index, kFillIn);
    // GradeFillIn picks full, none or partial from the question's value and the summed blank
    // scores. Only the caption depends on that choice.
    switch (GradeFillIn(q.value, result.sum)) {
        case FillInGrade::kFull:
            mark.caption_colour = kMarkBlue;
            mark.caption = head + gbk("√ [+") + ToText(result.sum) + "]";
            break;
        case FillInGrade::kNone:
            mark.caption_colour = kMarkRed;
            mark.caption = head + gbk("× [-") + ToText(q.value) + gbk("]答案见试卷");
            break;
        case FillInGrade::kPartial:
            mark.caption_colour = kMarkViolet;
            mark.caption = head + gbk("≈ [+") + ToText(result.sum) + gbk("]答案见试卷");
            break;
    }
    // The sum is credited in every grade. For kNone it adds whatever result.sum holds.
    q.obtained = result.sum;
    type_score += result.sum;
    return mark;
}

}  // namespace

std::string OptionCaption(int32_t type, int k) {
    // For true/false, option 1 is "√" and any other option is "×". For other types the option is a
    // letter: k = 3 gives "C".
    if (type == kTrueFalse) return gbk(k == 1 ? "√" : "×");
    return std::string(1, static_cast<char>('A' + k - 1));
}

// A true/false question always offers two options. Other types take their count from keycount,
// which for fill-in is the number of blanks.
int OptionCount(const PaperQuestion& question, int32_t type) {
    return type == kTrueFalse ? 2 : question.keycount;
}

void CollectAnswers(ExamSession& session, const AnswerSheetReader& sheet) {
    int n = 0;
    for (auto& slot : session.types) {
        if (slot.type == kSubjective) continue;
        for (int i = 0; i < slot.LoopCount(); ++i) {
            ++n;
            PaperQuestion& q = slot.selected_questions[i];
            const int options = OptionCount(q, slot.type);
            // Only the first checked option is taken as the answer.
            if (slot.type == kSingleChoice || slot.type == kTrueFalse) {
                for (int k = 1; k <= options; ++k) {
                    if (sheet.IsChecked(AnswerTag(n, k))) {
                        q.answer = OptionCaption(slot.type, k);
                        break;
                    }
                }
            } else if (slot.type == kMultipleChoice) {
                // Checked options are joined in option order, so A and C give "AC".
                q.answer.clear();
                for (int k = 1; k <= options; ++k) {
                    if (sheet.IsChecked(AnswerTag(n, k))) q.answer += OptionCaption(slot.type, k);
                }
            } else {
                // Every type other than the three choice types is read as blanks: keycount texts
                // joined by kBlankSeparator. For example, three blanks give "x<sep>y<sep>z".
                q.answer = sheet.BlankText(AnswerTag(n, 1));
                for (int k = 2; k <= options; ++k) {
                    q.answer += kBlankSeparator;
                    q.answer += sheet.BlankText(AnswerTag(n, k));
                }
            }
        }
    }
}

float ObjectiveScore(const ExamSession& session) {
    float total = 0;
    for (const auto& slot : session.types) {
        if (IsObjectiveType(slot.type)) total += slot.type_score;
    }
    return total;
}

SubmissionMarks ScoreSubmission(ExamSession& session, const AnswerSheetReader& sheet) {
    SubmissionMarks marks;
    session.submitted = true;
    // Resetting first keeps a repeated call from adding onto earlier sums.
    for (auto& slot : session.types) slot.type_score = 0;

    CollectAnswers(session, sheet);

    int n = 0;
    for (auto& slot : session.types) {
        for (int i = 0; i < slot.LoopCount(); ++i) {
            ++n;
            PaperQuestion& q = slot.selected_questions[i];
            if (slot.type == kSubjective) {
                // A subjective question is not scored here. It gets a button tagged AnswerTag(n,
                // 1) with the caption "评第(n)题".
                marks.subjective_buttons.push_back(
                    {AnswerTag(n, 1), gbk("评第(") + ToText(n) + gbk(")题")});
            } else if (slot.type == kFillIn) {
                marks.questions.push_back(MarkFillIn(n, q, slot.type_score));
            } else {
                marks.questions.push_back(MarkChoice(n, slot.type, q, slot.type_score));
            }
        }
    }

    TypeSlot& subjective = session.Slot(kSubjective);
    marks.show_subjective_button = subjective.question_count > 0;
    // The subjective score stays 0 until ComputeSubjectiveScore runs, which is why MakeScoreLine
    // always reports 0 for it.
    subjective.type_score = 0;

    for (auto& slot : session.types) {
        // Rounding comes after each type's sum, so 7.75 becomes 8 and 12.25 becomes 12.5.
        if (IsObjectiveType(slot.type)) slot.type_score = RoundToHalves(slot.type_score);
    }
    for (auto& slot : session.types) {
        // A type with no questions gets its total_score set to 0, so it adds nothing to the full
        // marks shown below.
        if (slot.question_count < 1) slot.total_score = 0;
    }

    marks.objective_total = ObjectiveScore(session);
    double objective_full = 0;
    for (const auto& slot : session.types) {
        if (IsObjectiveType(slot.type)) objective_full += slot.total_score;
    }
    marks.canvas_line = gbk("总分（不含主观题）") + ToText(objective_full) + gbk("分,\r\n你得了") +
                        ToText(marks.objective_total) + gbk("分");
    return marks;
}

ScoreBox ComputeSubjectiveScore(ExamSession& session) {
    TypeSlot& subjective = session.Slot(kSubjective);
    subjective.type_score = 0;
    for (int i = 0; i < subjective.LoopCount(); ++i) {
        subjective.type_score += subjective.selected_questions[i].obtained;
    }
    // The objective part is cut to a whole number (37.5 shows as 37).
    const int32_t objective = static_cast<int32_t>(ObjectiveScore(session));
    // For example, an objective score of 37.5 truncated to 37, plus a subjective score of 12.5,
    // gives a total of 49.5.
    const double total = static_cast<double>(objective) + static_cast<double>(subjective.type_score);
    ScoreBox box;
    box.text = "你的客观题得分为：" + ToText(objective) + "分，你的主观题得分为：" +
               ToText(subjective.type_score) + "，总计为：" + ToText(total) + "分！";
    box.caption = "你的得分！";
    return box;
}

}  // namespace examdesk
