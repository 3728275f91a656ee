/*
 * The single-question window: a list of the paper's questions, the current question's page in a
 * browser, and a panel under it where that question's answer controls are rebuilt from hidden
 * templates. Choosing a row, from the list or a step button, runs ShowQuestion. That commits what
 * is pending, deletes the old controls, plans new ones with the answer sheet's state and sends the
 * page. Every change in a control is mirrored at once into the exam window's answer sheet or the
 * session's subjective answers, keyed by the control's tag, whose hundreds give the question
 * index. After submission only subjective questions are listed and a score box takes the student's
 * mark. Closing or destroying the window commits what is pending and brings the exam window back.
 */
#include "ui/question_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "core/countdown_text.h"
#include "core/paper_page.h"
#include "core/question_answer_area.h"
#include "core/score_rounding.h"
#include "core/sheet_scroll.h"
#include "core/to_text.h"
#include "platform/browser_control.h"
#include "platform/gbk_qt.h"
#include "platform/timed_message.h"
#include "platform/tray_icon.h"
#include "platform/wait_pumping.h"
#include "store/clock.h"
#include "store/gbk.h"
#include "ui/answer_sheet.h"
#include "ui/caption_group.h"
#include "ui/control_tag.h"
#include "ui/design_controls.h"
#include "ui/exam_program.h"
#include "ui/exam_window.h"
#include "ui/local_time.h"
#include "ui/question_page.h"
#include "ui/sheet_canvas.h"
#include "ui/subjective_answer_box.h"
#include "ui/window_frame.h"
#include "ui/window_timer.h"

namespace examdesk {
namespace {

// Marks the hidden template controls, so that ClearQuestionControls never deletes them and
// AnswerControl never returns them.
constexpr const char* kTemplateTag = "-1";
constexpr const char* kPinCaption = "窗口置顶";
constexpr const char* kUnpinCaption = "取消置顶";

// The third hint line is added after this text, naming either the tray icon or the task bar.
constexpr const char* kHints =
    "1.主观题请交卷后单击主界面的\"答题卡\"下方的\"评分\"按钮自行评分.\n"
    "2.所有的超链接在本窗口均不起作用.如要下载素材,请右击相应的链接,再\"另存为...\"\n";
constexpr const char* kTrayHint = "3.单击右下角托盘区的\"考\"显示本窗口!";
constexpr const char* kMinimisedCaption = "从右下角打开它！";
constexpr const char* kMinimisedText = "恢复窗口可单击右下角的‘考’";
// A desktop without a notification area shows no '考': the window is found
// where every minimised window is.
constexpr const char* kTaskBarHint = "3.本窗口最小化后,单击任务栏上的本窗口即可恢复!";
constexpr const char* kTaskBarMinimisedCaption = "从任务栏打开它！";
constexpr const char* kTaskBarMinimisedText = "恢复窗口可单击任务栏上的本窗口";

constexpr const char* kMaterialHint =
    "<P><STRONG><FONT color=#ff0000><FONT style=\"BACKGROUND-COLOR: #ffff00\">"
    "友情提醒:如有素材,需 右击链接->目标另存为...才可下载素材!</FONT></FONT></STRONG></P>";

// A template is made hidden and tagged as a template; only its geometry is read later, as the
// model for the copies PlanQuestionArea lays out.
template <typename Control>
Control* MakeTemplate(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    control->hide();
    SetControlTag(control, QString(kTemplateTag));
    return control;
}

}  // namespace

// SetUp fills the list and shows the first question, so it needs every control from MakeControls;
// Layout then fits the controls to the real window size.
QuestionWindow::QuestionWindow(ExamProgram& program) : program_(program) {
    setObjectName("窗口_单题");
    setAttribute(Qt::WA_DeleteOnClose);
    // The exam goes on when this window closes: the exam window comes back.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(ClientSizeOfDesign(kDesignWidth, kDesignHeight));
    MakeControls();
    SetUp();
    Layout();
}

// Covers a destruction that does not pass through closeEvent: answers typed into a box are
// committed and the exam window still comes back.
QuestionWindow::~QuestionWindow() {
    CommitPendingAnswers();
    // The exam window comes back when this one goes, however it goes.
    ShowExamWindow();
}

void QuestionWindow::MakeControls() {
    list_ = new QListWidget(this);
    list_->setObjectName("题目列表");
    // Design geometry only; Layout later moves the list, browser, panel and status bar from the
    // window's actual size.
    list_->setGeometry(512, 8, 289, 504);

    browser_ = new platform::BrowserControl(this);
    browser_->setObjectName("互联网浏览器1");
    browser_->setGeometry(8, 8, 496, 288);

    panel_ = new QGroupBox(this);
    panel_->setObjectName("分组框_左下");
    panel_->setGeometry(0, 296, 512, 232);
    first_button_ = MakeDesignButton(panel_, "按钮_第一题", "最前一题", {19, 8, 80, 24});
    previous_button_ = MakeDesignButton(panel_, "按钮_上一题", "上一题", {120, 8, 80, 24});
    next_button_ = MakeDesignButton(panel_, "按钮_下一题", "下一题", {221, 8, 80, 24});
    last_button_ = MakeDesignButton(panel_, "按钮_最后一题", "最后一题", {323, 8, 80, 24});
    back_button_ = MakeDesignButton(panel_, "按钮_返回主界面", "返回主界面", {426, 8, 80, 24});
    pin_button_ = MakeDesignButton(panel_, "按钮_置顶", kPinCaption, {427, 208, 72, 24});
    // Chosen once, at creation: the hint names the tray's icon only when a notification area
    // exists.
    const bool tray = platform::NotificationAreaAvailable();
    auto* hints = new QLabel(QString::fromUtf8(kHints) + QString::fromUtf8(tray ? kTrayHint : kTaskBarHint),
                             panel_);
    hints->setObjectName("标签_提示");
    hints->setGeometry(411, 34, 100, 170);
    hints->setWordWrap(true);
    hints->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clock_ = new WindowTimer(panel_);
    clock_->setObjectName("时钟1");
    page_timer_ = new WindowTimer(panel_);
    page_timer_->setObjectName("时钟_网页载入");
    // The page's notice is laid over this window, and page_timer_ serves as the load limit of each
    // question's page.
    question_page_ = new QuestionPage(browser_, this, page_timer_);
    MakeAnswerArea(panel_);

    answer_box_ = new QGroupBox("答案与评分", this);
    answer_box_->setObjectName("分组框_答案");
    answer_box_->setGeometry(512, 304, 288, 216);
    answer_box_->hide();
    auto* score_label = new QLabel("你给的分数：", answer_box_);
    score_label->setObjectName("标签_score");
    score_label->setGeometry(32, 16, 120, 16);
    score_box_ = new QLineEdit(answer_box_);
    score_box_->setObjectName("编辑框_value");
    score_box_->setGeometry(160, 13, 72, 20);
    // The filter commits the score when this box loses the focus.
    score_box_->installEventFilter(this);
    // Typing makes the score count as not taken yet, so moving to another question commits it even
    // if the focus never left the box.
    connect(score_box_, &QLineEdit::textEdited, this, [this] { score_taken_ = false; });
    analysis_box_ = new QPlainTextEdit(answer_box_);
    analysis_box_->setObjectName("编辑框_答案");
    analysis_box_->setGeometry(8, 40, 280, 168);
    analysis_box_->setReadOnly(true);

    // Placed at the design size; Layout moves the bar to the bottom of the window.
    status_ = std::make_unique<StatusParts>(this, QRect(0, 505, 810, 20));

    // Only the student's choice in the list reaches ShowQuestion through this signal: changes made
    // in code are made under a QSignalBlocker and followed by an explicit call, so it runs once.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowQuestion(); });
    connect(question_page_, &QuestionPage::Told, this, [this](const QString& text) { status_->SetText(0, text); });
    connect(first_button_, &QPushButton::clicked, this, [this] { Step(QuestionStep::kFirst); });
    connect(previous_button_, &QPushButton::clicked, this,
            [this] { Step(QuestionStep::kPrevious); });
    connect(next_button_, &QPushButton::clicked, this, [this] { Step(QuestionStep::kNext); });
    connect(last_button_, &QPushButton::clicked, this, [this] { Step(QuestionStep::kLast); });
    // Closing is enough: closeEvent commits and shows the exam window, and WA_DeleteOnClose
    // destroys this one.
    connect(back_button_, &QPushButton::clicked, this, &QWidget::close);
    connect(pin_button_, &QPushButton::clicked, this, &QuestionWindow::TogglePin);
    connect(clock_, &QTimer::timeout, this, &QuestionWindow::ClockTick);
}

void QuestionWindow::MakeAnswerArea(QWidget* panel) {
    viewport_ = new QWidget(panel);
    viewport_->setObjectName("画板_backgroup");
    viewport_->setGeometry(8, 39, 400, 190);
    viewport_->setAutoFillBackground(true);

    page_ = new SheetCanvas(viewport_);
    page_->setObjectName("画板_page");
    page_->setGeometry(3, 2, 373, 184);

    scroll_bar_ = new QScrollBar(Qt::Vertical, viewport_);
    scroll_bar_->setObjectName("纵向滚动条1");
    scroll_bar_->setGeometry(383, 0, 16, 190);
    scroll_bar_->hide();
    connect(scroll_bar_, &QScrollBar::valueChanged, this, &QuestionWindow::OnScrollBarMoved);

    // The current question's answer controls are made as direct children of this group, next to
    // the three templates.
    frame_ = new CaptionGroup(page_);
    frame_->setObjectName("分组框0");
    frame_->setGeometry(8, 4, 357, 104);
    frame_->SetCaption("第0题");
    SetControlTag(frame_, QString(kTemplateTag));

    radio_template_ = MakeTemplate<QRadioButton>(frame_, "单选框0", {8, 17, 40, 16});
    check_template_ = MakeTemplate<QCheckBox>(frame_, "选择框0", {47, 16, 40, 16});
    blank_template_ = MakeTemplate<QLineEdit>(frame_, "编辑框0", {96, 13, 72, 20});
}

void QuestionWindow::MakeTrayIcon() {
    // A click on '考' brings the window back.
    tray_ = new platform::TrayIcon(this, platform::CharacterIcon("考", 48), "考试系统!");
}

void QuestionWindow::SetUp() {
    ExamSession& session = program_.session();
    // Fixed for this window's life: after submission only the subjective questions are listed.
    subjective_only_ = session.submitted;

    list_->clear();
    // The browser starts empty: each question comes in an empty document
    // of its own (QuestionPage).
    platform::ProcessPendingMessages();
    {
        // Adding rows must not fire ShowQuestion once for every row added.
        const QSignalBlocker quiet(list_);
        for (const QuestionListItem& item : QuestionListItems(session, subjective_only_)) {
            auto* row = new QListWidgetItem(platform::FromGbk(item.text), list_);
            row->setData(Qt::UserRole, item.data);
        }
    }

    frame_->move(8, frame_->y());
    // The frame's width, 18 less than the page's, is what PlanQuestionArea receives as the width
    // to lay the controls out in.
    frame_->resize(page_->width() - 18, frame_->height());
    frame_->SetCaptionColour(QColor(255, 0, 0));

    // The row comes from the question the program last had current; a row outside the list leaves
    // nothing selected, and ShowQuestion then only clears the controls and the title.
    const int row = InitialRow(session, program_.current_question_index, subjective_only_);
    if (subjective_only_) {
        answer_box_->show();
        // The list is cut short so that it ends 10 above the answer box.
        list_->resize(list_->width(), answer_box_->y() - list_->y() - 10);
    }
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row >= 0 && row < list_->count() ? row : -1);
    }
    platform::ProcessPendingMessages();
    // Called by hand because the selection above was made with signals blocked.
    ShowQuestion();

    QPalette white = viewport_->palette();
    white.setColor(QPalette::Window, Qt::white);
    viewport_->setPalette(white);

    MakeTrayIcon();

    const int status_width = status_->bar()->width();
    // The bar is split 40/30/30: at a width of 810, the parts are 324, 243 and 243 wide. Part 0
    // takes the page's notices; parts 1 and 2 take the clock.
    status_->SetWidths(status_width * 40 / 100, status_width * 30 / 100, status_width * 30 / 100);
    clock_->start(1000);
}

QString QuestionWindow::StatusText(int part) const { return status_->Text(part); }

void QuestionWindow::ClockTick() {
    status_->SetText(1, QString::fromStdString(RemainingTimeText(program_.session().seconds_left)));
    status_->SetText(2, platform::FromGbk(DateTimeText(LocalTimeNow())));
}

// Only the direct children of frame_ are searched, so only the current question's boxes are
// committed.
void QuestionWindow::CommitPendingAnswers() {
    for (auto* answer : frame_->findChildren<SubjectiveAnswerBox*>(Qt::FindDirectChildrenOnly)) {
        answer->CommitPending();
    }
}

void QuestionWindow::ClearQuestionControls() {
    // Committed first, so the text still held in a box is not lost when the box is deleted.
    CommitPendingAnswers();
    for (QWidget* child : frame_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlTagText(child) != kTemplateTag) delete child;
    }
}

// The first non-template control of the current question with this tag; nullptr when there is
// none.
QWidget* QuestionWindow::AnswerControl(int tag) const {
    for (QWidget* child : frame_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlTagText(child) != kTemplateTag && ControlTagValue(child) == tag) return child;
    }
    return nullptr;
}

void QuestionWindow::ShowQuestion() {
    // Moving to another question leaves the score box, whether or not the
    // focus left it: the focus does not move while the window is inactive.
    if (!score_taken_) CommitScore();
    // Cleared so that CommitScore does nothing until a submitted subjective question sets these
    // again below.
    score_row_ = -1;
    score_index_ = -1;
    score_taken_ = false;
    ExamSession& session = program_.session();
    ExamWindow* exam = program_.exam_window();
    const int row = list_->currentRow();
    QListWidgetItem* item = row >= 0 ? list_->item(row) : nullptr;
    const QString text = item ? item->text() : QString();
    // A type of 0 means the row is not a question; with no row selected, the text is empty.
    const int32_t type = TypeOfListItem(platform::ToGbk(text));

    ClearQuestionControls();
    const int j = item ? item->data(Qt::UserRole).toInt() : 0;
    // j is the 1-based position of the question within its type. The controls are built only when
    // the type is known, the exam window exists and j is in range; otherwise the panel stays empty
    // and only the title changes.
    if (type != 0 && exam != nullptr && j >= 1 &&
        j <= static_cast<int>(session.Slot(type).selected_questions.size())) {
        const int index = SheetIndexOfRow(session, row, subjective_only_);
        // The sheet-wide index becomes the program's current question, which the next SetUp starts
        // from.
        program_.current_question_index = index;
        const TypeSlot& slot = session.Slot(type);
        const PaperQuestion& q = slot.selected_questions[j - 1];
        AnswerSheet& sheet = exam->sheet();

        // The templates' geometry goes to the planner as plain rectangles; back come the kind,
        // caption, tag and place of each control and the frame's height.
        QuestionAreaTemplates templates;
        templates.frame_width = frame_->width();
        templates.radio = {radio_template_->x(), radio_template_->y(), radio_template_->width(),
                           radio_template_->height()};
        templates.check = {check_template_->x(), check_template_->y(), check_template_->width(),
                           check_template_->height()};
        templates.blank = {blank_template_->x(), blank_template_->y(), blank_template_->width(),
                           blank_template_->height()};
        templates.analysis_height = analysis_box_->height();
        const QuestionAreaPlan plan = PlanQuestionArea(q, type, index, templates);
        const int checked_radio = sheet.CheckedRadioTag(index);

        for (const AnswerControlPlan& control : plan.controls) {
            QWidget* copy = nullptr;
            if (control.kind == AnswerKind::kRadio) {
                auto* radio = new QRadioButton(platform::FromGbk(control.caption), frame_);
                // Only the radio whose tag the sheet reports as checked for this question is
                // checked; on a question with none checked, none is.
                radio->setChecked(control.tag == checked_radio);
                connect(radio, &QRadioButton::clicked, this, [this, radio] { MirrorRadio(radio); });
                copy = radio;
            } else if (control.kind == AnswerKind::kCheck) {
                auto* check = new QCheckBox(platform::FromGbk(control.caption), frame_);
                check->setChecked(sheet.IsChecked(control.tag));
                connect(check, &QCheckBox::clicked, this,
                        [this, check](bool checked) { MirrorCheck(check, checked); });
                copy = check;
            } else if (plan.multi_line) {
                // The subjective box is filled from the session's question, not from the sheet. It
                // is read-only after submission, and its commit goes through MirrorText like any
                // typed answer.
                auto* answer = new SubjectiveAnswerBox(platform::TypedFromGbk(q.answer), frame_);
                answer->SetCommit([this, answer](const QString& typed) { MirrorText(answer, typed); });
                answer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                answer->setReadOnly(session.submitted);
                copy = answer;
            } else {
                auto* blank = new QLineEdit(sheet.TypedBlankText(control.tag), frame_);
                // Every change goes to the sheet at once, so that nothing typed
                // is lost when the countdown closes this window.
                connect(blank, &QLineEdit::textEdited, this,
                        [this, blank](const QString& text) { MirrorText(blank, text); });
                // Besides every edit, losing the focus mirrors the blank's text once more
                // (eventFilter).
                blank->installEventFilter(this);
                copy = blank;
            }
            // The tag is what MirrorRadio, MirrorCheck, MirrorText and AnswerControl read back to
            // find the question and the sheet's control.
            SetControlTag(copy, control.tag);
            copy->setGeometry(ToQRect(control.geometry));
            copy->show();
        }
        // A planned height of 0 or less keeps the frame's current height.
        frame_->resize(frame_->width(), plan.frame_height > 0 ? plan.frame_height : frame_->height());

        // Only a submitted subjective question shows its score, value and analysis; the row and
        // index saved here tell CommitScore where a typed score belongs.
        if (type == kSubjective && session.submitted) {
            answer_box_->setTitle(platform::FromGbk(store::gbk("答案与评分(满分是 ") +
                                                    ToText(q.value) + store::gbk(" 分)")));
            score_box_->setText(platform::FromGbk(ToText(q.obtained)));
            score_row_ = row;
            score_index_ = index;
            analysis_box_->setPlainText(platform::FromGbk(q.analysis));
        }

        // The page is the frame's head, the question's own HTML, a material hint for subjective
        // questions, and the frame's tail; the question's attachments are offered for saving
        // first.
        std::string page_html = PageFrameHead() + slot.question_html.at(j - 1);
        browser_->OfferForSaving(slot.AttachmentsOf(j - 1));
        if (type == kSubjective) page_html += store::gbk(kMaterialHint);
        page_html += PageFrameTail();
        question_page_->Show(page_html);
    }
    // Set even when no question could be shown, so the title and the caption always match the
    // selected row.
    setWindowTitle(text);
    frame_->SetCaption(text);
    FitQuestionScroll();
}

// The page grows with the frame, and the overhang is how far its bottom passes the viewport. A
// frame 250 high gives a page 257 high at y 2 in a viewport 190 high: the overhang is 69 and the
// bar shows. The range is set with signals blocked, so clamping the bar's value does not move the
// page.
void QuestionWindow::FitQuestionScroll() {
    page_->resize(page_->width(), frame_->height() + 7);
    const int overhang = page_->height() + page_->y() - viewport_->height();
    if (overhang < 0) {
        scroll_bar_->hide();
        return;
    }
    scroll_bar_->show();
    scroll_bar_->resize(scroll_bar_->width(), viewport_->height());
    const QSignalBlocker quiet(scroll_bar_);
    scroll_bar_->setRange(kScrollMinimum, ScrollMaximum(page_->height(), viewport_->height()));
}

void QuestionWindow::OnScrollBarMoved(int position) {
    // The last position is kept on the program, not on the window, and the page moves by the
    // difference from it.
    page_->move(page_->x(),
                TopAfterScrollBar(page_->y(), position, program_.last_question_scroll_position));
    program_.last_question_scroll_position = position;
}

// The hundreds of a tag give the question: tag 1203 makes question 12 current and becomes the one
// checked radio of question 12 on the sheet.
void QuestionWindow::MirrorRadio(const QWidget* copy) {
    const int tag = ControlTagValue(copy);
    program_.current_question_index = tag / 100;
    if (ExamWindow* exam = program_.exam_window()) exam->sheet().CheckOnlyRadio(tag / 100, tag);
}

void QuestionWindow::MirrorCheck(const QWidget* copy, bool checked) {
    const int tag = ControlTagValue(copy);
    program_.current_question_index = tag / 100;
    if (ExamWindow* exam = program_.exam_window()) exam->sheet().SetChecked(tag, checked);
}

// Indexes above the objective total are subjective: with 30 objective questions, question 32 is
// the second subjective one, and its answer is stored in GBK on the session. Any other text goes
// to the sheet's blank with this tag.
void QuestionWindow::MirrorText(const QWidget* copy, const QString& text) {
    ExamSession& session = program_.session();
    const int tag = ControlTagValue(copy);
    const int q = tag / 100;
    program_.current_question_index = q;
    const int objective = session.ObjectiveTotal();
    if (q > objective) {
        auto& subjective = session.Slot(kSubjective).selected_questions;
        const int position = q - objective;
        if (position >= 1 && position <= static_cast<int>(subjective.size())) {
            subjective[position - 1].answer = platform::TypedToGbk(text);
        }
    } else if (ExamWindow* exam = program_.exam_window()) {
        exam->sheet().SetBlankText(tag, text);
    }
}

void QuestionWindow::CommitScore() {
    ExamSession& session = program_.session();
    // Every time the box is left, typed into or not, its text is the score
    // and the sheet's caption is written again from it.
    // Before the submission the box is hidden and holds no score: closing the
    // window then must not stamp an empty score onto the sheet.
    if (!session.submitted || score_row_ < 0) return;
    // The refusal's box takes the focus from the score box, which leaves it
    // again while the first refusal is still on the screen.
    if (refusing_score_) return;
    // Marked before any check below, so that ShowQuestion does not commit the same box a second
    // time.
    score_taken_ = true;
    const int index = score_index_;
    // An index at or below the objective total is no subjective question and takes no score.
    if (index <= session.ObjectiveTotal()) return;
    QListWidgetItem* item = list_->item(score_row_);
    // The saved row must still be a subjective row whose position fits the list of subjective
    // questions.
    if (item == nullptr || TypeOfListItem(platform::ToGbk(item->text())) != kSubjective) return;
    auto& subjective = session.Slot(kSubjective).selected_questions;
    const int j = item->data(Qt::UserRole).toInt();
    if (j < 1 || j > static_cast<int>(subjective.size())) return;
    PaperQuestion& q = subjective[j - 1];

    const std::string typed = platform::TypedToGbk(score_box_->text());
    const float score = ScoreFromText(typed);
    // A score above the question's value is refused: the box shows while refusing_score_ holds off
    // the focus-out it causes, the score box goes back to "0", and the question keeps its old
    // score.
    if (IsScoreTooHigh(score, q.value)) {
        refusing_score_ = true;
        program_.dialogs().Message("你给的分值过大！", "警告！", store::box::kOk);
        refusing_score_ = false;
        score_box_->setText("0");
        return;
    }
    q.obtained = score;
    if (ExamWindow* exam = program_.exam_window()) {
        if (CaptionGroup* group = exam->sheet().Group(index)) {
            // The sheet's group for this question gets a caption built from the text as typed and
            // the question's value.
            group->SetCaption(platform::TypedFromGbk(ScoredGroupCaption(index, typed, q.value)));
        }
    }
}

// The row is selected silently and shown once; a row outside the list clears the selection.
void QuestionWindow::ShowRow(int row) {
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row >= 0 && row < list_->count() ? row : -1);
    }
    ShowQuestion();
}

void QuestionWindow::Step(QuestionStep step) {
    // The result may set either step button's state and may name a new row; each is applied only
    // when it is present.
    const StepResult result = StepThroughList(step, list_->currentRow(), list_->count());
    if (result.previous_enabled) previous_button_->setEnabled(*result.previous_enabled);
    if (result.next_enabled) next_button_->setEnabled(*result.next_enabled);
    if (result.row) ShowRow(*result.row);
}

// The button's caption is the only record of the pin: any caption but kPinCaption means pinned.
bool QuestionWindow::pinned() const { return pin_button_->text() != kPinCaption; }

void QuestionWindow::TogglePin() {
    const bool pin = !pinned();
    pin_button_->setText(pin ? kUnpinCaption : kPinCaption);
    setWindowFlag(Qt::WindowStaysOnTopHint, pin);
    show();  // a window whose flags change is hidden until shown again
    // The new native window is not active by itself; without it the focus
    // no longer moves between the controls and no control hears it leave.
    raise();
    // Activating it again lets the focus move between controls, so the filters hear FocusOut once
    // more.
    activateWindow();
}

void QuestionWindow::ReleasePin() {
    // Only a pinned window is toggled, so releasing an unpinned one changes nothing.
    if (pinned()) TogglePin();
}

void QuestionWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// The bar goes across the bottom, the list sits 10 from the right edge and ends 5 above the bar,
// the browser reaches to 5 left of the list, and the panel is centred under the browser, 5 above
// the bar, with the browser ending 5 above it. The list's height is worked out again from the bar
// on each call, so cutting it for the answer box does not add up over resizes.
void QuestionWindow::Layout() {
    QStatusBar* bar = status_->bar();
    bar->setGeometry(0, height() - bar->height(), width(), bar->height());
    const int status_top = bar->y();
    list_->setGeometry(width() - list_->width() - 10, list_->y(), list_->width(),
                       status_top - 5 - list_->y());
    browser_->resize(std::max(0, list_->x() - browser_->x() - 5), browser_->height());
    panel_->move(browser_->x() + (browser_->width() - panel_->width()) / 2,
                 status_top - 5 - panel_->height());
    browser_->resize(browser_->width(), std::max(0, panel_->y() - browser_->y() - 5));
    // After submission the list gives up the answer box's height plus 5, and the box sits 5 below
    // the list.
    if (program_.session().submitted) {
        answer_box_->show();
        list_->resize(list_->width(), list_->height() - answer_box_->height() - 5);
        answer_box_->move(list_->x(), list_->y() + list_->height() + 5);
    }
}

void QuestionWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // On minimising, a notice shows for 3 seconds saying where the window comes back from: the
    // tray's icon if there is a notification area, otherwise the task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        const bool tray = platform::NotificationAreaAvailable();
        platform::ShowTimedMessage(tray ? kMinimisedCaption : kTaskBarMinimisedCaption,
                                   tray ? kMinimisedText : kTaskBarMinimisedText, 3000,
                                   store::box::kIconInformation);
    }
}

void QuestionWindow::closeEvent(QCloseEvent* event) {
    // A score typed but not yet left counts as given, and so does an answer.
    CommitPendingAnswers();
    // After the answers, the score, so a score typed into a box that still has the focus counts
    // before the window goes.
    CommitScore();
    QWidget::closeEvent(event);
    ShowExamWindow();
}

void QuestionWindow::ShowExamWindow() {
    // While the program is ending, the exam window is not shown again.
    if (ExamWindow* exam = program_.exam_window(); exam != nullptr && !program_.ending()) {
        exam->show();
    }
}

bool QuestionWindow::eventFilter(QObject* watched, QEvent* event) {
    // On losing the focus, the score box commits its score, and any other watched line edit (the
    // blanks) mirrors its text. The event is then passed on unchanged.
    if (event->type() == QEvent::FocusOut) {
        if (watched == score_box_) {
            CommitScore();
        } else if (auto* blank = qobject_cast<QLineEdit*>(watched)) {
            MirrorText(blank, blank->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace examdesk
