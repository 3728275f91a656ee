#include "core/paper_builder.h"

#include "core/paper_selection.h"
#include "store/question_html.h"

namespace examdesk {

const char* PaperLoadMessage(PaperLoadStatus status) {
    switch (status) {
        case PaperLoadStatus::kLoaded:
            return "";
        case PaperLoadStatus::kWrongPassword:
            return "考试库的数据库密码错误，无法打开考试库！";
        case PaperLoadStatus::kLibraryUnreadable:
            return "考试库在生成试卷的过程中无法再次打开！";
    }
    return "";
}

PaperLoadStatus LoadAndSelectQuestions(ExamSession& session, QuestionLibrary& library,
                                       const std::string& built_in_password,
                                       store::RandomSource& random) {
    session.submitted = false;
    session.sheet_built = false;
    for (auto& slot : session.types) slot.selected_questions.clear();

    bool open = library.Open(session.library_path, session.library_password_in_use);
    if (!open) {
        open = library.Open(session.library_path, built_in_password);
        if (open) session.library_password_in_use = built_in_password;
    }
    if (!open) return PaperLoadStatus::kWrongPassword;
    CandidateLists candidates;
    library.ReadCandidates(candidates);
    library.Close();

    QuestionSelector selector(library, session.library_path, session.library_password_in_use,
                              random);
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        TypeSlot& type = session.types[slot];
        selector.SelectQuestionsOfType(type.score_mode, candidates[slot], type.selected_questions,
                                       type.question_count, type.total_score);
    }
    return selector.library_failed() ? PaperLoadStatus::kLibraryUnreadable
                                     : PaperLoadStatus::kLoaded;
}

bool LoadQuestionContent(ExamSession& session, QuestionLibrary& library,
                         int browser_major_version) {
    for (auto& slot : session.types) slot.question_html.clear();
    OpenLibrary open(library, session.library_path, session.library_password_in_use);
    if (!open.is_open()) return false;
    for (auto& slot : session.types) {
        for (int i = 0; i < slot.LoopCount(); ++i) {
            std::string html = library.ReadContent(slot.selected_questions[i].record_number);
            if (browser_major_version < 9) store::ExtractImagesToTempFiles(html);
            store::ExtractAttachmentsToTempFiles(html);
            slot.question_html.push_back(std::move(html));
        }
    }
    return true;
}

PaperBuild BuildPaper(ExamSession& session, QuestionLibrary& library,
                      const std::string& built_in_password, store::RandomSource& random,
                      int browser_major_version, const PageProgress& progress) {
    PaperBuild build;
    build.status = LoadAndSelectQuestions(session, library, built_in_password, random);
    if (build.status != PaperLoadStatus::kLoaded) return build;
    if (!LoadQuestionContent(session, library, browser_major_version)) {
        build.status = PaperLoadStatus::kLibraryUnreadable;
        return build;
    }
    build.page = WritePaperPage(session, PageKind::kPaper, progress);
    return build;
}

}  // namespace examdesk
