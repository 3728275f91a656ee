// The work window's question editor: loading a question from the list,
// clearing the page, the save buttons and smart paste.
#include <QClipboard>
#include <QGuiApplication>

#include <tuple>

#include "core/list_deletions.h"
#include "core/question_loading.h"
#include "core/question_saving.h"
#include "core/question_types.h"
#include "core/smart_paste.h"
#include "core/unsaved_question.h"
#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/wait_pumping.h"
#include "ui/long_work.h"
#include "ui/work_window.h"

namespace qbforge {
namespace {

using platform::FromGbk;
using platform::ToGbk;

// Plain text from the clipboard with its lines ended by CR LF, as the
// question separator "\r\n\r\n\r\n" expects; this desktop ends them with LF.
QString ClipboardTextWithCrLf() {
    QString text = QGuiApplication::clipboard()->text();
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text;
}

}  // namespace

void WorkWindow::LoadQuestion() {
    QuestionList& list = *lists->list;
    const int row = list.CurrentRow();
    if (row < 0) return;
    store::Dialogs& dialogs = platform::GetDialogs();
    if (EditorModified()) {
        if (!AskToLeaveUnsavedQuestion(dialogs)) return;
        MarkEditorSaved();
    }
    editor->UncheckTypeRadios();
    const int code = TypeCodeOfName(list.CellGbk(row, QuestionList::kTypeColumn));
    if (code != 0) {
        session_.current_type = code;
        editor->CheckTypeRadio(code);
    }
    // Without a bank nothing can be read: only the type changes.
    if (!session_.bank.IsConnected()) return;
    as_loaded_.reset();
    // The bank row this list row stands for, not the first row of its number.
    const BankRowRef bank_row = list.RowRef(row);
    const std::optional<LoadedQuestion> read = qbforge::LoadQuestion(session_.bank, bank_row);
    if (!read && session_.bank.LastFault() != BankFault::kNone) {
        // The row may well be there but could not be read (another program
        // holds the bank, the file is damaged): nothing is loaded, and no
        // number stays behind for 修改本题 to write an empty question over it.
        ShowQuestionNotLoaded(dialogs, session_.bank.LastFault());
        ClearPage();
        editor->ResetEdited();
        return;
    }
    // A question no longer in the bank shows the list's title and empty values.
    const LoadedQuestion question = read.value_or(LoadedQuestion{});
    editor->ShowLoaded(question, FromGbk(list.CellGbk(row, QuestionList::kTitleColumn)), bank_row,
                       session_.current_type);
    if (!question_editor_->ShowContent(question.content)) {
        QuestionEditor::ReportNoAnswer(kEditorNoAnswerLoad);
        // Whatever the page shows from now on (nothing, part of the question,
        // the question arriving late) is not what was loaded: it is never
        // saved over the row.
        editor->number->clear();
        MarkEditorSaved();
        return;
    }
    MarkEditorSaved();
    if (read) as_loaded_ = QuestionAsLoaded{*read, editor->Draft(), session_.current_type, false};
}

void WorkWindow::ClearPage() {
    if (!question_editor_->ClearEditor()) QuestionEditor::ReportNoAnswer(kEditorNoAnswerClear);
    editor->ClearPageBoxes();
    as_loaded_.reset();
    // What was cleared was let go on purpose; the boxes the page keeps (type,
    // title, option count, score) still count when they were changed.
    question_editor_->MarkUnchanged();
}

// The boxes as a draft, with the characters of its plain-text boxes that
// the bank cannot keep. The key keeps every character, as answers do.
QuestionDraft WorkWindow::DraftToSave() const {
    QuestionDraft draft = editor->Draft();
    const std::pair<const char*, QString> boxes[] = {
        {"标题", editor->title->text()},
        {"试题分析", editor->analysis->toPlainText()},
    };
    for (const auto& [box, text] : boxes) {
        if (auto field = FindUnstorableCharacters(box, text.toStdString())) {
            draft.unstorable.push_back(std::move(*field));
        }
    }
    return draft;
}

void WorkWindow::InsertQuestion() {
    QuestionDraft draft = DraftToSave();
    InsertDraft(draft);
}

// Shows in the boxes what the checks changed (defaults, the trimmed key). A
// box whose text they kept stays as typed, so characters the bank cannot
// hold are still there when the teacher goes back to change them.
void WorkWindow::ShowCheckedDraft(const QuestionDraft& typed, const QuestionDraft& checked) {
    const std::tuple<QLineEdit*, const std::string&, const std::string&> boxes[] = {
        {editor->title, typed.title, checked.title},
        {editor->option_count, typed.option_count, checked.option_count},
        {editor->key, typed.key, checked.key},
        {editor->value, typed.value, checked.value},
    };
    for (const auto& [box, before, after] : boxes) {
        if (after == before) continue;
        box->setText(box == editor->key ? EditorGroup::KeyForBox(after) : FromGbk(after));
    }
}

void WorkWindow::InsertDraft(QuestionDraft& draft) {
    // However large the question, it is read whole or not saved at all.
    const std::optional<std::string> html = question_editor_->ContentForSaving();
    if (!html) return;
    const QuestionDraft typed = draft;
    const SaveResult result =
        qbforge::InsertQuestion(session_.bank, platform::GetDialogs(), draft, session_.current_type,
                                *html, question_editor_->chosen_files());
    ShowCheckedDraft(typed, draft);
    if (result.outcome == SaveOutcome::kNeedsBank) {
        OpenQuestionBank();
        return;
    }
    // A question that was not written gets no list row and stays modified.
    if (result.outcome != SaveOutcome::kSaved) return;
    lists->list->InsertRowAtTop({result.number, draft.title, session_.current_type, result.rowid},
                                /*ticked=*/false);
    MarkEditorSaved();
    ClearPage();
}

void WorkWindow::ModifyQuestion() {
    QuestionDraft draft = DraftToSave();
    const QuestionDraft typed = draft;
    const BankRowRef loaded = editor->LoadedRow();
    const std::optional<std::string> html = question_editor_->ContentForSaving();
    if (!html) return;
    if (as_loaded_) as_loaded_->content_edited = question_editor_->ContentChanged();
    const SaveResult result = AsLongWork(platform::GetDialogs(), [&](store::Dialogs& boxes) {
        return qbforge::ModifyQuestion(session_.bank, boxes, draft, session_.current_type, *html,
                                       question_editor_->chosen_files(), loaded,
                                       as_loaded_ ? &*as_loaded_ : nullptr);
    });
    ShowCheckedDraft(typed, draft);
    if (result.outcome != SaveOutcome::kSaved) return;
    MarkEditorSaved();
    lists->list->SetRowTexts(loaded, draft.title, session_.current_type);
}

void WorkWindow::DeleteQuestion() {
    const BankRowRef loaded = editor->LoadedRow();
    const bool deleted = AsLongWork(platform::GetDialogs(), [&](store::Dialogs& boxes) {
        return qbforge::DeleteQuestion(session_.bank, boxes, loaded);
    });
    if (!deleted) return;
    QuestionList& list = *lists->list;
    if (const auto row = RowOfDeletedQuestion(list.RowRefs(), list.CurrentRow(), loaded)) {
        list.RemoveRow(static_cast<int>(*row));
    }
    ClearPage();
    MarkEditorSaved();
}

void WorkWindow::SmartPaste() {
    store::Dialogs& dialogs = platform::GetDialogs();
    if (!AskSmartPaste(dialogs)) return;
    ClearListRows();
    const QString text = ClipboardTextWithCrLf();
    // Titles are plain GBK text; the piece put into the editor is its text as
    // HTML (a "<" stays a "<"), where characters GBK lacks stay as character
    // references. The two differ only inside pieces: they split alike.
    const std::vector<std::string> pieces = SplitSmartPaste(ToGbk(text));
    const std::vector<std::string> html_pieces = SplitSmartPaste(platform::HtmlToGbk(
        QString::fromStdString(SmartPasteHtml(text.toStdString()))));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        question_editor_->ClearEditor();
        QuestionDraft draft = editor->Draft();
        ApplySmartPasteDefaults(draft);
        draft.title = SmartPasteTitle(piece);
        editor->ShowDraft(draft);
        // Its line breaks show as spaces.
        question_editor_->ReplaceSelection(
            FromGbk(i < html_pieces.size() ? html_pieces[i] : SmartPasteHtml(piece)));
        platform::ProcessPendingMessages();
        platform::WaitPumping(100000);
        InsertDraft(draft);
    }
    ShowSmartPasteDone(dialogs);
}

}  // namespace qbforge
