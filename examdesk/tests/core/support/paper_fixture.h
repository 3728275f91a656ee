#pragma once
// Building papers by hand for the scoring and page tests.

#include <string>

#include "core/exam_session.h"
#include "store/gbk.h"

namespace examdesk::testing {

// A question with UTF-8 texts converted to GBK.
inline PaperQuestion Question(float value, const std::string& key_utf8,
                              const std::string& answer_utf8 = "",
                              const std::string& analysis_utf8 = "", int32_t keycount = 1) {
    PaperQuestion q;
    q.value = value;
    q.key = store::gbk(key_utf8);
    q.answer = store::gbk(answer_utf8);
    q.analysis = store::gbk(analysis_utf8);
    q.keycount = keycount;
    return q;
}

// Puts the question at the end of its type's slot with its display HTML and
// keeps the slot's count in step.
inline void AddQuestion(ExamSession& session, int32_t type, PaperQuestion q,
                        const std::string& html = "") {
    TypeSlot& slot = session.Slot(type);
    slot.selected_questions.push_back(std::move(q));
    slot.question_html.push_back(store::gbk(html));
    slot.question_count = static_cast<int32_t>(slot.selected_questions.size());
}

// A session with no question in any type.
inline ExamSession EmptyPaper() {
    ExamSession session;
    for (auto& slot : session.types) {
        slot.question_count = 0;
        slot.total_score = 0;
    }
    return session;
}

}  // namespace examdesk::testing
