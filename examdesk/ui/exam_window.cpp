#include "ui/exam_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

#include "core/paper_builder.h"
#include "core/to_text.h"
#include "platform/browser_control.h"
#include "platform/busy_pointer.h"
#include "platform/gbk_qt.h"
#include "platform/program_page.h"
#include "platform/shell_open.h"
#include "platform/wait_pumping.h"
#include "platform/word_processor.h"
#include "store/process_temp_folder.h"
#include "store/random_source.h"
#include "store/record_commands.h"
#include "store/whole_file.h"
#include "ui/answer_sheet.h"
#include "ui/caption_group.h"
#include "ui/control_tag.h"
#include "ui/design_controls.h"
#include "ui/exam_program.h"
#include "ui/local_time.h"
#include "ui/outside_open.h"
#include "ui/sheet_canvas.h"
#include "ui/submission_flow.h"
#include "ui/window_frame.h"
#include "ui/window_timer.h"

namespace examdesk {
namespace {

constexpr const char* kWindowTitle = "examdesk 考试";
constexpr const char* kExpandedCaption = ">>>>>";
constexpr const char* kCollapsedCaption = "<<<<<";

constexpr const char* kPaperCannotShow =
    "显示试卷的网页出错，试卷无法显示。答题卡上的答案没有丢失，可以继续答题。";
constexpr const char* kPaperScriptsOff = "试卷中的脚本运行过久，试卷已不带脚本显示。";
constexpr const char* kPaperShowingAgain = "显示试卷的网页意外中止，正在重新显示。答题卡上的答案没有丢失。";

constexpr const char* kExamRules =
    "考生守则\n\n"
    "1. 单击下方的“开始!”生成试卷，考试随即开始计时；时间用完时自动交卷。\n\n"
    "2. 试卷显示在左侧，答题卡在右侧。单击选项作答，在空格中填写答案；"
    "按回车键跳到下一个答案。\n\n"
    "3. 单击“单题”可以一题一题地作答；主观题只能在单题窗口中作答。\n\n"
    "4. 全部答完后，单击答题卡最下方的“准备交卷”。交卷后不能再修改答案。\n\n"
    "5. 交卷后可以把做错的题导出成错题库，以后再练习。\n\n"
    "6. 单击“>>>>>”可以把窗口收缩到屏幕右边，只留下答题卡。";

QTimer* MakeTimer(QObject* parent, const char* name) {
    auto* timer = new WindowTimer(parent);
    timer->setObjectName(name);
    return timer;
}

}  // namespace

ExamWindow::ExamWindow(ExamProgram& program) : program_(program), title_(kWindowTitle) {
    setObjectName("窗口_考试");
    setWindowTitle(title_);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ClientSizeOfDesign(kDesignWidth, kDesignHeight));
    MakeControls();

    submission_ = std::make_unique<SubmissionFlow>(program_, *this);
    connect(sheet_.get(), &AnswerSheet::SheetButtonClicked, submission_.get(),
            &SubmissionFlow::SheetButtonClicked);
    connect(countdown_timer_, &QTimer::timeout, submission_.get(), &SubmissionFlow::CountdownTick);
    connect(clock_timer_, &QTimer::timeout, this, &ExamWindow::ClockTick);
    connect(paper_timer_, &QTimer::timeout, this, [this] {
        paper_timer_->stop();
        BuildPaper();
    });
    connect(subjective_button_, &QPushButton::clicked, submission_.get(),
            &SubmissionFlow::ComputeSubjectiveScore);
    connect(score_list_button_, &QPushButton::clicked, submission_.get(),
            &SubmissionFlow::OpenResultsLog);
    clock_timer_->start(1000);
    Layout();
    PrepareBrowser();
    // Once the window is up.
    QTimer::singleShot(0, this, &ExamWindow::ReadLibraryAhead);
}

ExamWindow::~ExamWindow() {
    // Nothing stays open behind the exam.
    store::CloseAllDatabases();
    if (!warm_up_page_.empty()) store::RemoveTempFile(warm_up_page_);
}

void ExamWindow::MakeControls() {
    browser_ = new platform::BrowserControl(this);
    browser_->setObjectName("互联网浏览器1");
    browser_->setGeometry(4, 0, 444, 496);
    // On the window from the start, so that its page process draws ahead of
    // the paper; covered until the paper is drawn.
    browser_->Cover();

    rules_ = new QLabel(QString::fromUtf8(kExamRules), this);
    rules_->setObjectName("标签_考生守则");
    rules_->setGeometry(480, 8, 264, 424);
    rules_->setWordWrap(true);
    rules_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    MakeSheetParts();
    MakeButtons();

    status_ = std::make_unique<StatusParts>(this, QRect(0, 498, 774, 20));

    // The three timers of the window have the viewport as their parent.
    countdown_timer_ = MakeTimer(viewport_, "时钟_倒计时");
    clock_timer_ = MakeTimer(viewport_, "时钟_现行时间");
    paper_timer_ = MakeTimer(viewport_, "时钟_试卷按钮初始化");
    page_timer_ = MakeTimer(viewport_, "时钟_网页载入");

    program_page_ = new platform::ProgramPage(browser_, this, page_timer_,
                                              {QString(), QString::fromUtf8(kPaperCannotShow)});
    connect(program_page_, &platform::ProgramPage::ScriptsTurnedOff, this,
            [this] { SetStatusText(0, QString::fromUtf8(kPaperScriptsOff)); });
    connect(program_page_, &platform::ProgramPage::ShowingAgain, this,
            [this] { SetStatusText(0, QString::fromUtf8(kPaperShowingAgain)); });
    // The view says it then; the status bar says no more that it is coming.
    connect(program_page_, &platform::ProgramPage::CannotShow, this, [this] {
        SetStatusText(0, {});
        OnPageCame();
    });
    connect(browser_, &platform::BrowserControl::Uncovered, this, &ExamWindow::OnPageCame);
}

void ExamWindow::MakeSheetParts() {
    viewport_ = new QWidget(this);
    viewport_->setObjectName("画板_backgroup");
    viewport_->setGeometry(449, 8, 295, 416);
    viewport_->hide();

    page_ = new SheetCanvas(viewport_);
    page_->setObjectName("画板_page");
    page_->setGeometry(8, 8, 263, 113);

    auto* group = new CaptionGroup(page_);
    group->setObjectName("分组框0");
    group->setGeometry(8, 8, 256, 40);
    group->SetCaption("第0题");
    group->SetCaptionColour(QColor(255, 0, 0));
    group->SetBackground(QColor(255, 255, 255));
    group->hide();

    auto* radio = new QRadioButton("A", group);
    radio->setObjectName("单选框0");
    radio->setGeometry(8, 17, 40, 16);
    auto* check = new QCheckBox("B", group);
    check->setObjectName("选择框0");
    check->setGeometry(47, 16, 40, 16);
    auto* blank = new QLineEdit(group);
    blank->setObjectName("编辑框0");
    blank->setGeometry(184, 13, 72, 20);
    auto* button = new QPushButton("做这一题", group);
    button->setObjectName("按钮0");
    button->setGeometry(98, 11, 72, 22);

    scroll_bar_ = new QScrollBar(Qt::Vertical, this);
    scroll_bar_->setObjectName("纵向滚动条1");
    scroll_bar_->setGeometry(751, 8, 16, 424);
    scroll_bar_->hide();

    AnswerSheet::Parts parts;
    parts.viewport = viewport_;
    parts.page = page_;
    parts.group_template = group;
    parts.radio_template = radio;
    parts.check_template = check;
    parts.blank_template = blank;
    parts.button_template = button;
    parts.scroll_bar = scroll_bar_;
    sheet_ = std::make_unique<AnswerSheet>(program_, parts);
}

void ExamWindow::MakeButtons() {
    button_box_ = new QGroupBox(this);
    button_box_->setObjectName("分组框_试卷");
    button_box_->setGeometry(456, 432, 304, 64);

    collapse_button_ = MakeDesignButton(button_box_, "按钮_收缩", kExpandedCaption, {8, 11, 48, 20});
    paper_button_ = MakeDesignButton(button_box_, "按钮_生成试卷", "开始!", {60, 8, 58, 24});
    save_button_ = MakeDesignButton(button_box_, "按钮_试卷另存为", "另存", {120, 8, 44, 24});
    web_button_ = MakeDesignButton(button_box_, "按钮_显示网页", "网页", {166, 8, 44, 24});
    score_list_button_ = MakeDesignButton(button_box_, "按钮_scoreList", "成绩", {212, 8, 42, 24});
    single_button_ = MakeDesignButton(button_box_, "按钮_单题呈现", "单题", {256, 8, 40, 24});
    subjective_button_ =
        MakeDesignButton(button_box_, "按钮_计算主观题", "计算主观题得分", {60, 36, 236, 22});

    save_button_->setEnabled(false);
    web_button_->setEnabled(false);
    single_button_->setEnabled(false);
    subjective_button_->hide();

    connect(collapse_button_, &QPushButton::clicked, this, &ExamWindow::ToggleCollapse);
    connect(paper_button_, &QPushButton::clicked, this, &ExamWindow::StartPaper);
    connect(save_button_, &QPushButton::clicked, this, &ExamWindow::CopyPageForWordProcessor);
    connect(web_button_, &QPushButton::clicked, this, &ExamWindow::ShowPageOutside);
    connect(single_button_, &QPushButton::clicked, this, [this] { program_.OpenQuestionWindow(); });
}

void ExamWindow::SetSubjectiveButtonVisible(bool visible) { subjective_button_->setVisible(visible); }

void ExamWindow::SetSingleQuestionButtonEnabled(bool enabled) { single_button_->setEnabled(enabled); }

void ExamWindow::SetStatusText(int part, const QString& text) { status_->SetText(part, text); }

QString ExamWindow::StatusText(int part) const { return status_->Text(part); }

void ExamWindow::ClockTick() {
    SetStatusText(2, platform::FromGbk(DateTimeText(LocalTimeNow())));
}

void ExamWindow::StartPaper() {
    if (program_.session().connected) {
        program_.StartNetworkPaper();
        return;
    }
    BuildPaper();
}

PageProgress ExamWindow::TitleProgress() {
    return [this](const std::string& suffix) {
        setWindowTitle(title_ + QString::fromStdString(suffix));
    };
}

// The browser's page process starts, and finds and lays out the fonts of
// the pages, on a page of the paper's frame while the student reads the
// rules: the paper then takes that page's place at once when 开始! is
// pressed.
void ExamWindow::PrepareBrowser() {
    const PageFile warm_up = WritePaperWarmUpPage();
    if (!warm_up.written) return;
    warm_up_page_ = warm_up.path;
    program_page_->LoadAhead(QString::fromStdString(warm_up_page_));
}

// What the paper is chosen from is read while the student reads the rules,
// so that 开始! does not wait for it; the paper itself is chosen at 开始!,
// from the library as it is then (read again when it changed meanwhile).
// A library from the server comes only at 开始!.
void ExamWindow::ReadLibraryAhead() {
    const ExamSession& session = program_.session();
    if (session.connected || session.sheet_built || session.library_path.empty()) return;
    program_.library().ReadCandidatesAhead(session.library_path, session.library_password_in_use);
}

void ExamWindow::BuildPaper() {
    ExamSession& session = program_.session();
    setWindowTitle("请稍候...");
    // From the click until the paper shows with its sheet; a box about the
    // library or the page shows with the normal pointer.
    std::optional<platform::BusyPointer> busy(std::in_place);
    const PaperBuild build = examdesk::BuildPaper(session, program_.library(), program_.built_in_password(),
                                                  store::CurrentRandomSource(),
                                                  program_.browser_major_version(), TitleProgress());
    setWindowTitle(title_);
    if (build.load.status != PaperLoadStatus::kLoaded) {
        busy.reset();
        program_.dialogs().Message(PaperLoadMessage(build.load, session.library_path),
                                   kLibraryErrorCaption, store::box::kIconError);
        // Nothing of the exam has begun: the student may choose another
        // library, as when a library cannot be opened at the start.
        program_.ReturnToStartWindow();
        return;
    }
    // Both pages of the paper show every question's attachments.
    browser_->OfferForSaving(session.PaperAttachments());
    // The browser stays covered until it has drawn the paper, so that the
    // window never shows an empty browser (black or white) before it; the
    // busy pointer stays as long, while the sheet, the buttons and the
    // countdown are live.
    if (!ShowPage(build.page, [&busy] { busy.reset(); }, [this] { sheet_->Build(); })) return;
    if (browser_->covered() && !program_page_->cannot_show()) {
        paper_busy_ = std::make_unique<platform::BusyPointer>();
    }
    web_button_->setEnabled(true);
    save_button_->setEnabled(true);
    viewport_->show();
    scroll_bar_->show();
    countdown_timer_->start(1000);
    paper_button_->setEnabled(false);
    rules_->hide();
    single_button_->setEnabled(true);
    sheet_->FocusRest();
    // On the screen before the pointer is back: painted, and taken by the
    // window system. While the paper is on its way the pointer stays busy,
    // and the window paints as it goes: the engine's requests for the
    // paper's pictures pass through this thread.
    if (paper_busy_ == nullptr) {
        repaint();
        QGuiApplication::sync();
    }
}

bool ExamWindow::ShowPage(const PageFile& page, const std::function<void()>& before_box,
                          const std::function<void()>& meanwhile) {
    if (page.written && store::FileExists(page.path)) {
        // The first page takes the place of the page loaded ahead of it.
        SetStatusText(0, {});
        program_page_->Show(QString::fromStdString(page.path), page.document);
        if (meanwhile) meanwhile();
        if (!shown_page_.empty() && shown_page_ != page.path) store::RemoveTempFile(shown_page_);
        shown_page_ = page.path;
        return true;
    }
    // The folder the page should have gone to is already open when the
    // box asks the student to look for it.
    platform::ShellOpen(QString::fromStdString(page.folder));
    if (before_box) before_box();
    program_.dialogs().Message(page.message, "临时文件夹故障！", store::box::kIconError);
    return false;
}

// The paper is on the screen, or the view says that it cannot be shown.
void ExamWindow::OnPageCame() {
    paper_busy_.reset();
    if (!warm_up_page_.empty()) store::RemoveTempFile(std::exchange(warm_up_page_, std::string()));
}

bool ExamWindow::collapsed() const { return collapse_button_->text() != kExpandedCaption; }

void ExamWindow::ToggleCollapse() {
    const QRect screen_area = screen()->geometry();
    const int screen_right = screen_area.x() + screen_area.width();
    if (!collapsed()) {
        collapse_button_->setText(kCollapsedCaption);
        browser_->hide();
        saved_window_width_ = DesignWidth(*this);
        move(screen_right - kCollapsedWidth, y());
        resize(kCollapsedWidth - kFrameWidth, height());
    } else {
        collapse_button_->setText(kExpandedCaption);
        browser_->show();
        move(screen_right - saved_window_width_, y());
        resize(saved_window_width_ - kFrameWidth, height());
    }
    Layout();
}

void ExamWindow::KeepCollapsedAtScreenEdge() {
    const QRect screen_area = screen()->geometry();
    const int left = screen_area.x() + screen_area.width() - kCollapsedWidth;
    if (x() != left) move(left, y());
    if (DesignWidth(*this) != kCollapsedWidth) resize(kCollapsedWidth - kFrameWidth, height());
}

void ExamWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void ExamWindow::closeEvent(QCloseEvent* event) {
    const ExamSession& session = program_.session();
    if (session.sheet_built && !session.submitted && !program_.ending()) {
        const int answer = program_.dialogs().Message(
            "试卷还没有交，确定要离开考试吗？\n离开后这次考试不交卷，也不记成绩。", "离开考试？",
            store::box::kIconQuestion + store::box::kYesNo + store::box::kDefaultButton2);
        if (answer != store::answer::kYes) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

void ExamWindow::Layout() {
    if (laying_out_) return;
    laying_out_ = true;
    if (collapsed()) KeepCollapsedAtScreenEdge();
    const int w = DesignWidth(*this);
    const int h = DesignHeight(*this);

    status_->bar()->setGeometry(0, height() - 20, width(), 20);
    status_->SetWidths(w - 330, 150, 180);

    scroll_bar_->setGeometry(w - 30, scroll_bar_->y(), scroll_bar_->width(), h - 126);
    viewport_->setGeometry(w - 330, viewport_->y(), viewport_->width(), h - 126);
    button_box_->move(w - 324, h - 118);
    sheet_->FitToViewport();
    if (!collapsed()) {
        browser_->resize(std::max(0, w - 336), std::max(0, h - 54));
    }
    laying_out_ = false;
}

// The whole page is copied without selecting it: with the focus in a field
// of the page, selecting all would select the field's text only, and a page
// that keeps the focus there would keep it so.
void ExamWindow::CopyPageForWordProcessor() {
    if (!browser_->CopyDocument()) {
        program_.dialogs().Message("试卷页面没有响应，试卷内容没有复制到剪贴板上。", "没有复制！",
                                   store::box::kIconWarning);
        return;
    }
    program_.dialogs().Message(
        "试卷文件已经复制到剪贴板上，请在word中粘贴它。如果你的电脑有word，电脑将自动启用word，"
        "如果没有，请手工启动其它程序，再粘贴。",
        "试卷内容已经复制！", store::box::kIconInformation);
    platform::StartWordProcessor();
}

void ExamWindow::ShowPageOutside() { OpenOutsideOrTell(program_.dialogs(), browser_->Address()); }

}  // namespace examdesk
