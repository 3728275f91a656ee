#pragma once
// 窗口_题库编辑: the authoring program's work window (1000 x 618). Its four
// groups (search, list, question editor, export) and the status bar 状态条1
// of two halves. Handlers read the controls, call core and show the results;
// every box goes through the installed Dialogs.
//
// EditorModified is true while the question in the editor holds changes the
// user made since it was last loaded or saved: its content differs from what
// was shown then, or a box or radio of the editor was changed by hand.

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/authoring_session.h"
#include "core/question_as_loaded.h"
#include "core/question_draft.h"
#include "ui/editor_group.h"
#include "ui/export_group.h"
#include "ui/list_group.h"
#include "ui/list_menu.h"
#include "ui/question_editor.h"
#include "ui/search_group.h"

namespace qbforge {

class WorkWindow : public QWidget {
    Q_OBJECT
public:
    explicit WorkWindow(AuthoringSession& session, QWidget* parent = nullptr);
    // CloseBank: the bank is committed and closed with the window.
    ~WorkWindow() override;

    AuthoringSession& session() { return session_; }
    QuestionEditor& question_editor() { return *question_editor_; }
    QString StatusText(int part) const;
    bool EditorModified();

    // The bank: the search group's open and new buttons, the optimise button.
    void OpenQuestionBank();
    void CreateNewBank();
    void BankOpenGuard();
    void OptimiseBank();

    // List, search and paging.
    void QueryPage();
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    void SortByColumn(int column);
    void ListMenuCommand(ListMenuItem item);

    // Question editor.
    void LoadQuestion();
    void ClearPage();
    void InsertQuestion();
    void ModifyQuestion();
    void DeleteQuestion();
    void SmartPaste();

    // Export, statistics, encryption, about.
    void UpdateExportCaptions();
    void RandomScopeClicked();
    void StartExport();
    void CountQuestionsByType();
    void CountQuestionsWithMessage();
    void OpenEncryptionWindow();
    void ShowAbout();

    SearchGroup* search = nullptr;
    ListGroup* lists = nullptr;
    EditorGroup* editor = nullptr;
    ExportGroup* exports = nullptr;
    ListMenu* menu_list = nullptr;
    QStatusBar* status_bar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The program closes only after the user agreed to let an unsaved
    // question go.
    void closeEvent(QCloseEvent* event) override;

private:
    void Connect();
    void SetStatus(int part, const QString& text);
    void ShareStatusBar();
    void ShowBankCaption(const std::string& path);
    bool OpenBankDatabase(const std::string& path);
    // The steps of opening a bank chosen in the open dialog; false when the
    // dialog was cancelled or the bank did not open.
    bool ChooseAndOpenBank();
    // True when nothing unsaved would be lost or the user lets it go: the
    // editor's content for a bank that replaces the open one, everything the
    // editor and its boxes hold for the program's close.
    bool MayLeaveEditorContent();
    bool MayLeaveEditedQuestion();
    void ClearListRows();
    void RefreshFirstPage();
    // Inserts the question of `draft` and shows the outcome in the list and
    // the editor; the shared part of the insert button and smart paste.
    void InsertDraft(QuestionDraft& draft);
    QuestionDraft DraftToSave() const;
    void ShowCheckedDraft(const QuestionDraft& typed, const QuestionDraft& checked);
    void MarkEditorSaved();
    void ShowPopupMenu(const QPoint& position);

    AuthoringSession& session_;
    QuestionEditor* question_editor_ = nullptr;
    // The loaded question as stored and as its boxes showed it: 修改本题
    // writes back only what was changed. Empty when the editor holds no
    // question read from the bank.
    std::optional<QuestionAsLoaded> as_loaded_;
    std::array<QLabel*, 2> status_parts_{};
    int last_set_status_label_ = 0;  // the status label whose text was set last
};

}  // namespace qbforge
