#pragma once
// The answer sheet of 窗口_考试: under a heading per question type one group
// per question with its answer controls, then the closing group with the
// submit button, all made from the hidden templates on 画板_page, which moves
// inside the viewport 画板_backgroup. The answers live in these controls until
// the submission reads them; the single-question window reads and writes
// them too. The Enter key moves through the answers, the wheel and the
// scroll bar move the sheet.

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "core/scoring.h"
#include "core/sheet_layout.h"
#include "core/sheet_scroll.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace examdesk {

class CaptionGroup;
class ExamProgram;
class SheetCanvas;

class AnswerSheet : public QObject, public AnswerSheetReader {
    Q_OBJECT
public:
    // The sheet's parts, made by the exam window: the viewport, the page in
    // it, the question-group template on the page with its four answer
    // templates, and the window's scroll bar.
    struct Parts {
        QWidget* viewport = nullptr;
        SheetCanvas* page = nullptr;
        CaptionGroup* group_template = nullptr;
        QRadioButton* radio_template = nullptr;
        QCheckBox* check_template = nullptr;
        QLineEdit* blank_template = nullptr;
        QPushButton* button_template = nullptr;
        QScrollBar* scroll_bar = nullptr;
    };

    AnswerSheet(ExamProgram& program, const Parts& parts, QObject* parent = nullptr);

    // BuildAnswerSheet: once per paper; does nothing while the paper's sheet
    // exists.
    void Build();

    // SheetGroups[i], 1..N + 1; nullptr outside.
    CaptionGroup* Group(int sheet_index) const;
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    // The control tagged `tag` (an AnswerTag or the submit button's).
    QWidget* ControlByTag(int tag) const;
    QPushButton* SubmitButton() const;
    int sheet_bottom() const { return sheet_bottom_; }

    // AnswerSheetReader: a control that does not exist reads unchecked/empty.
    bool IsChecked(int tag) const override;
    // GBK; a character GBK cannot hold as its numeric character reference.
    std::string BlankText(int tag) const override;

    // What the single-question window writes back: the radio buttons of
    // question `sheet_index` checked exactly where their tag is `tag`; one
    // check box; one blank.
    void CheckOnlyRadio(int sheet_index, int tag);
    void SetChecked(int tag, bool checked);
    // The blank's text as the student typed it, and its mirror from the
    // single-question window: never through GBK, so nothing typed changes.
    QString TypedBlankText(int tag) const;
    void SetBlankText(int tag, const QString& text);
    // ReadSheetAnswer for radios: the tag of the first checked radio of the
    // question, -2 when none is.
    int CheckedRadioTag(int sheet_index) const;

    // The submission's marks: captions and caption colours of the groups,
    // blank colours, subjective buttons' captions.
    void ApplyMarks(const SubmissionMarks& marks);

    // Keyboard focus off every answer control (the hidden template's place),
    // so that the wheel goes on scrolling the sheet.
    void FocusRest();
    void SetScrollRange();
    // After the viewport changed its height: the scroll range anew, and the
    // sheet kept within it.
    void FitToViewport();
    void ScrollByWheel(int notches);
    // The Enter key on the control tagged `tag_text`.
    void MoveToNextAnswer(const QString& tag_text);

signals:
    // A copy of 按钮0: the submit button or a subjective question's button.
    void SheetButtonClicked(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeControl(const AnswerControlPlan& plan, CaptionGroup* group);
    CaptionGroup* MakeGroup(const SheetGroupPlan& plan);
    void WatchSheetWidget(QWidget* widget);
    void OnScrollBarMoved(int position);
    void SetScrollPosition(int position);
    void MoveSheetTo(const ScrollPlace& place);
    // Scrolls the sheet so that the control's question (or, when that is
    // taller than the viewport, the control itself) can be seen.
    void ScrollToControl(QWidget* control);
    void TouchQuestion(const QObject* control);

    ExamProgram& program_;
    Parts parts_;
    std::vector<QPointer<CaptionGroup>> groups_;  // SheetGroups[1..N+1]
    std::vector<std::string> group_tags_;
    QHash<int, QWidget*> controls_by_tag_;
    int sheet_bottom_ = 0;
    int last_scroll_position_ = 0;  // LastScrollPosition
    int wheel_rest_ = 0;            // wheel movement short of a whole notch
};

}  // namespace examdesk
