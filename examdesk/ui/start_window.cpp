/*
 * Builds the window for choosing an exam library: a one-column list, a hint label and the start
 * button. OnCreated must run after construction; it ends the program when another copy already
 * runs, stores the built-in password and sets up the drop target. The first show queues
 * ListLibraries, which fills the list from the program folder and server.ini and may start the
 * only row at once. Every start, whether by the button, a double click or that automatic start,
 * goes through StartSelectedEntry. It sends the server row to the program's server start and any
 * other row to the local library start, and both open the exam window on success.
 */
#include "ui/start_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>

#include "core/exam_start.h"
#include "core/library_open.h"
#include "core/library_discovery.h"
#include "core/server_session.h"
#include "platform/drop_target.h"
#include "platform/second_instance.h"
#include "platform/shell_open.h"
#include "store/built_in_password.h"
#include "ui/exam_program.h"
#include "ui/window_frame.h"

namespace examdesk {
namespace {

// Each row keeps its LibraryEntry data under this role; StartSelectedEntry compares it with
// kServerEntryData to tell the server row from library paths.
constexpr int kRowDataRole = Qt::UserRole;

}  // namespace

StartWindow::StartWindow(ExamProgram& program) : program_(program) {
    setObjectName("窗口_选择考试库");
    setWindowTitle("请选择考试库文件(可拖动考试库文件进本窗口)");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ClientSizeOfDesign(kDesignWidth, kDesignHeight));

    list_ = new QTreeWidget(this);
    list_->setObjectName("列表框_考试库");
    list_->setGeometry(8, 8, 437, 120);
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter sits on the viewport because the list's mouse events arrive there; clicks below
    // the last row reach it too.
    list_->viewport()->installEventFilter(this);

    hint_ = new QLabel("请选择……", this);
    hint_->setObjectName("标签1");
    hint_->setGeometry(8, 136, 340, 20);

    start_button_ = new QPushButton("开考", this);
    start_button_->setObjectName("按钮_开考");
    start_button_->setGeometry(357, 133, 88, 26);
    connect(start_button_, &QPushButton::clicked, this, [this] { StartSelectedEntry(); });
}

StartWindow::~StartWindow() = default;

bool StartWindow::OnCreated() {
    if (platform::RefuseSecondInstance(program_.single_instance_name())) {
        program_.EndProgram(0);
        return false;
    }
    program_.set_built_in_password(store::BuiltInPassword());
    drop_target_ = new platform::DropTarget(
        this, [this](const QString& paths) { AddDroppedLibraries(paths.toStdString()); });
    drop_target_->setObjectName("拖放对象1");
    // The single column fills the list less 5 pixels: with the list 437 wide, the column is 432.
    list_->setColumnWidth(0, list_->width() - 5);
    return true;
}

void StartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows do not queue another listing, so the rows already there stay as they are.
    if (listed_) return;
    listed_ = true;
    // After the window is up, as the first activation would.
    QTimer::singleShot(0, this, [this] { ListLibraries(); });
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        StartSelectedEntry();
        // Returning true keeps the tree from handling the double click itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StartWindow::AppendRow(const std::string& text, int data) {
    auto* row = new QTreeWidgetItem(list_, {QString::fromStdString(text)});
    row->setData(0, kRowDataRole, data);
}

void StartWindow::ListLibraries() {
    listed_ = true;
    // Clearing first means a second call replaces the rows instead of adding them again.
    list_->clear();
    const std::string& folder = program_.program_folder();
    const std::vector<LibraryEntry> entries = DiscoverLibraries(folder);
    server_address_ = ReadServerAddress(folder);
    for (const LibraryEntry& entry : entries) {
        AppendRow(entry.text, entry.data);
    }
    const int rows = list_->topLevelItemCount();
    // A folder with exactly one library starts it without asking. Once ChooseAgain has set
    // choosing_again_, that single row stays listed and the student starts it.
    if (rows == 1 && !choosing_again_) {
        list_->setCurrentItem(list_->topLevelItem(0));
        StartSelectedEntry();
    } else if (rows == 0) {
        program_.dialogs().Message(
            "当前文件夹下没有考试库，也没有网络考试服务器运行！请复制考试库（有时候包括.edb及.edt）"
            "到当前程序文件夹下。",
            "未发现考试库！", store::box::kIconError);
        // With nothing to choose from, the program ends after the message.
        program_.EndProgram(0);
    }
}

void StartWindow::AddDroppedLibraries(const std::string& dropped_text) {
    for (const LibraryEntry& entry : DroppedLibraries(dropped_text)) {
        AppendRow(entry.text, entry.data);
    }
}

void StartWindow::StartSelectedEntry() {
    // The flag is cleared on every attempt, even one refused below for having no selection.
    program_.session().library_received = false;
    QTreeWidgetItem* row = list_->currentItem();
    // A current item can exist without being selected, so both conditions are checked.
    if (row == nullptr || !row->isSelected()) {
        program_.dialogs().Message("请选择项目再‘开考’或直接双击某项目！", "你没有选择项目！",
                                   store::box::kIconError);
        return;
    }
    const std::string text = row->text(0).toStdString();
    if (row->data(0, kRowDataRole).toInt() == kServerEntryData) {
        StartServerEntry(text);
        return;
    }
    StartLocalLibrary(text);
}

void StartWindow::StartServerEntry(const std::string& entry_text) {
    if (!program_.StartServerEntry(entry_text, server_address_)) {
        // The student may choose again.
        start_button_->setEnabled(true);
        return;
    }
    // On success the button is disabled and shows the waiting caption while the exam window opens.
    start_button_->setEnabled(false);
    start_button_->setText(kStartButtonWaitingCaption);
    program_.OpenExamWindow();
}

void StartWindow::StartLocalLibrary(const std::string& library_path) {
    const LocalStart start = examdesk::StartLocalLibrary(
        program_.session(), library_path, program_.library(), program_.built_in_password());
    if (start.outcome == LibraryStart::kCannotOpen || start.outcome == LibraryStart::kFoundShort) {
        // Nothing the settings file could mend: the student may choose
        // another library.
        const char* what = start.outcome == LibraryStart::kFoundShort ? kDamagedText : kCannotOpenText;
        program_.dialogs().Message(LibraryErrorMessage(library_path, what, start.error_code),
                                   kLibraryErrorCaption, store::box::kIconError);
        return;
    }
    if (start.outcome == LibraryStart::kWrongPassword) {
        program_.dialogs().Message(kBadSettingsMessage, kBadSettingsCaption, store::box::kIconError);
        // The teacher mends the settings file in its editor.
        platform::ShellOpen(QString::fromStdString(start.settings_path));
        // A wrong password ends the program after opening the settings file, instead of returning
        // to the list.
        program_.EndProgram(0);
        return;
    }
    program_.OpenExamWindow();
}

}  // namespace examdesk
