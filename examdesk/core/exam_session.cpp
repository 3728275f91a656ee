/*
 * Sizes and gathers over the five type slots of a session. The constructor fills each slot from
 * the settings' defaults; Slot maps a type code to its slot, and QuestionTotal, ObjectiveTotal and
 * PaperAttachments each visit only a slot's first LoopCount questions.
 */
#include "core/exam_session.h"

#include <algorithm>
#include <stdexcept>

namespace examdesk {

int TypeSlot::LoopCount() const {
    // A default count of -1 gives 0; 20 asked with 12 selected gives 12.
    if (question_count < 1) return 0;
    return static_cast<int>(
        std::min<size_t>(static_cast<size_t>(question_count), selected_questions.size()));
}

std::vector<std::string> TypeSlot::AttachmentsOf(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= question_attachments.size()) return {};
    return question_attachments[static_cast<size_t>(i)];
}

ExamSession::ExamSession() {
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        types[slot].type = kQuestionTypes[slot];
        types[slot].question_count = kDefaultQuestionCounts[slot];
        types[slot].total_score = kDefaultTotalScores[slot];
        types[slot].score_mode = kDefaultScoreModes[slot];
    }
}

TypeSlot& ExamSession::Slot(int32_t type) {
    return const_cast<TypeSlot&>(static_cast<const ExamSession&>(*this).Slot(type));
}

const TypeSlot& ExamSession::Slot(int32_t type) const {
    const int slot = TypeSlotOf(type);
    // A type outside the five slots throws rather than returning some other slot.
    if (slot < 0) throw std::out_of_range("no question type");
    return types[slot];
}

int ExamSession::QuestionTotal() const {
    int n = 0;
    for (const auto& slot : types) n += slot.LoopCount();
    return n;
}

int ExamSession::ObjectiveTotal() const {
    return QuestionTotal() - Slot(kSubjective).LoopCount();
}

std::vector<std::string> ExamSession::PaperAttachments() const {
    std::vector<std::string> files;
    for (const auto& slot : types) {
        for (int i = 0; i < slot.LoopCount(); ++i) {
            // AttachmentsOf returns a copy, so its strings can be moved out.
            for (std::string& file : slot.AttachmentsOf(i)) files.push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace examdesk
