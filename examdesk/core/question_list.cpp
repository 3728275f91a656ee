/*
 * Builds the item texts of the single-question window's list and maps rows and steps to questions.
 * Items are numbered across types in the order of kPieces, and each text ends in the letter that
 * TypeOfListItem reads back. SheetIndexOfRow and InitialRow convert between a 0-based row and a
 * 1-based sheet index, skipping the objective questions when only subjective ones are listed.
 * StepThroughList decides the row and the button states of a step.
 */
#include "core/question_list.h"

#include "core/to_text.h"
#include "store/gbk.h"

namespace examdesk {
namespace {

struct TypePieces {
    int32_t type;
    const char* middle;
    const char* end;
};
// This order fixes the running number n: single, multiple, true/false, fill-in, subjective. The
// last letter of each end must stay distinct from the others.
constexpr TypePieces kPieces[] = {
    {kSingleChoice, " 题：（选择题第 ", "分）A"}, {kMultipleChoice, " 题：（多选题第 ", "分）B"},
    {kTrueFalse, " 题：（判断题第 ", "分）C"},    {kFillIn, " 题：（填空题第 ", "分）D"},
    {kSubjective, " 题：（主观题第 ", "分）E"},
};

}  // namespace

std::vector<QuestionListItem> QuestionListItems(const ExamSession& session, bool subjective_only) {
    std::vector<QuestionListItem> items;
    // n runs on across all types, while j restarts at 1 in each: two single-choice questions and
    // one multiple-choice question give n 1, 2, 3 and j 1, 2, 1.
    int n = 0;
    for (const TypePieces& pieces : kPieces) {
        if (subjective_only && pieces.type != kSubjective) continue;
        const TypeSlot& slot = session.Slot(pieces.type);
        for (int j = 1; j <= slot.LoopCount(); ++j) {
            ++n;
            const PaperQuestion& q = slot.selected_questions[j - 1];
            items.push_back({store::gbk("总第 ") + ToText(n) + store::gbk(pieces.middle) +
                                 ToText(j) + store::gbk(" 题，") + ToText(q.value) +
                                 store::gbk(pieces.end),
                             j});
        }
    }
    return items;
}

int32_t TypeOfListItem(std::string_view item_text) {
    if (item_text.empty()) return 0;
    // Only the final byte is read, so any text ending in one of these letters maps to that type.
    switch (item_text.back()) {
        case 'A': return kSingleChoice;
        case 'B': return kMultipleChoice;
        case 'C': return kTrueFalse;
        case 'D': return kFillIn;
        case 'E': return kSubjective;
        default: return 0;
    }
}

int SheetIndexOfRow(const ExamSession& session, int row, bool subjective_only) {
    // With 10 objective questions, subjective row 0 is sheet index 11; when all questions are
    // listed, row 0 is 1.
    return (subjective_only ? session.ObjectiveTotal() : 0) + row + 1;
}

int InitialRow(const ExamSession& session, int current_question_index, bool subjective_only) {
    // This is the inverse of SheetIndexOfRow: index 11 with 10 objective questions gives row 0.
    return current_question_index - 1 - (subjective_only ? session.ObjectiveTotal() : 0);
}

StepResult StepThroughList(QuestionStep step, int row, int count) {
    StepResult result;
    switch (step) {
        case QuestionStep::kFirst:
            result.row = 0;
            result.next_enabled = true;
            break;
        case QuestionStep::kLast:
            // An empty list gives row -1, which selects nothing.
            result.row = count - 1;
            result.previous_enabled = true;
            break;
        case QuestionStep::kPrevious:
            // At the first row, or with no row (-1), nothing moves and only 上一题 is disabled.
            if (row <= 0) {
                result.previous_enabled = false;
            } else {
                result.row = row - 1;
                result.previous_enabled = result.next_enabled = true;
            }
            break;
        case QuestionStep::kNext:
            // At the last row only 下一题 is disabled; with count 0 and row -1 this case is also
            // taken, since -1 >= -1.
            if (row >= count - 1) {
                result.next_enabled = false;
            } else {
                result.row = row + 1;
                result.previous_enabled = result.next_enabled = true;
            }
            break;
    }
    return result;
}

}  // namespace examdesk
