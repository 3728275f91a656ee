#pragma once
// 窗口_单题: the paper one question at a time. A list of the questions, the
// chosen question's page, its answer controls (which read the answer sheet
// when shown and write every change back to it at once), moves through the
// list, a clock, a pin that keeps the window on top and a tray icon. After
// the submission it lists the subjective questions only and takes the score
// the student gives each of them.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "core/question_list.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace platform {
class BrowserControl;
class TrayIcon;
}

namespace examdesk {

class CaptionGroup;
class ExamProgram;
class QuestionPage;
class SheetCanvas;
class StatusParts;

class QuestionWindow : public QWidget {
    Q_OBJECT
public:
    // Outer size, frame included (window_frame.h).
    static constexpr int kDesignWidth = 816;
    static constexpr int kDesignHeight = 581;

    explicit QuestionWindow(ExamProgram& program);
    ~QuestionWindow() override;

    void ShowQuestion();
    void Step(QuestionStep step);
    void TogglePin();
    bool pinned() const;
    // The exam server's notice takes the pin off before it shows.
    void ReleasePin();
    // 编辑框_value was left (lost the focus, or the student moved to another
    // question): takes the typed score of the question it shows, or refuses it.
    void CommitScore();
    void ClockTick();

    bool subjective_only() const { return subjective_only_; }
    QListWidget* question_list() const { return list_; }
    platform::BrowserControl* browser() const { return browser_; }
    // The shown question's page, or the notice while it loads.
    QuestionPage* question_page() const { return question_page_; }
    CaptionGroup* frame() const { return frame_; }
    QLineEdit* score_box() const { return score_box_; }
    QGroupBox* answer_box() const { return answer_box_; }
    platform::TrayIcon* tray_icon() const { return tray_; }
    QString StatusText(int part) const;
    // The load limit of the question's page.
    QTimer* page_timer() const { return page_timer_; }
    // The answer control of the shown question tagged `tag`.
    QWidget* AnswerControl(int tag) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeControls();
    void MakeAnswerArea(QWidget* panel);
    void MakeTrayIcon();
    void SetUp();
    void Layout();
    void ClearQuestionControls();
    // The subjective answer being typed reaches the session (see
    // SubjectiveAnswerBox).
    void CommitPendingAnswers();
    void FitQuestionScroll();
    void OnScrollBarMoved(int position);
    void MirrorRadio(const QWidget* copy);
    void MirrorCheck(const QWidget* copy, bool checked);
    void MirrorText(const QWidget* copy, const QString& text);
    void ShowRow(int row);
    void ShowExamWindow();

    ExamProgram& program_;
    bool subjective_only_ = false;
    QListWidget* list_ = nullptr;
    platform::BrowserControl* browser_ = nullptr;
    QuestionPage* question_page_ = nullptr;
    QTimer* page_timer_ = nullptr;
    QGroupBox* panel_ = nullptr;
    QPushButton* first_button_ = nullptr;
    QPushButton* previous_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QPushButton* last_button_ = nullptr;
    QPushButton* back_button_ = nullptr;
    QPushButton* pin_button_ = nullptr;
    QWidget* viewport_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    SheetCanvas* page_ = nullptr;
    CaptionGroup* frame_ = nullptr;
    QWidget* radio_template_ = nullptr;
    QWidget* check_template_ = nullptr;
    QWidget* blank_template_ = nullptr;
    QGroupBox* answer_box_ = nullptr;
    QLineEdit* score_box_ = nullptr;
    // The list row and SheetIndex of the subjective question whose score the
    // box holds; -1 while it holds none.
    int score_row_ = -1;
    int score_index_ = -1;
    // The box's text was taken since the question was shown or typed into:
    // moving on does not take (or refuse) it a second time.
    bool score_taken_ = false;
    // The box refusing a score is open.
    bool refusing_score_ = false;
    QPlainTextEdit* analysis_box_ = nullptr;
    std::unique_ptr<StatusParts> status_;
    QTimer* clock_ = nullptr;
    platform::TrayIcon* tray_ = nullptr;
};

}  // namespace examdesk
