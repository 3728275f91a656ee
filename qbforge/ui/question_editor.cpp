#include "ui/question_editor.h"

#include <QApplication>
#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <algorithm>

#include "platform/gbk_qt.h"
#include "platform/installed_dialogs.h"
#include "platform/stored_html.h"
#include "platform/wait_pumping.h"
#include "store/question_html.h"

namespace qbforge {

using platform::ProcessPendingMessages;

QuestionEditor::QuestionEditor(EditorGroup& group, AuthoringSession& session)
    : QObject(&group), group_(group), session_(session), browser_(*group.browser) {
    connect(group_.toolbar, &EditorToolbar::ButtonClicked, this, &QuestionEditor::RunToolbarCommand);
    connect(group_.fonts, &QComboBox::activated, this, &QuestionEditor::ApplyFontName);
    connect(group_.size, &QComboBox::activated, this, &QuestionEditor::ApplyFontSize);
    connect(group_.front, &ColorPicker::ColorChanged, this, [this] {
        touched_ = true;
        browser_.ExecCommand("ForeColor", group_.front->ColorText());
    });
    connect(group_.back, &ColorPicker::ColorChanged, this, [this] {
        touched_ = true;
        browser_.ExecCommand("BackColor", group_.back->ColorText());
    });
    connect(&browser_, &platform::BrowserControl::UserInput, this, [this] { touched_ = true; });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    connect(&browser_, &platform::BrowserControl::LocalFileInserted, this,
            [this](const QString& path) { chosen_files_.Add(path.toStdString()); });
    // Whatever arrives as content runs nothing here: no script, no handler.
    browser_.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // The control has started an empty document of its own: what is typed
    // into it from now on is the teacher's and may be saved.
    connect(&browser_, &platform::BrowserControl::RenderingEnded, this, [this] {
        if (prepared_) browser_.MarkEditingDocument();
    });
}

void QuestionEditor::InitEditor() {
    browser_.Navigate("about:blank");
    browser_.MarkEditingDocument();
    prepared_ = true;
    content_unknown_ = false;
    ProcessPendingMessages();
    browser_.SelectAll();
    browser_.SendCommand(platform::BrowserControl::kDelete);
    ProcessPendingMessages();
    browser_.SendCommand(platform::BrowserControl::kEditMode);
    ProcessPendingMessages();
    MarkUnchanged();
}

bool QuestionEditor::ClearEditor() {
    const bool cleared = browser_.ClearDocument();
    ProcessPendingMessages();
    if (cleared) content_unknown_ = false;
    return cleared;
}

bool QuestionEditor::ShowContent(std::string content) {
    const std::vector<std::string> named_before = LocalFilesNamedBy(content);
    if (session_.browser_major_version < 9) store::ExtractImagesToTempFiles(content);
    store::ExtractAttachmentsToTempFiles(content);
    // The files just written for the stored pictures and attachments go back
    // into the question when it is saved again.
    for (const std::string& path : LocalFilesNamedBy(content)) {
        if (std::find(named_before.begin(), named_before.end(), path) == named_before.end()) {
            chosen_files_.Add(path);
        }
    }
    const bool shown = ClearEditor() && browser_.PasteHtml(platform::FromGbk(content));
    ProcessPendingMessages();
    content_unknown_ = !shown;
    MarkUnchanged();
    return shown;
}

void QuestionEditor::ReplaceSelection(const QString& html) {
    touched_ = true;
    browser_.PasteHtml(html);
    ProcessPendingMessages();
}

void QuestionEditor::InsertAsEditingStep(const QString& html) {
    touched_ = true;
    chosen_files_.AddNamedBy(platform::WithStoredTagCase(platform::HtmlToGbk(html)));
    browser_.InsertHtml(html);
    ProcessPendingMessages();
}

std::optional<std::string> QuestionEditor::ContentForSaving() {
    if (content_unknown_) {
        platform::GetDialogs().Message(kEditorLeftDocument, kEditorLeftDocumentCaption,
                                       store::box::kIconWarning);
        return std::nullopt;
    }
    bool answered = false;
    // Before InitEditor the view holds the empty page it was made with, which
    // nothing can have taken away: a save then meets the bank's guard.
    const std::optional<QString> html =
        prepared_ ? browser_.EditingBodyOuterHtml(&answered) : browser_.BodyOuterHtml(&answered);
    if (!answered) {
        ReportNoAnswer(kEditorNoAnswerSave);
        return std::nullopt;
    }
    if (!html) {
        platform::GetDialogs().Message(kEditorLeftDocument, kEditorLeftDocumentCaption,
                                       store::box::kIconWarning);
        return std::nullopt;
    }
    // Characters GBK cannot hold are kept as character references, so the
    // question shows as typed wherever it is shown again.
    return platform::WithStoredTagCase(platform::HtmlToGbk(*html));
}

void QuestionEditor::ReportNoAnswer(const char* text) {
    platform::GetDialogs().Message(text, kEditorNoAnswerCaption, store::box::kIconWarning);
}

// Nothing done to the content since it was shown or saved: nothing to ask
// the page. Something done: the page tells whether the content is still
// what it was; a page that does not answer at once (stopped, hung) cannot
// tell, and what was done there counts as a change.
bool QuestionEditor::ContentChanged() {
    if (content_unknown_ || !touched_) return false;
    if (!PageAnswers()) return true;
    bool answered = false;
    const QString now = browser_.StoredBodyHtml(&answered);
    return !answered || !reference_ || now != *reference_;
}

// A page that does not answer at once gives no reference: what is done
// there from now on counts as a change.
void QuestionEditor::MarkUnchanged() {
    touched_ = false;
    if (content_unknown_ || !PageAnswers()) {
        reference_.reset();
        return;
    }
    bool answered = false;
    const QString now = browser_.StoredBodyHtml(&answered);
    reference_ = answered ? std::optional<QString>(now) : std::nullopt;
}

// Asked before the whole content is, which may take the page as long as it
// needs: a page that cannot answer a trivial question within the script
// wait would not answer that one either.
bool QuestionEditor::PageAnswers() {
    bool answered = false;
    browser_.RunProgramScript("0", platform::BrowserControl::kScriptTimeoutMs, &answered);
    return answered;
}

void QuestionEditor::ApplyFontName() {
    touched_ = true;
    browser_.ExecCommand("FontName", group_.fonts->currentText());
}

void QuestionEditor::ApplyFontSize() {
    touched_ = true;
    browser_.ExecCommand("FontSize", group_.size->currentData());
}

void QuestionEditor::RunToolbarCommand(int index) {
    if (index < 0 || index >= kToolbarButtonCount) return;
    touched_ = true;
    const ToolbarButton& button = ToolbarButtons()[static_cast<size_t>(index)];
    switch (button.action) {
        case ToolbarAction::kForeColor:
            browser_.ExecCommand("ForeColor", group_.front->ColorText());
            break;
        case ToolbarAction::kBackColor:
            browser_.ExecCommand("BackColor", group_.back->ColorText());
            break;
        case ToolbarAction::kEditCommand:
        case ToolbarAction::kCreateLink:
            browser_.ExecCommand(QString::fromUtf8(button.command));
            break;
        case ToolbarAction::kBrowserCommand:
            browser_.SendCommand(button.command_id);
            break;
        case ToolbarAction::kCapture:
            capture_tool_.EditorCaptureCommand(
                [this](const QString& html) { InsertAsEditingStep(html); });
            break;
        case ToolbarAction::kAttachment:
            InsertAttachment();
            break;
        case ToolbarAction::kNothing:
        case ToolbarAction::kSeparator:
            break;
    }
}

void QuestionEditor::InsertAttachment() {
    store::Dialogs& dialogs = platform::GetDialogs();
    const auto path = dialogs.OpenFile({"打开本机文件，不要过大。", "*.*|*.*", "",
                                        session_.program_folder, ""});
    if (!path || path->empty()) return;
    const std::string shown_path = QFile::decodeName(QByteArray::fromStdString(*path)).toStdString();
    // A cancel means no attachment: a link without a name could be neither
    // seen nor selected, yet the whole file would be stored with the question.
    const std::optional<std::string> name =
        dialogs.Input("请输入附件的名称", "请输入附件的显示名称：", shown_path);
    if (!name) return;
    InsertAsEditingStep(AttachmentLinkHtml(*path, QString::fromStdString(*name)));
}

QString AttachmentLinkHtml(const std::string& path, const QString& display_name) {
    QString target = QFile::decodeName(
        QByteArray::fromStdString(store::AttachmentPathToUrlForm(path)));
    // A quote would end the address early; the link's reader decodes only
    // spaces, so such a file simply stays a local link.
    target.replace("\"", "%22");
    return "<A href=\"file:///" + target + "\">" + display_name.toHtmlEscaped() + "</A>";
}

void QuestionEditor::OnFocusChanged(QWidget* now) {
    if (now != nullptr && (now == &browser_ || browser_.isAncestorOf(now) ||
                           now == browser_.focusProxy())) {
        emit HintRequested(QString::fromUtf8(kEditorHint));
    }
}

}  // namespace qbforge
