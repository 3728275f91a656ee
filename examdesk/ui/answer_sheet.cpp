/*
 * Builds and runs the exam window's answer sheet from a layout plan. Build asks PlanAnswerSheet
 * for headings, groups and controls, sizes the template group and the page, writes the headings,
 * then creates one CaptionGroup per plan group with its radios, check boxes, blanks and buttons.
 * Every control is kept in a tag-keyed hash, which is how the reader methods, the single-question
 * window's setters and ApplyMarks find them. The page is moved by hand inside the viewport, and
 * the event filter on the viewport, page, groups and controls turns wheel, Enter and mouse events
 * into scrolling, focus moves and current-question updates. Build must run before any lookup,
 * since until then the hash and the group list are empty.
 */
#include "ui/answer_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/sheet_scroll.h"
#include "platform/designed_fonts.h"
#include "platform/gbk_qt.h"
#include "ui/caption_group.h"
#include "ui/control_tag.h"
#include "ui/exam_program.h"
#include "ui/sheet_canvas.h"
#include "ui/window_frame.h"

namespace examdesk {
namespace {

QColor ToQColor(const Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

SheetRect ToSheetRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Fine-grained wheels report fractions of this, which eventFilter gathers in wheel_rest_ until a
// whole notch is reached.
constexpr int kWheelStep = 120;  // angle delta of one wheel notch

// Both the main Return key and the keypad Enter key count.
bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// True only when the event is of `type` and its button is the left one, so the cast always matches
// the event's real kind.
bool IsLeftButton(const QEvent* event, QEvent::Type type) {
    return event->type() == type &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

AnswerSheet::AnswerSheet(ExamProgram& program, const Parts& parts, QObject* parent)
    : QObject(parent), program_(program), parts_(parts) {
    // With click focus the viewport can take focus back from the answer controls, which FocusRest
    // relies on.
    parts_.viewport->setFocusPolicy(Qt::ClickFocus);
    WatchSheetWidget(parts_.viewport);
    WatchSheetWidget(parts_.page);
    // Moves of the bar come through OnScrollBarMoved; the sheet's own moves block this signal, so
    // it only fires for moves the user makes.
    connect(parts_.scroll_bar, &QScrollBar::valueChanged, this, &AnswerSheet::OnScrollBarMoved);
}

// Every watched widget feeds eventFilter, so a wheel turned over the viewport, the page, any group
// or any control scrolls the sheet.
void AnswerSheet::WatchSheetWidget(QWidget* widget) { widget->installEventFilter(this); }

void AnswerSheet::Build() {
    ExamSession& session = program_.session();
    if (session.sheet_built) return;

    // Groups of an earlier paper are deleted, and their child controls with them. QPointer makes a
    // group already destroyed elsewhere read as null, and deleting null does nothing.
    for (const auto& group : groups_) delete group.data();
    groups_.clear();
    group_tags_.clear();
    controls_by_tag_.clear();

    SheetTemplates templates;
    templates.page_width = parts_.page->width();
    templates.group = ToSheetRect(parts_.group_template->geometry());
    templates.radio = ToSheetRect(parts_.radio_template->geometry());
    templates.check = ToSheetRect(parts_.check_template->geometry());
    templates.blank = ToSheetRect(parts_.blank_template->geometry());
    templates.button = ToSheetRect(parts_.button_template->geometry());
    const SheetPlan plan = PlanAnswerSheet(session, templates);

    // The group template takes the plan's group width and keeps its own height and top.
    QRect group_geometry = parts_.group_template->geometry();
    group_geometry.moveLeft(templates.group.left);
    group_geometry.setWidth(plan.group_width);
    parts_.group_template->setGeometry(group_geometry);
    // The page gets the plan's drawing height before the headings are written and the groups
    // placed. Its final height is set once they are all in place.
    parts_.page->resize(parts_.page->width(), plan.drawing_height);

    parts_.page->ClearWritten();
    parts_.page->SetTextColour(QColor(255, 0, 0));
    parts_.page->SetTextBackground(QColor(0, 0, 0));
    // 黑体 15 points, at the designed 96 dots an inch.
    parts_.page->SetTextFont(platform::HeiFont(20));
    for (const SheetHeadingPlan& heading : plan.headings) {
        parts_.page->WriteTextAt(heading.x, heading.y, platform::FromGbk(heading.text));
    }

    for (const SheetGroupPlan& group_plan : plan.groups) {
        CaptionGroup* group = MakeGroup(group_plan);
        groups_.push_back(group);
        group_tags_.push_back(group_plan.tag);
        // Each control is created as a child of its group, so its plan geometry is in group
        // coordinates.
        for (const AnswerControlPlan& control : group_plan.controls) MakeControl(control, group);
        group->show();
    }

    sheet_bottom_ = plan.sheet_bottom;
    parts_.page->resize(parts_.page->width(), plan.page_height);
    SetScrollRange();
    session.sheet_built = true;
    FocusRest();
    // The first question becomes current only when the paper has at least one. With none, the
    // index keeps its old value.
    if (session.QuestionTotal() >= 1) program_.current_question_index = 1;
}

CaptionGroup* AnswerSheet::MakeGroup(const SheetGroupPlan& plan) {
    auto* group = new CaptionGroup(parts_.page);
    group->setFont(parts_.group_template->font());
    group->SetBackground(plan.background ? ToQColor(*plan.background)
                                         : parts_.group_template->Background());
    group->SetCaption(platform::FromGbk(plan.caption));
    group->SetCaptionColour(ToQColor(plan.caption_colour));
    group->setGeometry(ToQRect(plan.geometry));
    SetControlTag(group, QString::fromStdString(plan.tag));
    WatchSheetWidget(group);
    return group;
}

QWidget* AnswerSheet::MakeControl(const AnswerControlPlan& plan, CaptionGroup* group) {
    QWidget* control = nullptr;
    const QString caption = platform::FromGbk(plan.caption);
    // A blank gets no clicked signal. Its question becomes current on the left-button release that
    // eventFilter handles.
    switch (plan.kind) {
        case AnswerKind::kRadio: {
            auto* radio = new QRadioButton(caption, group);
            connect(radio, &QRadioButton::clicked, this, [this, radio] { TouchQuestion(radio); });
            control = radio;
            break;
        }
        case AnswerKind::kCheck: {
            auto* check = new QCheckBox(caption, group);
            connect(check, &QCheckBox::clicked, this, [this, check] { TouchQuestion(check); });
            control = check;
            break;
        }
        case AnswerKind::kBlank:
            control = new QLineEdit(group);
            break;
        case AnswerKind::kButton: {
            auto* button = new QPushButton(caption, group);
            // Without this, a focused button would become the default button that Enter presses.
            // Here Enter moves to the next answer instead.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this,
                    [this, button] { emit SheetButtonClicked(button); });
            control = button;
            break;
        }
    }
    control->setGeometry(ToQRect(plan.geometry));
    control->setFocusPolicy(Qt::StrongFocus);
    SetControlTag(control, plan.tag);
    // QHash::insert replaces an earlier entry, so when two controls share a tag only the later one
    // can be found.
    controls_by_tag_.insert(plan.tag, control);
    WatchSheetWidget(control);
    control->show();
    return control;
}

CaptionGroup* AnswerSheet::Group(int sheet_index) const {
    // Indices are 1-based, so 0 and anything past the last group, which is the closing group with
    // the submit button, give nullptr.
    if (sheet_index < 1 || sheet_index > GroupCount()) return nullptr;
    return groups_[sheet_index - 1];
}

QWidget* AnswerSheet::ControlByTag(int tag) const { return controls_by_tag_.value(tag, nullptr); }

QPushButton* AnswerSheet::SubmitButton() const {
    return qobject_cast<QPushButton*>(ControlByTag(kSubmitButtonTag));
}

bool AnswerSheet::IsChecked(int tag) const {
    auto* button = qobject_cast<QAbstractButton*>(ControlByTag(tag));
    // A push button is not checkable by default, so a subjective question's button reads as
    // unchecked.
    return button != nullptr && button->isCheckable() && button->isChecked();
}

std::string AnswerSheet::BlankText(int tag) const {
    return platform::TypedToGbk(TypedBlankText(tag));
}

QString AnswerSheet::TypedBlankText(int tag) const {
    auto* blank = qobject_cast<QLineEdit*>(ControlByTag(tag));
    return blank ? blank->text() : QString();
}

void AnswerSheet::CheckOnlyRadio(int sheet_index, int tag) {
    CaptionGroup* group = Group(sheet_index);
    if (group == nullptr) return;
    for (QRadioButton* radio : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        // Radios of one group exclude each other: checking the chosen one
        // clears the others.
        if (ControlTagValue(radio) == tag) radio->setChecked(true);
    }
}

void AnswerSheet::SetChecked(int tag, bool checked) {
    if (auto* check = qobject_cast<QCheckBox*>(ControlByTag(tag))) check->setChecked(checked);
}

void AnswerSheet::SetBlankText(int tag, const QString& text) {
    if (auto* blank = qobject_cast<QLineEdit*>(ControlByTag(tag))) blank->setText(text);
}

int AnswerSheet::CheckedRadioTag(int sheet_index) const {
    CaptionGroup* group = Group(sheet_index);
    // -2 is returned both when the question has no group and when none of its radios is checked.
    if (group == nullptr) return -2;
    for (QRadioButton* radio : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (radio->isChecked()) return ControlTagValue(radio);
    }
    return -2;
}

void AnswerSheet::ApplyMarks(const SubmissionMarks& marks) {
    for (const QuestionMark& mark : marks.questions) {
        if (CaptionGroup* group = Group(mark.sheet_index)) {
            group->SetCaption(platform::FromGbk(mark.caption));
            group->SetCaptionColour(ToQColor(mark.caption_colour));
        }
        for (const BlankMark& blank_mark : mark.blanks) {
            auto* blank = qobject_cast<QLineEdit*>(ControlByTag(blank_mark.tag));
            if (blank == nullptr) continue;
            QPalette palette = blank->palette();
            palette.setColor(QPalette::Text, ToQColor(blank_mark.text_colour));
            // The background changes only when the mark carries one; otherwise the blank keeps its
            // present base colour.
            if (blank_mark.background) palette.setColor(QPalette::Base, ToQColor(*blank_mark.background));
            blank->setPalette(palette);
        }
    }
    for (const ButtonCaption& caption : marks.subjective_buttons) {
        if (auto* button = qobject_cast<QPushButton*>(ControlByTag(caption.tag))) {
            button->setText(platform::FromGbk(caption.caption));
        }
    }
}

void AnswerSheet::FocusRest() { parts_.viewport->setFocus(Qt::OtherFocusReason); }

void AnswerSheet::SetScrollRange() {
    QScrollBar* bar = parts_.scroll_bar;
    // setRange may pull the bar's value into the new range and emit valueChanged. Blocked, that
    // change cannot move the page through OnScrollBarMoved.
    const QSignalBlocker quiet(bar);
    bar->setRange(kScrollMinimum, ScrollMaximum(parts_.page->height(), parts_.viewport->height()));
}

void AnswerSheet::SetScrollPosition(int position) {
    // The page has already been placed by the caller, and an unblocked signal would move it a
    // second time.
    const QSignalBlocker quiet(parts_.scroll_bar);
    parts_.scroll_bar->setValue(position);
}

void AnswerSheet::MoveSheetTo(const ScrollPlace& place) {
    SheetCanvas* page = parts_.page;
    page->move(page->x(), place.top);
    SetScrollPosition(place.position);
    // The value is read back rather than taken from `place`, because setValue clamps to the bar's
    // range. Later bar moves count from the value the bar really holds.
    last_scroll_position_ = parts_.scroll_bar->value();
}

void AnswerSheet::ScrollByWheel(int notches) {
    SheetCanvas* page = parts_.page;
    MoveSheetTo(examdesk::ScrollByWheel(page->y(), parts_.scroll_bar->value(),
                                        parts_.viewport->height(), page->height(), notches));
}

void AnswerSheet::FitToViewport() {
    // Before the sheet exists there is no page height to fit.
    if (!program_.session().sheet_built) return;
    SetScrollRange();
    const ScrollPlace place =
        ClampScroll(parts_.page->y(), parts_.viewport->height(), parts_.page->height());
    if (place.top != parts_.page->y()) {
        MoveSheetTo(place);
        return;
    }
    // The sheet stays; the bar may have been held within its new range, and
    // later moves of the bar count from where it now is.
    last_scroll_position_ = parts_.scroll_bar->value();
}

void AnswerSheet::ScrollToControl(QWidget* control) {
    SheetCanvas* page = parts_.page;
    const int viewport_height = parts_.viewport->height();
    QWidget* shown = control;
    // The whole question is shown when its group fits in the viewport. A control sitting right on
    // the page, or one in a taller group, is shown by itself.
    if (QWidget* group = control->parentWidget();
        group != nullptr && group != page && group->height() <= viewport_height) {
        shown = group;
    }
    // The top is mapped into page coordinates, which is what ScrollIntoView receives together with
    // the page's current y.
    const int item_top = shown->mapTo(page, QPoint(0, 0)).y();
    MoveSheetTo(examdesk::ScrollIntoView(page->y(), item_top, shown->height(), viewport_height,
                                         page->height()));
}

void AnswerSheet::OnScrollBarMoved(int position) {
    SheetCanvas* page = parts_.page;
    // The bar gives an absolute position. The page top is worked out from the current top together
    // with the new and the last positions, and the last one is updated at once so the next move
    // counts from here.
    page->move(page->x(), TopAfterScrollBar(page->y(), position, last_scroll_position_));
    last_scroll_position_ = position;
}

void AnswerSheet::MoveToNextAnswer(const QString& tag_text) {
    const std::optional<int> next = NextAnswerTag(group_tags_, tag_text.toStdString());
    // Nothing happens when there is no next answer or when its tag has no control.
    if (!next) return;
    QWidget* control = ControlByTag(*next);
    if (control == nullptr) return;
    control->setFocus(Qt::TabFocusReason);
    ScrollToControl(control);
}

void AnswerSheet::TouchQuestion(const QObject* control) {
    // The question number is the tag divided by 100, so a control tagged 305 makes question 3
    // current.
    program_.current_question_index = ControlTagValue(control) / 100;
}

bool AnswerSheet::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only a widget that the hash holds under its own tag counts as an answer control. The
    // viewport, the page and the groups are not in the hash, so they never do.
    const bool answer_control = controls_by_tag_.contains(ControlTagValue(watched)) &&
                                ControlByTag(ControlTagValue(watched)) == widget;
    switch (event->type()) {
        case QEvent::Wheel: {
            // Fine-grained wheels send parts of a notch; they add up.
            wheel_rest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int notches = wheel_rest_ / kWheelStep;
            // Integer division truncates toward zero, so the remainder keeps its sign. Two deltas
            // of 60 give no notch and then one notch with nothing left over, and a delta of -180
            // gives -1 notch and leaves -60.
            wheel_rest_ -= notches * kWheelStep;
            if (notches != 0) ScrollByWheel(notches);
            // The wheel event is consumed even without a whole notch, so no watched control ever
            // scrolls or changes its own value by the wheel.
            return true;
        }
        case QEvent::KeyPress:
            if (answer_control && IsEnterKey(event)) {
                MoveToNextAnswer(ControlTagText(watched));
                // The Enter key is consumed, so the control itself never sees it.
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
            // A left click anywhere off the answer controls takes the focus away from them.
            if (!answer_control && IsLeftButton(event, QEvent::MouseButtonPress)) FocusRest();
            break;
        case QEvent::MouseButtonRelease:
            if (answer_control && qobject_cast<QLineEdit*>(widget) &&
                IsLeftButton(event, QEvent::MouseButtonRelease)) {
                TouchQuestion(watched);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace examdesk
