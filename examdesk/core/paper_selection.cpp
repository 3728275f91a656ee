/*
 * Chooses each type's questions from the scanned candidates and sets their scores so that a type
 * adds up to its total. SelectQuestionsOfType picks a strategy by score mode. Each strategy starts
 * with Begin, draws candidates at random (removing each one drawn), reads the chosen questions'
 * fields through an OpenLibrary, and trims or scales the values to the total. `count` is passed in
 * and written back: it ends as the number chosen, or 0 when none are. Open and read failures are
 * recorded once in the selector, for the caller to check after all the types.
 */
#include "core/paper_selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/score_rounding.h"

namespace examdesk {
namespace {

PaperQuestion FromCandidate(const Candidate& candidate) {
    PaperQuestion q;
    q.record_number = candidate.record_number;
    q.type = candidate.type;
    q.value = candidate.value;
    return q;
}

// Example: an average of 2.5 and a tolerance of 1 accept values from 1.5 to 3.5, widened on each
// side by kScoreTolerance.
bool WithinTolerance(float value, float average, int32_t tolerance) {
    const double low = static_cast<double>(average) - tolerance - kScoreTolerance;
    const double high = static_cast<double>(average) + tolerance + kScoreTolerance;
    return low <= value && value <= high;
}

// Every question but the last: value × factor, rounded; the last takes what
// is left of the total (0 when nothing is left).
void ScaleToTotal(std::vector<PaperQuestion>& selected, float factor, int32_t total,
                  float (*round)(float)) {
    float scaled_sum = 0;
    for (size_t i = 0; i + 1 < selected.size(); ++i) {
        selected[i].value = round(selected[i].value * factor);
        scaled_sum += selected[i].value;
    }
    // Example: values 3, 3, 4, a factor of 1.5, a total of 15 and rounding to halves give 4.5 and
    // 4.5; the last question gets 15 − 9 = 6 whatever its own value was.
    const float rest = static_cast<float>(total) - scaled_sum;
    // A rest at or below the tolerance, negative ones included, gives the last question 0.
    selected.back().value = rest > kScoreTolerance ? rest : 0.0f;
}

}  // namespace

void ApplyQuestionFields(const QuestionFields& fields, PaperQuestion& question) {
    question.number = fields.number;
    // A keycount of 0 or below is raised to 1.
    question.keycount = std::max<int32_t>(fields.keycount, 1);
    question.key = fields.key;
    // The answer is cleared, so a question starts the paper unanswered.
    question.answer.clear();
    question.analysis = fields.analysis;
}

bool AdjustToTotal(std::vector<PaperQuestion>& selected, int32_t& count, int32_t total) {
    float sum = 0;
    for (const auto& q : selected) sum += q.value;
    const float difference = sum - static_cast<float>(total);
    if (selected.empty()) {
        // Nothing to take off or scale up (a total of 0 or below drew
        // nothing): the type has no question.
        count = 0;
        return false;
    }
    // Example: values 4, 4, 4 against a total of 10 give a difference of 2, which comes off the
    // last question alone, leaving 4, 4, 2.
    if (difference > kScoreTolerance) {
        selected.back().value -= difference;
    } else if (difference < -kScoreTolerance) {
        // A sum of about zero cannot be scaled up, so the type is given no questions.
        if (!(std::fabs(sum) > kScoreTolerance)) {
            count = 0;
            return false;
        }
        // A sum below the total is scaled up by total / sum, with every value but the last rounded
        // to halves.
        ScaleToTotal(selected, static_cast<float>(total) / sum, total, RoundToHalves);
    }
    return true;
}

void PickNearAverage(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                     int32_t count, float average, int32_t tolerance) {
    // Each widening of the tolerance is one more scan of what is left.
    for (;; ++tolerance) {
        for (size_t i = 0;
             i < candidates.size() && static_cast<int64_t>(selected.size()) < count;) {
            if (WithinTolerance(candidates[i].value, average, tolerance)) {
                selected.push_back(FromCandidate(candidates[i]));
                // After the erase, i stays put, because the next candidate has moved into position
                // i.
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        const bool again = !candidates.empty() &&
                           static_cast<int64_t>(selected.size()) < count &&
                           static_cast<float>(tolerance) < average;
        if (!again) return;
    }
}

QuestionSelector::QuestionSelector(QuestionLibrary& library, std::string path, std::string password,
                                   store::RandomSource& random)
    : library_(library), path_(std::move(path)), password_(std::move(password)), random_(random) {}

void QuestionSelector::SelectQuestionsOfType(int32_t mode, CandidateList& candidates,
                                             std::vector<PaperQuestion>& selected, int32_t& count,
                                             int32_t total) {
    // A count of -1, or a mode other than 0, 1 and 3, falls through to SelectUntilTotal.
    if (count != -1 && mode == 0) {
        SelectEqualShares(candidates, selected, count, total);
    } else if (count != -1 && mode == 1) {
        SelectProportional(candidates, selected, count, total);
    } else if (count != -1 && mode == 3) {
        SelectNearAverage(candidates, selected, count, total);
    } else {
        SelectUntilTotal(candidates, selected, count, total);
    }
}

bool QuestionSelector::Begin(CandidateList& candidates, std::vector<PaperQuestion>& selected,
                             int32_t& count) {
    // A count of 0 returns without touching `selected`. An empty candidate list sets the count to
    // 0.
    if (count == 0) return false;
    if (candidates.empty()) {
        count = 0;
        return false;
    }
    selected.clear();
    // Reseeded from the clock for each type that has anything to choose.
    random_.SeedFromClock();
    return true;
}

Candidate QuestionSelector::PickRandom(CandidateList& candidates) {
    // random_ returns a 1-based position, which is turned into an iterator; the drawn candidate is
    // removed so that it cannot be drawn again.
    const int position = random_.Integer(1, static_cast<int>(candidates.size()));
    const auto it = candidates.begin() + (position - 1);
    const Candidate picked = *it;
    candidates.erase(it);
    return picked;
}

void QuestionSelector::NoteFailure(bool opened) {
    // The first failure wins: later ones neither replace its code nor set the other flag.
    if (library_failed_ || damaged_) return;
    failure_code_ = library_.error_code();
    if (!opened) {
        library_failed_ = true;
    } else if (failure_code_ != 0) {
        damaged_ = true;
    }
}

bool QuestionSelector::ReadFieldsOfSelected(std::vector<PaperQuestion>& selected, int32_t& count) {
    OpenLibrary open(library_, path_, password_);
    if (!open.is_open()) {
        NoteFailure(false);
        // On a failed open the type loses its whole selection and its count.
        selected.clear();
        count = 0;
        return false;
    }
    // The fields replace number, keycount, key and analysis, but keep the record number and the
    // value chosen by selection.
    for (auto& q : selected) ApplyQuestionFields(library_.ReadQuestionFields(q.record_number), q);
    NoteFailure(true);
    return true;
}

bool QuestionSelector::PickAndReadFields(CandidateList& candidates,
                                         std::vector<PaperQuestion>& selected, int32_t& count) {
    OpenLibrary open(library_, path_, password_);
    if (!open.is_open()) {
        NoteFailure(false);
        count = 0;
        return false;
    }
    // Callers cap the count at the candidate list's size before this loop draws that many.
    for (int32_t i = 0; i < count; ++i) {
        const Candidate picked = PickRandom(candidates);
        const QuestionFields fields = library_.ReadQuestionFields(picked.record_number);
        PaperQuestion q;
        ApplyQuestionFields(fields, q);
        // Here the record number and the value come from the fields read, not from the candidate.
        q.record_number = fields.record_number;
        q.value = fields.value;
        selected.push_back(std::move(q));
    }
    NoteFailure(true);
    return true;
}

void QuestionSelector::SelectUntilTotal(CandidateList& candidates,
                                        std::vector<PaperQuestion>& selected, int32_t& count,
                                        int32_t total) {
    if (!Begin(candidates, selected, count)) return;
    float sum = 0;
    // Example: for a total of 10, drawing values 3, 4 and 5 gives running sums of 3, 7 and 12, and
    // drawing stops at 12. AdjustToTotal then takes 2 off the last question: 3, 4, 3.
    while (!candidates.empty() && sum - static_cast<float>(total) < -kScoreTolerance) {
        selected.push_back(FromCandidate(PickRandom(candidates)));
        sum += selected.back().value;
    }
    if (!AdjustToTotal(selected, count, total)) return;
    // The count becomes however many were drawn.
    count = static_cast<int32_t>(selected.size());
    ReadFieldsOfSelected(selected, count);
}

void QuestionSelector::SelectEqualShares(CandidateList& candidates,
                                         std::vector<PaperQuestion>& selected, int32_t& count,
                                         int32_t total) {
    if (!Begin(candidates, selected, count)) return;
    count = std::min(count, static_cast<int32_t>(candidates.size()));
    if (count < 1) return;  // a count below -1 selects nothing
    // Example: a total of 10 and a count of 4 give each question 2.5, replacing the values read
    // from the library.
    const float share = static_cast<float>(total) / static_cast<float>(count);
    if (!PickAndReadFields(candidates, selected, count)) return;
    for (auto& q : selected) q.value = share;
}

void QuestionSelector::SelectProportional(CandidateList& candidates,
                                          std::vector<PaperQuestion>& selected, int32_t& count,
                                          int32_t total) {
    if (!Begin(candidates, selected, count)) return;
    count = std::min(count, static_cast<int32_t>(candidates.size()));
    if (!PickAndReadFields(candidates, selected, count)) return;
    float sum = 0;
    for (const auto& q : selected) sum += q.value;
    // A sum of about zero cannot set a scale, so the type gets no questions, though the ones drawn
    // stay in `selected`.
    if (!(std::fabs(sum) > kScoreTolerance)) {
        count = 0;
        return;
    }
    float smallest = selected.front().value;
    for (const auto& q : selected) smallest = std::min(smallest, q.value);
    const float factor = static_cast<float>(total) / sum;
    // Quarters when the smallest scaled score lies below the number of
    // questions, halves otherwise.
    const bool quarters = static_cast<float>(count) - smallest * factor > kScoreTolerance;
    ScaleToTotal(selected, factor, total, quarters ? RoundToQuarters : RoundToHalves);
}

void QuestionSelector::SelectNearAverage(CandidateList& candidates,
                                         std::vector<PaperQuestion>& selected, int32_t& count,
                                         int32_t total) {
    if (!Begin(candidates, selected, count)) return;
    count = std::min(count, static_cast<int32_t>(candidates.size()));
    const int n = static_cast<int>(candidates.size());
    // Each position j in turn is swapped with a random position from 1 to n, which shuffles the
    // whole list before the scan.
    for (int j = 1; j <= n; ++j) {
        const int r = random_.Integer(1, n);
        std::swap(candidates[j - 1], candidates[r - 1]);
    }
    // Example: a total of 10 and a count of 3 give 3.33, rounded to halves as 3.5.
    const float average = RoundToHalves(static_cast<float>(total) / static_cast<float>(count));
    PickNearAverage(candidates, selected, count, average, 1);
    // The count becomes what was picked, which may be fewer than asked for.
    count = static_cast<int32_t>(selected.size());
    if (!ReadFieldsOfSelected(selected, count)) return;
    // The values are then fitted to the total; the return is not needed, since AdjustToTotal sets
    // the count itself.
    AdjustToTotal(selected, count, total);
}

}  // namespace examdesk
