/*
 * Turns the exam's selected questions into a plain plan of the answer sheet. Each type slot that
 * has questions gives a heading. Each of its questions gives a group of answer controls laid out
 * in a grid, numbered from 1 across all types, and a closing group holds the submit button.
 * FindQuestionBeyondSheet finds the first question with more options or blanks than the sheet
 * allows. NextAnswerTag reads the group tags of the plan to step from one answer control to the
 * next, crossing into the next group.
 */
#include "core/sheet_layout.h"

#include <algorithm>

#include "core/to_text.h"
#include "store/gbk.h"
#include "store/ini_file.h"

namespace examdesk {
namespace {

using store::gbk;

// Any type not listed, kSubjective included, gets the subjective heading.
const char* HeadingOpening(int32_t type) {
    switch (type) {
        case kSingleChoice: return "[单选题]（";
        case kMultipleChoice: return "[多选题]（";
        case kTrueFalse: return "[判断题]（";
        case kFillIn: return "[填空题]（";
        default: return "[主观题]（";
    }
}

Rgb CaptionColour(int32_t type) {
    switch (type) {
        case kSingleChoice: return kSheetRed;
        case kMultipleChoice: return kSheetViolet;
        case kTrueFalse: return kSheetBlue;
        case kFillIn: return kSheetGreen;
        default: return kSheetViolet;
    }
}

constexpr int kChoiceColumnStep = 45;
constexpr int kBlankColumnStep = 80;
constexpr int kFirstRowTop = 17;
constexpr int kRowGap = 5;
constexpr int kControlLeft = 5;

// A subjective question gets one centred button. Other types get one control per option, filled
// row by row across `columns`. For example, with 4 columns, option 5 falls in column 0, row 1, at
// left 5 and top (height + 5) + 17.
std::vector<AnswerControlPlan> AnswerControls(const PaperQuestion& q, int32_t type, int index,
                                              int columns, int group_width,
                                              const SheetTemplates& t) {
    std::vector<AnswerControlPlan> controls;
    if (type == kSubjective) {
        SheetRect geometry = t.button;
        // Centred within the group width less 2.
        geometry.left = (group_width - 2 - geometry.width) / 2;
        controls.push_back({AnswerKind::kButton, AnswerTag(index, 1),
                            gbk("做第[") + ToText(index) + gbk("]题"), geometry});
        return controls;
    }
    const int count = OptionCount(q, type);
    for (int k = 1; k <= count; ++k) {
        AnswerControlPlan control;
        control.tag = AnswerTag(index, k);
        const int column = (k - 1) % columns;
        const int row = (k - 1) / columns;
        if (type == kFillIn) {
            control.kind = AnswerKind::kBlank;
            control.geometry = {column * kBlankColumnStep + kControlLeft,
                                (t.blank.height + kRowGap) * row + kFirstRowTop,
                                kBlankColumnStep - 3, t.blank.height};
        } else {
            const SheetRect& tmpl = type == kMultipleChoice ? t.check : t.radio;
            control.kind = type == kMultipleChoice ? AnswerKind::kCheck : AnswerKind::kRadio;
            control.caption = OptionCaption(type, k);
            control.geometry = {column * kChoiceColumnStep + kControlLeft,
                                (tmpl.height + kRowGap) * row + kFirstRowTop, tmpl.width,
                                tmpl.height};
        }
        controls.push_back(std::move(control));
    }
    return controls;
}

}  // namespace

std::string SheetGroupCaption(int sheet_index, float value) {
    return gbk("第 ") + ToText(sheet_index) + gbk(" 题：（") + ToText(value) + gbk("分）");
}

std::optional<QuestionBeyondSheet> FindQuestionBeyondSheet(const ExamSession& session) {
    for (const TypeSlot& slot : session.types) {
        int limit = 0;
        if (slot.type == kSingleChoice || slot.type == kMultipleChoice) limit = kMaxSheetOptions;
        if (slot.type == kFillIn) limit = kMaxSheetBlanks;
        // True/false and subjective questions have no limit and are not checked.
        if (limit == 0) continue;
        for (int i = 0; i < slot.LoopCount(); ++i) {
            const PaperQuestion& q = slot.selected_questions[i];
            // The first question over its limit, in slot and then selection order, is the one
            // reported.
            if (q.keycount > limit) return QuestionBeyondSheet{slot.type, q.number, q.keycount, limit};
        }
    }
    return std::nullopt;
}

SheetPlan PlanAnswerSheet(const ExamSession& session, const SheetTemplates& t) {
    SheetPlan plan;
    const int group_width = t.page_width - 18;
    plan.group_width = group_width;
    const int n = session.QuestionTotal();
    // An estimate from the question count plus 1000, not from the actual rows.
    plan.drawing_height = n * (t.group.height + 3) + 1000;

    // Running top of the next heading or group.
    int bottom = 10;
    int index = 0;
    for (const TypeSlot& slot : session.types) {
        const int count = slot.LoopCount();
        if (count == 0) continue;
        plan.headings.push_back(
            {5, bottom, gbk(HeadingOpening(slot.type)) + ToText(slot.total_score) + gbk("分）")});
        bottom += 30;
        const int step = slot.type == kFillIn ? kBlankColumnStep : kChoiceColumnStep;
        // With a group width of 500, this gives 498 / 45 = 11 choice columns or 498 / 80 = 6 blank
        // columns; max keeps at least one on a narrow page.
        const int columns = std::max(1, (group_width - 2) / step);
        for (int j = 0; j < count; ++j) {
            const PaperQuestion& q = slot.selected_questions[j];
            ++index;
            SheetGroupPlan group;
            group.sheet_index = index;
            group.type = slot.type;
            group.caption = SheetGroupCaption(index, q.value);
            group.caption_colour = CaptionColour(slot.type);
            group.controls = AnswerControls(q, slot.type, index, columns, group_width, t);
            int height = t.group.height;
            // A grid group is as tall as its last row plus 5; a group without controls keeps the
            // template height.
            if (slot.type != kSubjective && !group.controls.empty()) {
                const SheetRect& last = group.controls.back().geometry;
                height = last.top + last.height + 5;
            }
            group.geometry = {t.group.left, bottom, group_width, height};
            // The tag is the type digit, "|" and the last control's tag; NextAnswerTag reads it by
            // these positions.
            group.tag = ToText(slot.type) + "|" +
                        (group.controls.empty() ? std::string() : ToText(group.controls.back().tag));
            bottom += height + 4;
            plan.groups.push_back(std::move(group));
        }
    }
    bottom += 30;

    SheetGroupPlan closing;
    // Numbered one past the last question, so the plan has N + 1 groups.
    closing.sheet_index = index + 1;
    closing.caption = gbk("题目答完再交卷。");
    closing.caption_colour = kSheetRed;
    closing.background = kSheetBlack;
    closing.geometry = {t.group.left, bottom, group_width, t.group.height};
    SheetRect submit = t.button;
    submit.width = group_width / 2;
    // The submit button is half the group width, centred like the subjective button.
    submit.left = (group_width - 2 - submit.width) / 2;
    closing.controls.push_back({AnswerKind::kButton, kSubmitButtonTag, gbk("准备交卷"), submit});
    plan.groups.push_back(std::move(closing));

    plan.sheet_bottom = bottom + t.group.height + 20;
    plan.page_height = plan.sheet_bottom + 50;
    return plan;
}

std::optional<int> NextAnswerTag(const std::vector<std::string>& group_tags,
                                 std::string_view tag_text) {
    const int tag = store::IniTextToInt(tag_text);
    // The group number comes from the hundreds of the tag; 0 or anything past the last group gives
    // nullopt.
    const int q = tag / 100;
    const int groups = static_cast<int>(group_tags.size());  // N + 1
    if (q < 1 || q > groups) return std::nullopt;
    const std::string& own = group_tags[q - 1];
    // This skips the type digit and "|"; min guards a tag shorter than two characters.
    const std::string_view last = std::string_view(own).substr(std::min<size_t>(2, own.size()));
    // With the group tag "1|104", the tag "102" gives 103. The tag "104" moves on to the next
    // group.
    if (tag_text != last) return tag + 1;
    // The last group has no group after it.
    if (q >= groups) return std::nullopt;
    const std::string& next = group_tags[q];
    if (next.empty()) return std::nullopt;
    switch (next[0]) {
        // Only a next group tagged with a question type is entered, at its first control.
        case '1': case '2': case '3': case '5': case '7': return AnswerTag(q + 1, 1);
        default: return std::nullopt;
    }
}

}  // namespace examdesk
