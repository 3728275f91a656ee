#include "ui/submission_flow.h"

#include <optional>

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/countdown_text.h"
#include "core/paper_page.h"
#include "core/results_log.h"
#include "core/scoring.h"
#include "core/sheet_layout.h"
#include "core/submission_record.h"
#include "core/wrong_questions.h"
#include "platform/busy_pointer.h"
#include "platform/gbk_qt.h"
#include "platform/wait_pumping.h"
#include "ui/answer_sheet.h"
#include "ui/control_tag.h"
#include "ui/exam_program.h"
#include "ui/exam_window.h"
#include "ui/network_mode.h"
#include "ui/outside_open.h"
#include "ui/question_window.h"
#include "ui/sheet_canvas.h"

namespace examdesk {
namespace {

// While a classmate's program holds the results log, the window stays alive
// (the clock goes on, it repaints) under the busy pointer.
class WindowAliveWait : public ResultsLogWait {
public:
    explicit WindowAliveWait(const ExamProgram& program) : program_(program) {}

    bool Pause(int ms) override {
        if (program_.ending()) return false;
        if (!busy_) busy_.emplace();
        platform::WaitPumping(std::int64_t(ms) * 1000);
        return !program_.ending();
    }
    void Over() override { busy_.reset(); }

private:
    const ExamProgram& program_;
    std::optional<platform::BusyPointer> busy_;
};

}  // namespace

SubmissionFlow::SubmissionFlow(ExamProgram& program, ExamWindow& window)
    : program_(program), window_(window) {}

void SubmissionFlow::CountdownTick() {
    ExamSession& session = program_.session();
    session.seconds_left -= 1;
    if (session.seconds_left > 0) {
        window_.SetStatusText(1, QString::fromStdString(CountdownText(session.seconds_left)));
        return;
    }
    window_.countdown_timer()->stop();
    // The time is up: no remaining time stays on show.
    window_.SetStatusText(1, {});
    SubmitPaper();
    session.seconds_left = -1;
}

void SubmissionFlow::SheetButtonClicked(QPushButton* button) {
    // The window stays alive while the line waits for the log; the paper is
    // in, and what follows the submission follows once.
    if (recording_) return;
    if (ControlTagText(button) == kSubmitButtonTagText) {
        SubmitByButton(button);
        return;
    }
    ExamSession& session = program_.session();
    if (session.Slot(kSubjective).question_count <= 0) return;
    program_.current_question_index = ControlTagValue(button) / 100;
    program_.OpenQuestionWindow();
}

void SubmissionFlow::SubmitByButton(QPushButton* button) {
    QPointer<QPushButton> submit(button);
    store::Dialogs& dialogs = program_.dialogs();
    if (program_.session().submitted) {
        const int answer = dialogs.Message(
            "你已经交过卷了，如果再做题，请重新运行程序！目前状态为‘导出做错的题目’。",
            "你已经交过卷了，导出错题吗？", store::box::kYesNo + store::box::kIconQuestion);
        if (answer == store::answer::kYes) ExportWrongQuestions(submit);
        return;
    }
    const int warning = store::box::kOkCancel + store::box::kIconWarning;
    if (dialogs.Message("你所有内容全答完，确定交卷吗？", "警告！", warning) != store::answer::kOk) {
        return;
    }
    if (dialogs.Message("交卷后不可再做题了，再问一次，你确定交卷吗？", "再次警告！", warning) !=
        store::answer::kOk) {
        return;
    }
    // The countdown may have run out while a warning was open and handed the
    // paper in already; it is not submitted twice.
    if (program_.session().submitted || program_.ending()) return;
    SubmitPaper();
    if (program_.ending()) return;
    if (submit) submit->setText("导出错题！");
    ExportWrongQuestions(submit);
}

void SubmissionFlow::ExportWrongQuestions(QPushButton* button) {
    std::optional<platform::BusyPointer> busy;
    const int result = examdesk::ExportWrongQuestions(
        program_.session(), program_.dialogs(), program_.program_folder(),
        program_.built_in_password(), [this, &busy](bool starts) {
            if (!starts) {
                busy.reset();
                return;
            }
            // The boxes just answered (the student's name among them) are
            // painted over before the window stops painting for the copy.
            window_.repaint();
            platform::ProcessPendingMessages();
            busy.emplace();
        });
    if (button == nullptr) return;
    if (result == kExportDeleted) {
        button->setEnabled(false);
    } else if (result == kExportDone) {
        button->setText("已导出错题！");
    }
}

void SubmissionFlow::SubmitPaper() {
    ExamSession& session = program_.session();
    if (QuestionWindow* single = program_.question_window()) single->close();
    window_.countdown_timer()->stop();

    AnswerSheet& sheet = window_.sheet();
    PageFile marked;
    {
        // Scoring and building the marked page; the busy pointer ends before
        // the page failure box or the name box can show. The warning boxes
        // just answered are painted over first.
        window_.repaint();
        platform::BusyPointer busy;
        const SubmissionMarks marks = ScoreSubmission(session, sheet);
        sheet.ApplyMarks(marks);
        if (marks.show_subjective_button) window_.SetSubjectiveButtonVisible(true);

        SheetCanvas* page = window_.page();
        page->SetTextBackground(QColor(255, 255, 255));
        page->WriteTextAt(5, sheet.sheet_bottom(), platform::FromGbk(marks.canvas_line));

        marked = WriteMarkedPage();
    }
    window_.ShowPage(marked);
    platform::ProcessPendingMessages();

    WindowAliveWait wait(program_);
    ResultsLogOptions log_options;
    log_options.wait = &wait;
    recording_ = true;
    const SubmissionRecord record =
        RecordSubmission(session, program_.dialogs(), program_.program_folder(), log_options);
    recording_ = false;
    if (record.score_report && program_.network()) {
        program_.network()->SendScoreReport(*record.score_report);
    }

    sheet.FocusRest();
    window_.SetSingleQuestionButtonEnabled(false);
}

PageFile SubmissionFlow::WriteMarkedPage() {
    platform::BusyPointer busy;
    return WritePaperPage(program_.session(), PageKind::kMarked, window_.TitleProgress());
}

void SubmissionFlow::ComputeSubjectiveScore() {
    const ScoreBox box = examdesk::ComputeSubjectiveScore(program_.session());
    window_.ShowPage(WriteMarkedPage());
    platform::ProcessPendingMessages();
    program_.dialogs().Message(box.text, box.caption, store::box::kOk);
}

void SubmissionFlow::OpenResultsLog() {
    OpenOutsideOrTell(program_.dialogs(),
                      QString::fromStdString(program_.program_folder() + "/" + kResultsLogName));
}

}  // namespace examdesk
