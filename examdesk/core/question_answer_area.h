#pragma once
// The answer controls of the single-question window for one question: where
// they stand in the frame 分组框0, their captions and tags (the sheet's
// AnswerTags, so that answers given here go straight to the sheet), and the
// frame's height. Choices stand six to a row, blanks one to a row, a
// subjective answer is one large box.

#include <cstdint>
#include <string>
#include <vector>

#include "core/paper_question.h"
#include "core/sheet_layout.h"

namespace examdesk {

// The designed geometry of the window's templates and neighbours.
struct QuestionAreaTemplates {
    int frame_width = 355;            // 分组框0 as the set-up sizes it: 画板_page (373) - 18
    SheetRect radio{8, 17, 40, 16};   // 单选框0
    SheetRect check{47, 16, 40, 16};  // 选择框0
    SheetRect blank{96, 13, 72, 20};  // 编辑框0
    int analysis_height = 168;        // 编辑框_答案
};

struct QuestionAreaPlan {
    std::vector<AnswerControlPlan> controls;  // kRadio, kCheck or kBlank
    bool multi_line = false;                  // the subjective answer box
    int frame_height = 0;
};

QuestionAreaPlan PlanQuestionArea(const PaperQuestion& question, int32_t type, int sheet_index,
                                  const QuestionAreaTemplates& templates = {});

// A subjective score typed by the student: the text as the platform reads a
// number (leading blanks, a sign and the digits of a decimal number; anything
// else ends it; no number reads 0).
float ScoreFromText(std::string_view text);

// A score above the question's value by more than 0.001 is refused.
bool IsScoreTooHigh(float score, float value);

// "第 i 题，" + the score as typed + "分/" + value + "分" (GBK).
std::string ScoredGroupCaption(int sheet_index, std::string_view typed_score, float value);

}  // namespace examdesk
