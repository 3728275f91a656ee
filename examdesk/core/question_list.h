#pragma once
// The list of the single-question window and the moves through it. Before
// the submission it holds every question of the paper, item p standing for
// SheetIndex p + 1; afterwards only the subjective questions, item p standing
// for SheetIndex O + p + 1 (O: the number of objective questions). An item's
// text ends in a letter A..E that tells its question's type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exam_session.h"

namespace examdesk {

struct QuestionListItem {
    std::string text;  // GBK: "总第 n 题：（选择题第 j 题，2分）A"
    int data = 0;      // j: 1-based position in its type's SelectedQuestions
};

std::vector<QuestionListItem> QuestionListItems(const ExamSession& session, bool subjective_only);

// The type an item's last character names (A 1, B 2, C 3, D 5, E 7), 0 for
// any other text.
int32_t TypeOfListItem(std::string_view item_text);

// The SheetIndex item `row` (0-based) stands for.
int SheetIndexOfRow(const ExamSession& session, int row, bool subjective_only);

// The row shown first when the window opens on `current_question_index`;
// a value outside the list selects nothing.
int InitialRow(const ExamSession& session, int current_question_index, bool subjective_only);

// The buttons 最前一题, 上一题, 下一题, 最后一题. `row` is the list's current
// row (-1 for none), `count` its number of items. The new row is set and the
// question shown only when `row` is given; a step button disables itself at
// the end of the list and enables both step buttons when it moves.
enum class QuestionStep { kFirst, kPrevious, kNext, kLast };
struct StepResult {
    std::optional<int> row;
    std::optional<bool> previous_enabled;
    std::optional<bool> next_enabled;
};
StepResult StepThroughList(QuestionStep step, int row, int count);

}  // namespace examdesk
