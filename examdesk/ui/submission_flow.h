#pragma once
// How an exam ends on 窗口_考试: the countdown, the submit button with its two
// warnings, the submission (scoring, marks on the sheet, the marked page, the
// student's name, the results log and, in network mode, the score report),
// the wrong-question export that follows a submission by the button, the
// subjective questions' buttons and total, and the results-log button.
//
// A countdown that runs out while a warning box is open submits the paper
// from inside the box; the button path then sees that the paper is in and
// does not submit it a second time.
//
// While the results log is held by a classmate's program, the window stays
// alive under the busy pointer; the sheet's buttons wait until the line is
// written or given up.

#include <QObject>

#include "core/paper_page.h"

class QPushButton;

namespace examdesk {

class ExamProgram;
class ExamWindow;

class SubmissionFlow : public QObject {
    Q_OBJECT
public:
    SubmissionFlow(ExamProgram& program, ExamWindow& window);

    void CountdownTick();
    // The submit button (tag "88888888") or a subjective question's button.
    void SheetButtonClicked(QPushButton* button);
    void SubmitPaper();
    void ComputeSubjectiveScore();
    void OpenResultsLog();

private:
    void SubmitByButton(QPushButton* button);
    void ExportWrongQuestions(QPushButton* button);
    // The marked page, built under the busy pointer.
    PageFile WriteMarkedPage();

    ExamProgram& program_;
    ExamWindow& window_;
    // The student's name and the results-log line are being recorded.
    bool recording_ = false;
};

}  // namespace examdesk
