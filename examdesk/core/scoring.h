#pragma once
// The submission's scoring: reading the answers off the answer sheet, scoring
// the objective questions, the marks the sheet shows afterwards, the per-type
// rounding and the objective total; and the later subjective total. The
// windows apply the marks to their controls; nothing here touches a window.
// Captions and answers are GBK; box texts, which only Dialogs shows, UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/exam_session.h"

namespace examdesk {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kMarkBlue{0, 0, 255};
inline constexpr Rgb kMarkRed{255, 0, 0};
inline constexpr Rgb kMarkViolet{144, 0, 255};
inline constexpr Rgb kMarkWhite{255, 255, 255};

// AnswerTag of option or blank k (1-based) of the question with SheetIndex i.
constexpr int AnswerTag(int sheet_index, int k) { return sheet_index * 100 + k; }

// Caption of answer control k of a question: "A", "B", ... for choices,
// "√" (k = 1) and "×" (k = 2) for true/false.
std::string OptionCaption(int32_t type, int k);
// Number of answer controls of a question on the sheet.
int OptionCount(const PaperQuestion& question, int32_t type);

// The answer sheet as the submission reads it: the state of its answer
// controls by AnswerTag. A control that does not exist reads unchecked/empty.
class AnswerSheetReader {
public:
    virtual ~AnswerSheetReader() = default;
    virtual bool IsChecked(int tag) const = 0;
    virtual std::string BlankText(int tag) const = 0;
};

// Sets `answer` of every objective question from the sheet: the first
// checked radio's caption (unchanged when none is checked), the captions of
// all checked boxes in order, the blanks joined by TAB as typed.
void CollectAnswers(ExamSession& session, const AnswerSheetReader& sheet);

struct BlankMark {
    int tag = 0;
    Rgb text_colour;
    std::optional<Rgb> background;  // only wrong blanks get one
};

struct QuestionMark {
    int sheet_index = 0;
    Rgb caption_colour;
    std::string caption;
    std::vector<BlankMark> blanks;  // fill-in only: the compared blanks
};

struct ButtonCaption {
    int tag = 0;
    std::string caption;
};

struct SubmissionMarks {
    std::vector<QuestionMark> questions;          // objective questions in sheet order
    std::vector<ButtonCaption> subjective_buttons;
    bool show_subjective_button = false;          // `按钮_计算主观题` becomes visible
    float objective_total = 0;
    std::string canvas_line;                      // written on the sheet below the last group
};

// Everything of the submission that is logic: `Submitted` set, the answers
// collected, every objective question scored and marked, the subjective
// score cleared, the objective scores rounded to halves, the totals of empty
// types cleared, the objective total and the sheet's score line.
SubmissionMarks ScoreSubmission(ExamSession& session, const AnswerSheetReader& sheet);

// The sum of the objective `TypeScore`s (types 1, 2, 3, 5), single precision.
float ObjectiveScore(const ExamSession& session);

// A box for the Dialogs interface: UTF-8 texts, shown with style 0.
struct ScoreBox {
    std::string text;
    std::string caption;
};

// `ComputeSubjectiveScore`: the subjective `TypeScore` := the sum of its
// questions' obtained scores, and the box that tells the student the result.
ScoreBox ComputeSubjectiveScore(ExamSession& session);

}  // namespace examdesk
