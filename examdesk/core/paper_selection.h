#pragma once
// Choosing the questions of a paper and deciding each one's score in it, in
// single precision exactly as the exam settings describe: count -1 draws
// until the library values reach the type's total; mode 0 gives equal
// shares, mode 1 scales the library values to the total, mode 3 prefers
// questions whose value lies near the average. Picks are uniform over the
// remaining candidates from the injected random source.

#include <cstdint>
#include <string>
#include <vector>

#include "core/paper_question.h"
#include "core/question_library.h"
#include "store/random_source.h"

namespace examdesk {

// Copies the fields read into the question: `keycount` raised to 1 when
// below 1, the answer emptied, `obtained` left alone.
void ApplyQuestionFields(const QuestionFields& fields, PaperQuestion& question);

// The total adjustment: an overshoot comes off the last question; an
// undershoot scales every question but the last by total / sum, rounded to
// halves, and the last takes the rest. False when the sum is 0, after
// setting `count` to 0 (the type gets no question).
bool AdjustToTotal(std::vector<PaperQuestion>& selected, int32_t& count, int32_t total);

// Moves candidates whose value lies within average ± tolerance (then ± 2,
// ± 3, ... while candidates remain, too few are chosen and the tolerance is
// below the average) into `selected`, scanning in list order, until `count`
// are chosen.
void PickNearAverage(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                     int32_t count, float average, int32_t tolerance = 1);

// The four procedures with the library they read fields from. The library
// is opened and closed around each read pass; when it cannot be opened the
// type gets no question and `library_failed()` says so; a field that cannot
// be read makes `damaged()` true. `failure_code()` is the engine's code of
// the first of these failures.
class QuestionSelector {
public:
    QuestionSelector(QuestionLibrary& library, std::string path, std::string password,
                     store::RandomSource& random);

    void SelectQuestionsOfType(int32_t mode, CandidateList& candidates,
                               std::vector<PaperQuestion>& selected, int32_t& count, int32_t total);
    void SelectUntilTotal(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                          int32_t& count, int32_t total);
    void SelectEqualShares(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                           int32_t& count, int32_t total);
    void SelectProportional(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                            int32_t& count, int32_t total);
    void SelectNearAverage(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                           int32_t& count, int32_t total);

    bool library_failed() const { return library_failed_; }
    bool damaged() const { return damaged_; }
    int32_t failure_code() const { return failure_code_; }

private:
    // Guards common to the procedures; false when the type gets no question.
    bool Begin(CandidateList& candidates, std::vector<PaperQuestion>& selected, int32_t& count);
    Candidate PickRandom(CandidateList& candidates);
    // Records the first failure of a read pass: the library did not open, or
    // (opened) one of its reads failed.
    void NoteFailure(bool opened);
    // Reads the fields of every selected question; false (and no question
    // for the type) when the library cannot be opened.
    bool ReadFieldsOfSelected(std::vector<PaperQuestion>& selected, int32_t& count);
    // Picks `count` questions at random and reads their fields, the value
    // being the library's; false (and no question) when the library cannot be
    // opened.
    bool PickAndReadFields(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                           int32_t& count);

    QuestionLibrary& library_;
    std::string path_;
    std::string password_;
    store::RandomSource& random_;
    bool library_failed_ = false;
    bool damaged_ = false;
    int32_t failure_code_ = 0;
};

}  // namespace examdesk
