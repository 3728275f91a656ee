/*
 * Builds the work window's four groups and its status bar in a fixed order, then wires each button
 * and list signal to a WorkWindow handler in Connect. The status bar holds two labels whose widths
 * ShareStatusBar recomputes whenever the bar is resized or a text is set, favouring the text set
 * last when the two do not both fit. EditorModified and MarkEditorSaved combine the editor group's
 * box edits with the question editor's content changes, and the destructor closes the session's
 * bank.
 */
#include "ui/work_window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>

#include <algorithm>

#include "core/bank_dialogs.h"
#include "platform/browser_control.h"
#include "store/random_source.h"
#include "ui/balloon_tips.h"
#include "ui/design_controls.h"
#include "ui/program_texts.h"

namespace qbforge {

WorkWindow::WorkWindow(AuthoringSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(U8("窗口_题库编辑"));
    setWindowTitle(U8(kWorkWindowTitle));
    setFixedSize(ClientSizeOfDesign(1000, 618));

    // CreateWorkWindow, in its order.
    store::CurrentRandomSource().SeedFromClock();
    search = new SearchGroup(this, {4, 0, 436, 108});
    lists = new ListGroup(this, {4, 110, 436, 242});
    exports = new ExportGroup(this, {4, 354, 436, 210});
    editor = new EditorGroup(this, {444, 0, 546, 564});
    // The question editor works on the editor group, so it has to be made after it.
    question_editor_ = new QuestionEditor(*editor, session_);
    menu_list = new ListMenu(this);
    // The browser engine's major version is read once here and kept in the session.
    session_.browser_major_version = platform::BrowserControl::EngineMajorVersion();
    setWindowTitle(windowTitle() + U8(kWorkWindowTitleSuffix));
    search->begin->setFocus();
    for (QWidget* button : {static_cast<QWidget*>(search->open_bank),
                            static_cast<QWidget*>(search->new_bank),
                            static_cast<QWidget*>(exports->start)}) {
        button->setToolTip(BalloonTipText(button->objectName()));
    }

    status_bar = Named(new QStatusBar(this), "状态条1", {0, height() - 22, width(), 22});
    status_bar->setSizeGripEnabled(false);
    for (QLabel*& part : status_parts_) {
        part = new QLabel(status_bar);
        // The bank's path and the user's texts show as they are spelt.
        part->setTextFormat(Qt::PlainText);
        status_bar->addWidget(part);
    }
    // Called directly with no event, to place the bar and share its width once both labels exist;
    // resizeEvent skips the base handler for a null event.
    resizeEvent(nullptr);
    Connect();
}

WorkWindow::~WorkWindow() { session_.bank.Close(); }

void WorkWindow::Connect() {
    connect(search->open_bank, &QPushButton::clicked, this, &WorkWindow::OpenQuestionBank);
    connect(search->new_bank, &QPushButton::clicked, this, &WorkWindow::CreateNewBank);
    connect(search->query, &QPushButton::clicked, this, &WorkWindow::QueryPage);
    connect(search->statistics, &QPushButton::clicked, this, &WorkWindow::CountQuestionsByType);

    connect(lists->first_page, &QPushButton::clicked, this, &WorkWindow::FirstPage);
    connect(lists->previous_page, &QPushButton::clicked, this, &WorkWindow::PreviousPage);
    connect(lists->next_page, &QPushButton::clicked, this, &WorkWindow::NextPage);
    connect(lists->last_page, &QPushButton::clicked, this, &WorkWindow::LastPage);
    connect(lists->list->header(), &QHeaderView::sectionClicked, this, &WorkWindow::SortByColumn);
    connect(lists->list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // A null current item, as when the list is emptied, loads nothing.
        if (now != nullptr) LoadQuestion();
    });
    connect(lists->list, &QWidget::customContextMenuRequested, this, &WorkWindow::ShowPopupMenu);
    connect(menu_list, &ListMenu::Chosen, this, &WorkWindow::ListMenuCommand);

    connect(editor, &EditorGroup::TypeChosen, this, [this](int code) { session_.current_type = code; });
    connect(editor, &EditorGroup::HintRequested, this, [this](const QString& t) { SetStatus(0, t); });
    connect(question_editor_, &QuestionEditor::HintRequested, this,
            [this](const QString& text) { SetStatus(0, text); });
    connect(editor->clear_page, &QPushButton::clicked, this, &WorkWindow::ClearPage);
    connect(editor->insert, &QPushButton::clicked, this, &WorkWindow::InsertQuestion);
    connect(editor->modify, &QPushButton::clicked, this, &WorkWindow::ModifyQuestion);
    connect(editor->remove, &QPushButton::clicked, this, &WorkWindow::DeleteQuestion);
    connect(editor->optimise, &QPushButton::clicked, this, &WorkWindow::OptimiseBank);
    connect(editor->smart_paste, &QPushButton::clicked, this, &WorkWindow::SmartPaste);

    connect(exports->to_bank, &QCheckBox::clicked, this, &WorkWindow::UpdateExportCaptions);
    connect(exports->random, &QRadioButton::clicked, this, &WorkWindow::RandomScopeClicked);
    connect(exports->start, &QPushButton::clicked, this, &WorkWindow::StartExport);
    connect(exports->statistics, &QPushButton::clicked, this, &WorkWindow::CountQuestionsWithMessage);
    connect(exports->encrypt, &QPushButton::clicked, this, &WorkWindow::OpenEncryptionWindow);
    connect(exports->about, &QPushButton::clicked, this, &WorkWindow::ShowAbout);
}

void WorkWindow::resizeEvent(QResizeEvent* event) {
    if (event != nullptr) QWidget::resizeEvent(event);
    // Returns until the status bar exists.
    if (status_bar == nullptr) return;
    status_bar->setGeometry(0, height() - 22, width(), 22);
    ShareStatusBar();
}

void WorkWindow::ShareStatusBar() {
    // Each part takes half of the bar while both texts fit in it. A longer
    // text (the statistics of a large bank, the editor's hint) takes what it
    // needs from the other part's room; when the two cannot both fit, the
    // text shown last is shown whole.
    const int bar = status_bar->width();
    const int half = bar / 2;
    // The spacing comes from the bar's layout and is taken as 0 when there is no layout or it
    // reports a negative value.
    const int spacing = status_bar->layout() != nullptr ? std::max(0, status_bar->layout()->spacing()) : 0;
    const auto need = [spacing](const QLabel* part) {
        return QFontMetrics(part->font()).horizontalAdvance(part->text()) + 2 * spacing + 8;
    };
    const int first_needs = std::min(need(status_parts_[0]), bar);
    const int second_needs = std::min(need(status_parts_[1]), bar);
    int second = 0;
    if (first_needs + second_needs <= bar) {
        // Both texts fit here, so second_needs is at most bar - first_needs and the clamp bounds
        // are in order. With a bar of 800, spacing 6 and texts 100 and 300 pixels wide, the needs
        // are 120 and 320 and each part gets 400; with a second text 600 wide (need 620), the
        // second part gets 620 and the first 180.
        second = std::clamp(half, second_needs, bar - first_needs);
    } else {
        // With needs of 320 and 620 in a bar of 800 the two cannot both fit: if the second text
        // was set last it gets 620 and the first 180, otherwise the first keeps 320 and the second
        // gets 480.
        second = last_set_status_label_ == 1 ? second_needs : bar - first_needs;
    }
    status_parts_[0]->setFixedWidth(bar - second);
    status_parts_[1]->setFixedWidth(second);
}

void WorkWindow::SetStatus(int part, const QString& text) {
    // Part indexes outside the two labels are ignored.
    if (part < 0 || part >= static_cast<int>(status_parts_.size())) return;
    status_parts_[part]->setText(text);
    last_set_status_label_ = part;
    // Sharing waits until the bar exists.
    if (status_bar != nullptr) ShareStatusBar();
}

QString WorkWindow::StatusText(int part) const {
    return part >= 0 && part < static_cast<int>(status_parts_.size()) ? status_parts_[part]->text()
                                                                      : QString();
}

void WorkWindow::ShowBankCaption(const std::string& path) {
    const QString caption = QString::fromStdString(CurrentBankCaption(path));
    SetStatus(0, caption);
    setWindowTitle(caption);
}

void WorkWindow::ShowPopupMenu(const QPoint& position) {
    // The menu request gives a position in the list's viewport, which is mapped to the screen for
    // popup.
    menu_list->popup(lists->list->viewport()->mapToGlobal(position));
}

bool WorkWindow::EditorModified() {
    // True when either the boxes were edited or the content changed; MarkEditorSaved clears both.
    return editor->BoxesEdited() || question_editor_->ContentChanged();
}

void WorkWindow::MarkEditorSaved() {
    editor->ResetEdited();
    question_editor_->MarkUnchanged();
}

}  // namespace qbforge
