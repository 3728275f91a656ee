/*
 * Builds one exam's paper in stages that BuildPaper runs in order, stopping at the first failure.
 * LoadAndSelectQuestions probes the library for a short file, opens it with the password in use or
 * the built-in one, scans the candidates and lets a QuestionSelector choose each type's questions.
 * LoadQuestionContent reads the chosen questions' HTML, and WritePaperPage writes the page. The
 * session is the shared state: selection fills selected_questions and may change the password in
 * use, and content fills question_html and question_attachments. Each stage reports a PaperLoad,
 * which PaperLoadMessage turns into the window's text.
 */
#include "core/paper_builder.h"

#include <utility>

#include "core/library_open.h"
#include "core/paper_selection.h"
#include "store/database_error.h"
#include "store/gbk.h"
#include "store/question_html.h"

namespace examdesk {

namespace {

std::string BeyondSheetMessage(const std::string& library_path, const QuestionBeyondSheet& q) {
    // The unit word follows the type: blanks for a fill-in question, options for any other.
    const char* what = q.type == kFillIn ? "个空" : "个选项";
    return "考试库【" + library_path + "】" + kDamagedText + "：试题【" +
           store::GbkToUtf8(q.number) + "】有 " + std::to_string(q.keycount) + " " + what +
           "，答题卡最多只能显示 " + std::to_string(q.limit) + " " + what + "。";
}

}  // namespace

std::string PaperLoadMessage(const PaperLoad& load, const std::string& library_path) {
    switch (load.status) {
        case PaperLoadStatus::kLoaded:
            return "";
        case PaperLoadStatus::kWrongPassword:
            return "考试库的数据库密码错误，无法打开考试库！";
        case PaperLoadStatus::kCannotOpen:
            return LibraryErrorMessage(library_path, kCannotOpenText, load.error_code);
        case PaperLoadStatus::kLibraryUnreadable:
            return LibraryErrorMessage(library_path, "在生成试卷时无法再次打开", load.error_code);
        case PaperLoadStatus::kDamaged:
            return LibraryErrorMessage(library_path, kDamagedText, load.error_code);
        case PaperLoadStatus::kBeyondSheet:
            return BeyondSheetMessage(library_path, *load.question);
    }
    // Reached only for a status value outside the enum's listed ones.
    return "";
}

PaperLoad LoadAndSelectQuestions(ExamSession& session, QuestionLibrary& library,
                                 const std::string& built_in_password,
                                 store::RandomSource& random) {
    session.submitted = false;
    session.sheet_built = false;
    // Cleared first, so that a load which fails leaves no questions from an earlier paper.
    for (auto& slot : session.types) slot.selected_questions.clear();

    // Both passwords go to the probe because the open below may fall back to the built-in one. The
    // probe runs before any writable open, since such an open would cut the count.
    if (LibraryFoundShort(session.library_path,
                          {session.library_password_in_use, built_in_password})) {
        return {PaperLoadStatus::kDamaged, store::dberr::kFileSizeWrong};
    }
    bool open = library.Open(session.library_path, session.library_password_in_use);
    if (!open) {
        const int32_t first_code = library.error_code();
        open = library.Open(session.library_path, built_in_password);
        if (open) {
            session.library_password_in_use = built_in_password;
        } else {
            // A failure other than the password says more about the library.
            int32_t code = library.error_code();
            // Example: the first open fails with a non-password code X and the built-in one is
            // refused; X is kept and the result is kCannotOpen. When both opens refuse the
            // password, the result is kWrongPassword.
            if (IsWrongPassword(code) && !IsWrongPassword(first_code)) code = first_code;
            return {IsWrongPassword(code) ? PaperLoadStatus::kWrongPassword
                                          : PaperLoadStatus::kCannotOpen,
                    code};
        }
    }
    CandidateLists candidates;
    library.ReadCandidates(candidates);
    const int32_t scan_code = library.error_code();
    // The library is closed before selection, because the selector opens it again on its own to
    // read each type's fields.
    library.Close();
    // Any nonzero code left by the scan counts as a damaged library, and no question is chosen.
    if (scan_code != 0) return {PaperLoadStatus::kDamaged, scan_code};

    QuestionSelector selector(library, session.library_path, session.library_password_in_use,
                              random);
    // Slots run in index order, and each draws from and shrinks its own candidate list.
    for (int slot = 0; slot < kTypeSlotCount; ++slot) {
        TypeSlot& type = session.types[slot];
        selector.SelectQuestionsOfType(type.score_mode, candidates[slot], type.selected_questions,
                                       type.question_count, type.total_score);
    }
    // Library failure is checked first; the selector records only the first failure of either
    // kind, so at most one of these holds.
    if (selector.library_failed()) {
        return {PaperLoadStatus::kLibraryUnreadable, selector.failure_code()};
    }
    if (selector.damaged()) return {PaperLoadStatus::kDamaged, selector.failure_code()};
    // Before a control is made for it: a count from elsewhere may ask for
    // millions.
    if (auto beyond = FindQuestionBeyondSheet(session)) {
        // No engine code here; the question itself says what the sheet cannot show.
        return {PaperLoadStatus::kBeyondSheet, 0, std::move(beyond)};
    }
    // A default PaperLoad is kLoaded with code 0.
    return {};
}

PaperLoad LoadQuestionContent(ExamSession& session, QuestionLibrary& library,
                              int browser_major_version) {
    for (auto& slot : session.types) {
        slot.question_html.clear();
        slot.question_attachments.clear();
    }
    OpenLibrary open(library, session.library_path, session.library_password_in_use);
    if (!open.is_open()) return {PaperLoadStatus::kLibraryUnreadable, library.error_code()};
    for (auto& slot : session.types) {
        for (int i = 0; i < slot.LoopCount(); ++i) {
            // Questions are read by the record numbers chosen in the selection stage.
            std::string html = library.ReadContent(slot.selected_questions[i].record_number);
            // A question without its text is no question to sit.
            if (library.error_code() != 0) return {PaperLoadStatus::kDamaged, library.error_code()};
            // Only a browser engine below major version 9 gets embedded pictures moved out to
            // temporary files; attachments are extracted every time.
            if (browser_major_version < 9) store::ExtractImagesToTempFiles(html);
            slot.question_attachments.push_back(store::ExtractAttachmentsToTempFiles(html));
            slot.question_html.push_back(std::move(html));
        }
    }
    return {};
}

PaperBuild BuildPaper(ExamSession& session, QuestionLibrary& library,
                      const std::string& built_in_password, store::RandomSource& random,
                      int browser_major_version, const PageProgress& progress) {
    PaperBuild build;
    build.load = LoadAndSelectQuestions(session, library, built_in_password, random);
    // On failure, build.page stays default with written false, so no page file is made.
    if (build.load.status != PaperLoadStatus::kLoaded) return build;
    build.load = LoadQuestionContent(session, library, browser_major_version);
    // A failure in reading content also stops before the page is written.
    if (build.load.status != PaperLoadStatus::kLoaded) return build;
    build.page = WritePaperPage(session, PageKind::kPaper, progress);
    return build;
}

}  // namespace examdesk
