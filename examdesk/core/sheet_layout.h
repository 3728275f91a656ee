#pragma once
// The answer sheet as data: where every question group and answer control
// of a paper stands on the sheet canvas, what it says, its tag and its
// colour. The exam window makes one control per entry; nothing here needs a
// window, so the positions, column counts and tags are tested headless.
//
// Tags: an answer control carries AnswerTag = SheetIndex x 100 + option; a
// question's group carries GroupTag = type digit + "|" + the AnswerTag of its
// last control; the closing group holds the submit button, tag "88888888".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exam_session.h"
#include "core/scoring.h"

namespace examdesk {

struct SheetRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

// The designed geometry of the sheet's templates, relative to their parents.
struct SheetTemplates {
    int page_width = 263;                 // 画板_page
    SheetRect group{8, 8, 256, 40};       // 分组框0
    SheetRect radio{8, 17, 40, 16};       // 单选框0
    SheetRect check{47, 16, 40, 16};      // 选择框0
    SheetRect blank{184, 13, 72, 20};     // 编辑框0
    SheetRect button{98, 11, 72, 22};     // 按钮0
};

enum class AnswerKind { kRadio, kCheck, kBlank, kButton };

inline constexpr int kSubmitButtonTag = 88888888;
inline constexpr const char* kSubmitButtonTagText = "88888888";

inline constexpr Rgb kSheetRed{255, 0, 0};
inline constexpr Rgb kSheetViolet{144, 0, 255};
inline constexpr Rgb kSheetBlue{0, 0, 255};
inline constexpr Rgb kSheetGreen{0, 128, 0};
inline constexpr Rgb kSheetBlack{0, 0, 0};

struct AnswerControlPlan {
    AnswerKind kind = AnswerKind::kRadio;
    int tag = 0;
    std::string caption;  // GBK; empty for blanks
    SheetRect geometry;   // within its group
};

struct SheetGroupPlan {
    int sheet_index = 0;  // 1..N, N + 1 for the closing group
    int32_t type = 0;     // 0 for the closing group
    std::string caption;  // GBK
    Rgb caption_colour;
    std::optional<Rgb> background;  // only the closing group's black
    SheetRect geometry;             // within the page
    std::string tag;                // GroupTag; empty for the closing group
    std::vector<AnswerControlPlan> controls;
};

struct SheetHeadingPlan {
    int x = 0, y = 0;
    std::string text;  // GBK, "[单选题]（40分）"
};

struct SheetPlan {
    int group_width = 0;
    // The page's height while it is drawn on, before its final height.
    int drawing_height = 0;
    std::vector<SheetHeadingPlan> headings;
    std::vector<SheetGroupPlan> groups;  // element i - 1 is SheetGroups[i]; the last is the closing group
    int sheet_bottom = 0;  // 20 pixels below the closing group: the score line goes there
    int page_height = 0;
};

// The most answer controls one question can have on the sheet. Options are
// captioned with the letters A to Z; every control's AnswerTag keeps its
// number in two decimal digits, so a blank beyond 99 would take the tag of
// the next question's first control.
inline constexpr int kMaxSheetOptions = 26;
inline constexpr int kMaxSheetBlanks = 99;

// A question of the paper whose `keycount` asks for more controls than the
// sheet can show (a library made elsewhere, or damaged).
struct QuestionBeyondSheet {
    int32_t type = 0;
    std::string number;  // GBK
    int32_t keycount = 0;
    int limit = 0;
};

// The first such question in paper order, or nullopt. True/false questions
// always show two options and a subjective question one box, so theirs never
// are.
std::optional<QuestionBeyondSheet> FindQuestionBeyondSheet(const ExamSession& session);

// Headings and groups in type order 1, 2, 3, 5, 7, one group per question of
// the paper, then the closing group with the submit button. A type without
// questions has neither heading nor groups.
SheetPlan PlanAnswerSheet(const ExamSession& session, const SheetTemplates& templates = {});

// The group caption "第 i 题：（value分）" and the subjective button's caption
// "做第[i]题" (GBK).
std::string SheetGroupCaption(int sheet_index, float value);

// The Enter key on the answer control tagged `tag_text`: the tag that gets
// the focus, or nullopt when the focus stays. `group_tags` holds the GroupTag
// of SheetGroups[1..N+1] in order. A control that is not its question's last
// passes on to the next option of the question; the last passes on to the
// first control of the next question; the last question's last control and
// the submit button keep it.
std::optional<int> NextAnswerTag(const std::vector<std::string>& group_tags,
                                 std::string_view tag_text);

}  // namespace examdesk
