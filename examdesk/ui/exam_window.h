#pragma once
// 窗口_考试: the exam itself. The paper page on the left, the rules (until the
// paper is drawn) or the answer sheet on the right, the window's buttons
// below the sheet, and a status bar with the countdown and the clock. The
// window collapses to a strip at the right edge of the screen and back.

#include <string>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/paper_page.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;

namespace platform {
class BrowserControl;
class BusyPointer;
class ProgramPage;
}

namespace examdesk {

class AnswerSheet;
class ExamProgram;
class SheetCanvas;
class StatusParts;
class SubmissionFlow;

class ExamWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 780;
    static constexpr int kDesignHeight = 550;
    static constexpr int kCollapsedWidth = 336;

    explicit ExamWindow(ExamProgram& program);
    ~ExamWindow() override;

    ExamProgram& program() { return program_; }
    AnswerSheet& sheet() { return *sheet_; }
    SubmissionFlow& submission() { return *submission_; }
    platform::BrowserControl* browser() const { return browser_; }
    // The paper or the marked page in the browser (or what stands in its place).
    platform::ProgramPage* program_page() const { return program_page_; }
    SheetCanvas* page() const { return page_; }
    QTimer* countdown_timer() const { return countdown_timer_; }
    QTimer* clock_timer() const { return clock_timer_; }
    QTimer* paper_timer() const { return paper_timer_; }
    // The load limit of the page in the browser.
    QTimer* page_timer() const { return page_timer_; }

    // 按钮_生成试卷: the paper at once in local mode; in network mode the
    // login first.
    void StartPaper();
    // Selection, content, page, sheet; then the exam runs.
    void BuildPaper();

    // Shows a written page, or says why it could not be written and opens
    // the temporary folder in the file manager. false in the second case.
    // The page shown before is removed then, unless it was opened outside.
    // `before_box` runs before the box about a page that cannot be shown,
    // `meanwhile` (once) while the browser works on a page that can. Nothing
    // waits for the page: it comes when the browser has it (ProgramPage).
    bool ShowPage(const PageFile& page, const std::function<void()>& before_box = {},
                  const std::function<void()>& meanwhile = {});
    // The title progress while a page body is built.
    PageProgress TitleProgress();

    void ToggleCollapse();
    bool collapsed() const;

    // Parts 0..2 of 状态条1.
    void SetStatusText(int part, const QString& text);
    QString StatusText(int part) const;

    void CopyPageForWordProcessor();
    void ShowPageOutside();

    void SetSubjectiveButtonVisible(bool visible);
    void SetSingleQuestionButtonEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // While the paper is on the screen and not submitted, the student is
    // asked before the exam is left (nothing is submitted or logged then).
    void closeEvent(QCloseEvent* event) override;

private:
    void MakeControls();
    void MakeSheetParts();
    void MakeButtons();
    // Loads a page of the paper's frame ahead of the paper.
    void PrepareBrowser();
    void ReadLibraryAhead();
    void Layout();
    void ClockTick();
    void KeepCollapsedAtScreenEdge();
    void OnPageCame();

    ExamProgram& program_;
    QString title_;
    platform::BrowserControl* browser_ = nullptr;
    platform::ProgramPage* program_page_ = nullptr;
    QLabel* rules_ = nullptr;
    QWidget* viewport_ = nullptr;
    SheetCanvas* page_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    QGroupBox* button_box_ = nullptr;
    QPushButton* collapse_button_ = nullptr;
    QPushButton* single_button_ = nullptr;
    QPushButton* paper_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* web_button_ = nullptr;
    QPushButton* score_list_button_ = nullptr;
    QPushButton* subjective_button_ = nullptr;
    std::unique_ptr<StatusParts> status_;
    QTimer* countdown_timer_ = nullptr;
    QTimer* clock_timer_ = nullptr;
    QTimer* paper_timer_ = nullptr;
    QTimer* page_timer_ = nullptr;
    std::unique_ptr<AnswerSheet> sheet_;
    std::unique_ptr<SubmissionFlow> submission_;
    int saved_window_width_ = 0;  // SavedWindowWidth, design width before the last collapse
    bool laying_out_ = false;
    std::string shown_page_;  // the page file the browser shows
    std::string warm_up_page_;  // loaded ahead of the paper, until the paper shows
    // From 开始! until the paper is on the screen (or cannot be shown).
    std::unique_ptr<platform::BusyPointer> paper_busy_;
};

}  // namespace examdesk
