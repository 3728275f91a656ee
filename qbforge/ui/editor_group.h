#pragma once
// 分组框_试题设置 ("题目设置"): the question editor's controls. The type
// radios with their visibility rules and hint texts, the title, key, option
// count, score and analysis boxes, the formatting group with the tool bar,
// the HTML editor 互联网浏览器1 and the buttons that save, delete, clear and
// paste. The boxes are read into a QuestionDraft and written back from one.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>

#include "core/question_draft.h"
#include "core/question_loading.h"
#include "platform/browser_control.h"
#include "ui/color_picker.h"
#include "ui/editor_toolbar.h"

namespace qbforge {

inline constexpr const char* kFillInKeyHint =
    "如果有多个填空，则每个填空的答案之间用小键盘的星号隔开，如果答案本身带星号，则用双星号";
inline constexpr const char* kSubjectiveKeyHint = "主观题答案放在试题分析编辑框内，不要放在这里。";
inline constexpr const char* kOptionCountHint =
    "单选与多选题最少为个选项1，最多为99个选项；填空题最少1个空，最多为99个空。主观题与判断题不用填。";

class EditorGroup : public QGroupBox {
    Q_OBJECT
public:
    EditorGroup(QWidget* parent, QRect geometry);

    // The code of the first checked type radio in the order 1, 2, 3, 5, 7;
    // 0 when none is checked.
    int CheckedType() const;
    QRadioButton* TypeRadio(int code) const;
    // Checks the radio of `code` (none for a code without one) as a program
    // would: no rule of a click runs.
    void CheckTypeRadio(int code);
    void UncheckTypeRadios();
    // What showing a type changes: the option-count box, the key box and the
    // true/false group; with `write_hint` the fill-in and subjective hints
    // replace the key box's text.
    void ApplyTypeRules(int code, bool write_hint);

    QuestionDraft Draft() const;
    // The key box's text as stored (GBK, a character GBK cannot hold as its
    // numeric character reference, as answers keep it) and back.
    static std::string KeyForStore(const QString& shown);
    static QString KeyForBox(const std::string& stored);
    // The boxes the checks and the save may have changed.
    void ShowDraft(const QuestionDraft& draft);
    // A question read from the bank (empty values when its row is gone),
    // with the list row's 标题 text and the bank row the list row stands for
    // (its 编号 goes into the number box).
    void ShowLoaded(const LoadedQuestion& question, const QString& list_title,
                    const BankRowRef& list_row, int current_type);
    // The bank row of the question in the editor; an empty number while the
    // number box is empty (a new question).
    BankRowRef LoadedRow() const;
    // ClearPage's part in the boxes: key, number and analysis emptied, the
    // whole title selected and focused.
    void ClearPageBoxes();

    // True once the user changed a box or a radio since the last Reset.
    bool BoxesEdited() const { return boxes_edited_; }
    void ResetEdited() { boxes_edited_ = false; }

    std::array<QRadioButton*, 5> type_radios{};
    QButtonGroup* type_group;
    QLabel* title_label;
    QLineEdit* title;
    QLineEdit* number;
    QGroupBox* format_group;
    EditorToolbar* toolbar;
    QComboBox* fonts;
    QComboBox* size;
    ColorPicker* front;
    ColorPicker* back;
    platform::BrowserControl* browser;
    QLabel* option_label;
    QLineEdit* option_count;
    QLabel* key_label;
    QLineEdit* key;
    QGroupBox* yesno;
    QRadioButton* yes;
    QRadioButton* no;
    QCheckBox* trim_key;
    QLabel* value_label;
    QLineEdit* value;
    QLabel* analysis_label;
    QPlainTextEdit* analysis;
    QPushButton* clear_page;
    QPushButton* insert;
    QPushButton* modify;
    QPushButton* remove;
    QPushButton* optimise;
    QPushButton* smart_paste;

signals:
    // The user clicked the radio of `code`; its rules have been applied.
    void TypeChosen(int code);
    void HintRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFormatGroup();
    void MarkEdited() { boxes_edited_ = true; }

    BankRowRef loaded_row_;
    bool boxes_edited_ = false;
};

}  // namespace qbforge
