/*
 * Builds the question editor group box and moves text between its boxes and the GBK strings the
 * store uses. The constructor lays out the type radios, the title box and a hidden number box, the
 * formatting group, the browser editor, the key, option and score row, the analysis box and the
 * buttons, and wires every user edit to the flag BoxesEdited reads. Draft reads the boxes into a
 * QuestionDraft; ShowDraft and ShowLoaded write them back, and ShowLoaded also remembers the bank
 * row whose 编号 it puts in the number box. LoadedRow returns that row only while the number box
 * holds text, so emptying the box detaches the editor from the stored question.
 */
#include "ui/editor_group.h"

#include <QEvent>

#include "core/answer_key.h"
#include "core/question_types.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "store/dialogs.h"
#include "ui/design_controls.h"
#include "ui/font_list.h"

namespace qbforge {
namespace {

using platform::FromGbk;
using platform::ToGbk;

// The analysis box shows lines; stored analyses end their lines with CR LF.
std::string AnalysisForStore(const QString& shown) {
    // The caller's text is copied, then each LF becomes CR LF before the GBK encoding: a shown
    // "a\nb" is stored as "a\r\nb".
    QString text = shown;
    text.replace("\n", "\r\n");
    return ToGbk(text);
}

// This reverses AnalysisForStore in the opposite order: it decodes GBK first, then turns each CR
// LF back into LF. A stored "a\r\nb" shows as two lines, and a lone CR is left as it is.
QString AnalysisForBox(const std::string& stored) {
    QString text = FromGbk(stored);
    text.replace("\r\n", "\n");
    return text;
}

}  // namespace

// The key is compared with what a student types, and answers keep every
// character (a character GBK cannot hold as its numeric reference): the key
// box keeps what the teacher typed the same way, with the same encoder.
std::string EditorGroup::KeyForStore(const QString& shown) { return platform::TypedToGbk(shown); }

// Reads a stored key back through the decoder paired with KeyForStore's encoder, so a key survives
// a store and reload unchanged.
QString EditorGroup::KeyForBox(const std::string& stored) { return platform::TypedFromGbk(stored); }

// Only the caption is given to QGroupBox here; the name and geometry are set through Named before
// any child is made.
EditorGroup::EditorGroup(QWidget* parent, QRect geometry) : QGroupBox(U8("题目设置"), parent) {
    Named(this, "分组框_试题设置", geometry);
    type_group = new QButtonGroup(this);
    static const char* const kRadioNames[5] = {"单选框_单选题", "单选框_多选题", "单选框_判断题",
                                               "单选框_填空题", "单选框_主观题"};
    // Radio i is placed 68 pixels right of the one before, at x = 8, 76, 144, 212 and 280. Its
    // caption comes from TypeName of its code, and its id in type_group is that code, so
    // type_group->button(code) finds it.
    for (size_t i = 0; i < type_radios.size(); ++i) {
        const int code = kQuestionTypes[i];
        type_radios[i] = MakeRadio(this, kRadioNames[i], "", {8 + 68 * static_cast<int>(i), 18, 64, 22});
        type_radios[i]->setText(FromGbk(TypeName(code)));
        type_group->addButton(type_radios[i], code);
        // clicked fires on a user click but not on setChecked, so only the user runs this. The
        // edit is marked, the rules are applied with the hint written, and TypeChosen is emitted
        // last, so listeners see the boxes already switched.
        connect(type_radios[i], &QRadioButton::clicked, this, [this, code] {
            MarkEdited();
            ApplyTypeRules(code, /*write_hint=*/true);
            emit TypeChosen(code);
        });
    }
    // The first radio starts checked without ApplyTypeRules, so the boxes keep their constructed
    // visibility until a type is applied.
    type_radios[0]->setChecked(true);

    title_label = MakeLabel(this, "标签_title", "题目标题：", {8, 44, 66, 22});
    title = MakeEdit(this, "编辑框_title", "", {74, 44, 464, 22});
    // The number box shares the title's rectangle but stays hidden. It holds the loaded question's
    // 编号, and LoadedRow tests only whether it is empty.
    number = MakeEdit(this, "编辑框_number", "", {74, 44, 464, 22});
    number->hide();

    BuildFormatGroup();

    browser = Named(new platform::BrowserControl(this), "互联网浏览器1", {8, 142, 530, 234});
    // The editor is empty again; what was typed is gone, the bank is not.
    // The loaded question's number goes too, so that 修改本题 cannot write the
    // empty editor over that question.
    connect(browser, &platform::BrowserControl::RenderingEnded, this, [this] {
        // Emptying the number box is what makes LoadedRow return an empty row from here on.
        number->clear();
        platform::GetDialogs().Message(
            "编辑器的网页意外中止，正在编辑的题目内容已丢失，题库里保存的题目没有改变。"
            "要修改该题，请从列表重新打开它。",
            "题目内容已丢失", store::box::kIconWarning);
    });

    option_label = MakeLabel(this, "标签_可供选项", "可供选项：", {8, 382, 64, 22});
    // A new question starts with 4 options and a score of 2.
    option_count = MakeEdit(this, "编辑框_可供选项", "4", {72, 382, 36, 22});
    key_label = MakeLabel(this, "标签_正确答案", "答案：", {114, 382, 40, 22});
    key = MakeEdit(this, "编辑框_key", "", {154, 382, 206, 22});
    // The true/false group takes the key box's place, six pixels higher and taller. ApplyTypeRules
    // shows exactly one of the two.
    yesno = MakeGroup(this, "分组框_yesno", "", {154, 376, 206, 30});
    yes = MakeRadio(yesno, "单选框_yes", "√", {8, 6, 60, 20});
    no = MakeRadio(yesno, "单选框_no", "×", {80, 6, 60, 20});
    yes->setChecked(true);
    yesno->hide();
    trim_key = MakeCheck(this, "选择框_删除答案首尾空", "删首尾空格", true, {366, 382, 90, 22});
    value_label = MakeLabel(this, "标签_分值", "分值：", {458, 382, 40, 22});
    value = MakeEdit(this, "编辑框_value", "2", {498, 382, 40, 22});

    analysis_label = MakeLabel(this, "标签_解题要点", "试题分析：（在下框内输入试题分析，可为空）",
                               {8, 408, 530, 18});
    analysis = Named(new QPlainTextEdit(this), "编辑框_试题分析", {8, 428, 530, 96});

    clear_page = MakeButton(this, "按钮_清空页面", "清空页面", {8, 530, 80, 28});
    insert = MakeButton(this, "按钮_插入新题", "插入新题", {94, 530, 80, 28});
    modify = MakeButton(this, "按钮_修改本题", "修改本题", {180, 530, 80, 28});
    remove = MakeButton(this, "按钮_删除", "删除本题", {266, 530, 80, 28});
    optimise = MakeButton(this, "按钮_优化题库", "优化题库", {352, 530, 80, 28});
    smart_paste = MakeButton(this, "按钮_智能粘贴", "智能粘贴", {438, 530, 100, 28});

    // textEdited is emitted for typing but not for setText, so ShowDraft and ShowLoaded fill these
    // boxes without marking them edited.
    for (QLineEdit* box : {title, option_count, key, value}) {
        connect(box, &QLineEdit::textEdited, this, &EditorGroup::MarkEdited);
    }
    // textChanged also fires for setPlainText and clear. The focus test keeps a programmatic fill
    // of an unfocused box from counting as an edit.
    connect(analysis, &QPlainTextEdit::textChanged, this, [this] {
        if (analysis->hasFocus()) MarkEdited();
    });
    connect(yes, &QRadioButton::clicked, this, &EditorGroup::MarkEdited);
    connect(no, &QRadioButton::clicked, this, &EditorGroup::MarkEdited);
    // The option-count box's focus-in events pass through eventFilter, which asks for the
    // option-count hint.
    option_count->installEventFilter(this);
}

void EditorGroup::BuildFormatGroup() {
    format_group = MakeGroup(this, "分组框_编辑设置", "", {8, 70, 530, 68});
    toolbar = new EditorToolbar(format_group);
    toolbar->setGeometry(2, 6, 526, 30);
    // The font list starts empty with no current item (-1), and FillFontList then fills it.
    fonts = MakeCombo(format_group, "组合框_fonts", {}, -1, {4, 40, 200, 24});
    FillFontList(*fonts);
    size = MakeCombo(format_group, "组合框_size",
                     {U8("一号"), U8("二号"), U8("三号"), U8("四号"), U8("五号"), U8("六号"),
                      U8("七号")},
                     2, {208, 40, 70, 24});
    // Items 一号 to 七号 carry the data 1 to 7; the selected index 2 shows 三号, whose data is 3.
    for (int i = 0; i < size->count(); ++i) size->setItemData(i, i + 1);
    front = Named(new ColorPicker(format_group, QColor(255, 0, 0)), "颜色选择器_front",
                  {284, 40, 118, 24});
    front->setToolTip(U8("文字颜色"));
    back = Named(new ColorPicker(format_group, QColor(255, 255, 0)), "颜色选择器_backgroup",
                 {406, 40, 118, 24});
    back->setToolTip(U8("背景颜色"));
}

// The hint is only emitted; the base class's result is returned, so the box still receives its
// focus.
bool EditorGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == option_count && event->type() == QEvent::FocusIn) {
        emit HintRequested(U8(kOptionCountHint));
    }
    return QGroupBox::eventFilter(watched, event);
}

// Radios are tested in type_radios order and the first checked one wins. After UncheckTypeRadios
// the result is 0.
int EditorGroup::CheckedType() const {
    for (size_t i = 0; i < type_radios.size(); ++i) {
        if (type_radios[i]->isChecked()) return kQuestionTypes[i];
    }
    return 0;
}

// button() gives null for a code no radio was added with, and so does this cast.
QRadioButton* EditorGroup::TypeRadio(int code) const {
    return qobject_cast<QRadioButton*>(type_group->button(code));
}

void EditorGroup::CheckTypeRadio(int code) {
    if (QRadioButton* radio = TypeRadio(code)) radio->setChecked(true);
}

void EditorGroup::UncheckTypeRadios() {
    // An exclusive group always keeps one radio checked.
    type_group->setExclusive(false);
    // Turning exclusivity back on does not re-check a radio, so all five stay unchecked.
    for (QRadioButton* radio : type_radios) radio->setChecked(false);
    type_group->setExclusive(true);
}

// For example, kTrueFalse hides the option count and the key box and shows the √/× group. The
// choice types show the option count and the key box.
void EditorGroup::ApplyTypeRules(int code, bool write_hint) {
    const bool choice = code == kSingleChoice || code == kMultipleChoice;
    option_label->setVisible(choice);
    option_count->setVisible(choice);
    key->setVisible(code != kTrueFalse);
    yesno->setVisible(code == kTrueFalse);
    if (!write_hint) return;
    // Only fill-in and subjective write a hint; the other types leave the key box's text as it is.
    if (code == kFillIn) key->setText(U8(kFillInKeyHint));
    if (code == kSubjective) key->setText(U8(kSubjectiveKeyHint));
}

// The number box and the browser's content are not part of the draft. Each text box is
// GBK-encoded, the key through KeyForStore and the analysis with CR LF line ends.
QuestionDraft EditorGroup::Draft() const {
    QuestionDraft draft;
    draft.checked_type = CheckedType();
    draft.title = ToGbk(title->text());
    draft.option_count = ToGbk(option_count->text());
    draft.key = KeyForStore(key->text());
    draft.value = ToGbk(value->text());
    draft.analysis = AnalysisForStore(analysis->toPlainText());
    draft.trim_key = trim_key->isChecked();
    draft.yes_checked = yes->isChecked();
    return draft;
}

// Only the four text boxes are written; the type, analysis, trim check and √/× choice keep what
// they show.
void EditorGroup::ShowDraft(const QuestionDraft& draft) {
    title->setText(FromGbk(draft.title));
    option_count->setText(FromGbk(draft.option_count));
    key->setText(KeyForBox(draft.key));
    value->setText(FromGbk(draft.value));
}

void EditorGroup::ShowLoaded(const LoadedQuestion& question, const QString& list_title,
                             const BankRowRef& list_row, int current_type) {
    title->setText(list_title);
    option_count->setText(FromGbk(BoxText(question.keycount)));
    value->setText(FromGbk(BoxText(question.value)));
    // The key is shaped for the editor under current_type before its stored encoding is read back
    // for the box.
    key->setText(KeyForBox(KeyForEditor(current_type, question.key)));
    number->setText(FromGbk(list_row.number));
    // The number box and loaded_row_ are set together; LoadedRow needs both.
    loaded_row_ = list_row;
    // The rules run without the hint so that the loaded key is not overwritten by the fill-in or
    // subjective text.
    ApplyTypeRules(current_type, /*write_hint=*/false);
    if (current_type == kTrueFalse) {
        // Any stored key other than the GBK "√", including an empty one, selects ×. The key box is
        // then emptied because the radios carry the answer.
        const bool is_yes = question.key == ToGbk(U8("√"));
        yes->setChecked(is_yes);
        no->setChecked(!is_yes);
        key->clear();
    }
    analysis->setPlainText(AnalysisForBox(question.analysis));
}

BankRowRef EditorGroup::LoadedRow() const {
    // An empty number box means a new question, or a page whose loaded question was dropped, so a
    // default row is returned.
    if (number->text().isEmpty()) return {};
    return loaded_row_;
}

void EditorGroup::ClearPageBoxes() {
    key->clear();
    number->clear();
    analysis->clear();
    // The title is kept but wholly selected, so the next keystroke replaces it.
    title->setSelection(0, static_cast<int>(title->text().size()));
    title->setFocus();
}

}  // namespace qbforge
