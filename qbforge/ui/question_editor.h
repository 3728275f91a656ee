#pragma once
// The question editor's content side: 互联网浏览器1 in edit mode, what the
// formatting controls and the tool bar do to its selection, how a stored
// question's content is shown and how the content is read back for saving.
// Also tells whether the content was changed since it was last shown or
// saved, which is part of EditorModified.
//
// Nothing of the content runs in the editor: the page's own scripts are
// off (the editor's calls run in the control's own script world, which
// stays on), and the view never leaves the document being edited. It keeps
// the local files the teacher put into the content here (ChosenFiles).

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "core/authoring_session.h"
#include "core/chosen_files.h"
#include "ui/editor_group.h"
#include "ui/screen_capture_tool.h"

namespace qbforge {

inline constexpr const char* kEditorHint =
    "你可以从wps/word/QQ中复制内容图片等，也可以从网页编辑软件（dreamweave）中复制内容。";

// Shown when the page did not answer within the content wait.
inline constexpr const char* kEditorNoAnswerCaption = "编辑器没有回应";
inline constexpr const char* kEditorNoAnswerSave = "编辑器没有回应，题目没有保存。";
inline constexpr const char* kEditorNoAnswerLoad = "编辑器没有回应，题目没有载入。";
inline constexpr const char* kEditorNoAnswerClear = "编辑器没有回应，页面没有清空。";
// Shown when the view no longer holds the document being edited.
inline constexpr const char* kEditorLeftDocument =
    "编辑器中已不是正在编辑的题目内容，题目没有保存。请重新载入题目。";
inline constexpr const char* kEditorLeftDocumentCaption = "题目没有保存";

class QuestionEditor : public QObject {
    Q_OBJECT
public:
    QuestionEditor(EditorGroup& group, AuthoringSession& session);

    // InitEditor: an empty page in edit mode.
    void InitEditor();
    // ClearEditor: an empty editor without any formatting of what it held
    // and with nothing to undo. false when the page did not answer.
    bool ClearEditor();
    // A stored question's content (GBK): its attachments (and, for an old
    // browser, its pictures) written to temporary files, then put into the
    // emptied editor. The content then counts as unchanged. false when the
    // page did not answer: what it shows later (nothing, part of the content,
    // the content arriving late) is then no question the editor knows, and
    // ContentForSaving gives nothing until the editor is prepared or cleared
    // again, or shows a question.
    bool ShowContent(std::string content);
    // Replaces the selection with `html` and lets the page settle.
    void ReplaceSelection(const QString& html);
    // Replaces the selection with `html` as an editing step (undo and redo
    // follow it) and lets the page settle.
    void InsertAsEditingStep(const QString& html);
    // The body's outerHTML as GBK (characters GBK lacks as numeric character
    // references), pictures and links in the stored tag form; nothing when
    // the page did not answer, however large the content, or when the view
    // does not show the document being edited, or a question it was to show
    // did not arrive in time (a box then says so).
    std::optional<std::string> ContentForSaving();
    // "编辑器没有回应…" with `text`, one of kEditorNoAnswer*.
    static void ReportNoAnswer(const char* text);

    // True when something was done to the content (typed, pasted, dropped,
    // formatted, inserted) since it was last shown, cleared or saved, and it
    // differs from what it was then, or the page cannot tell at once;
    // MarkUnchanged takes the present content as the new reference. Nothing
    // done: false at once, whatever state the page is in. A content that
    // cannot be saved (after a question that did not arrive in time) holds
    // nothing to lose.
    bool ContentChanged();
    void MarkUnchanged();

    // ToolbarCommand(button index).
    void RunToolbarCommand(int index);
    // The attachment button: a local file as a link with a display name.
    // Cancelling either box inserts nothing.
    void InsertAttachment();

    ScreenCaptureTool& capture_tool() { return capture_tool_; }
    ChosenFiles& chosen_files() { return chosen_files_; }

signals:
    void HintRequested(const QString& text);

private:
    void OnFocusChanged(QWidget* now);
    bool PageAnswers();
    void ApplyFontName();
    void ApplyFontSize();

    EditorGroup& group_;
    AuthoringSession& session_;
    platform::BrowserControl& browser_;
    ScreenCaptureTool capture_tool_;
    ChosenFiles chosen_files_;
    bool prepared_ = false;
    // A question to show did not arrive within the wait.
    bool content_unknown_ = false;
    // An editor that has shown nothing yet holds no question of the user's.
    std::optional<QString> reference_ = QString();
    // Something was done to the content since the reference was taken.
    bool touched_ = false;
};

// The HTML of a link to a local attachment: the path in the link's URL form
// after "file:///", the display name as text.
QString AttachmentLinkHtml(const std::string& path, const QString& display_name);

}  // namespace qbforge
