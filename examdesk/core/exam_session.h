#pragma once
// The exam client's state for one run: the library and its password, the
// exam time, the five per-type slots of the paper and the network login.
// The windows share one ExamSession; core functions read and write it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/paper_question.h"
#include "core/question_type.h"

namespace examdesk {

struct TypeSlot {
    int32_t type = 0;            // QuestionType code of this slot
    int32_t question_count = 0;  // asked for by the settings; rewritten by the selection
    int32_t total_score = 0;     // whole points
    int32_t score_mode = 0;      // 0 equal shares, 1 proportional, 3 near average
    std::vector<PaperQuestion> selected_questions;  // in paper order
    std::vector<std::string> question_html;         // element i shows selected_questions[i]
    // Element i: the files written for the attachments in question_html[i],
    // the only files a page showing that question offers the student to save.
    std::vector<std::vector<std::string>> question_attachments;
    float type_score = 0;        // obtained in this type, set by the submission

    // How many questions of the slot a loop i = 1 .. QuestionCount visits:
    // never more than were selected, none for a count below 1.
    int LoopCount() const;
    // The attachment files of question i (0-based), none when nothing was
    // written for it.
    std::vector<std::string> AttachmentsOf(int i) const;
};

struct ExamSession {
    ExamSession();

    std::string library_path;
    std::string library_password_in_use;
    int32_t seconds_left = 45 * 60;
    std::array<TypeSlot, kTypeSlotCount> types;

    bool submitted = false;
    bool connected = false;
    bool sheet_built = false;
    bool library_received = false;
    std::string login_number;
    std::string server_user_name;

    TypeSlot& Slot(int32_t type);
    const TypeSlot& Slot(int32_t type) const;

    // Number of questions on the paper (N of the sheet and the pages).
    int QuestionTotal() const;
    // Number of objective questions (types 1, 2, 3, 5).
    int ObjectiveTotal() const;
    // The attachment files of every question of the paper (the pages of the
    // exam window show them all).
    std::vector<std::string> PaperAttachments() const;
};

// The settings' defaults in type order 1, 2, 3, 5, 7.
inline constexpr std::array<int32_t, kTypeSlotCount> kDefaultQuestionCounts = {20, 10, 10, -1, 0};
inline constexpr std::array<int32_t, kTypeSlotCount> kDefaultTotalScores = {40, 20, 20, 20, 0};
inline constexpr std::array<int32_t, kTypeSlotCount> kDefaultScoreModes = {0, 0, 0, 1, 1};
inline constexpr int32_t kDefaultExamMinutes = 45;

}  // namespace examdesk
