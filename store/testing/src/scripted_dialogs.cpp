/*
 * Implements the queued dialogs: each call first appends what was shown to shown_, then takes the
 * next answer of its kind, so boxes are recorded even when no answer was queued. Input and
 * password dialogs share one text queue, and open and save dialogs share the file queue.
 */
#include "store/scripted_dialogs.h"

namespace store {

std::vector<std::string> ScriptedDialogs::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_) {
        if (s.kind == Kind::kMessage) texts.push_back(s.text);
    }
    return texts;
}

// Drops queued answers as well as the record.
void ScriptedDialogs::Clear() {
    buttons_.clear();
    texts_.clear();
    files_.clear();
    shown_.clear();
}

int ScriptedDialogs::Message(const std::string& text, const std::string& caption, int style,
                             int timeout_ms) {
    // An empty caption is recorded as kDefaultCaption.
    shown_.push_back({Kind::kMessage, caption.empty() ? kDefaultCaption : caption, text, style,
                      timeout_ms, {}, {}});
    if (!buttons_.empty()) {
        const int button = buttons_.front();
        buttons_.pop_front();
        return button;
    }
    // Only the low four bits pick the button set, so other style flags do not change the default:
    // kYesNo with more flags still answers kYes.
    switch (style & 0xF) {
        case box::kYesNo: return answer::kYes;
        case box::kRetryCancel: return answer::kCancel;
        default: return answer::kOk;
    }
}

std::optional<std::string> ScriptedDialogs::NextText() {
    // A queued nullopt cancels just as an empty queue does.
    if (texts_.empty()) return std::nullopt;
    auto text = std::move(texts_.front());
    texts_.pop_front();
    return text;
}

std::optional<std::string> ScriptedDialogs::NextFile() {
    if (files_.empty()) return std::nullopt;
    auto path = std::move(files_.front());
    files_.pop_front();
    return path;
}

std::optional<std::string> ScriptedDialogs::Input(const std::string& prompt,
                                                  const std::string& caption,
                                                  const std::string& /*initial*/) {
    shown_.push_back({Kind::kInput, caption.empty() ? kDefaultCaption : caption, prompt, 0, 0, {}, {}});
    return NextText();
}

std::optional<std::string> ScriptedDialogs::PasswordInput(const std::string& prompt,
                                                          const std::string& caption) {
    shown_.push_back(
        {Kind::kPassword, caption.empty() ? kDefaultCaption : caption, prompt, 0, 0, {}, {}});
    return NextText();
}

std::optional<std::string> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
    // File dialogs record their title as text and no caption.
    shown_.push_back({Kind::kOpenFile, {}, request.title, 0, 0, request.filter, request.start_name});
    return NextFile();
}

std::optional<std::string> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
    shown_.push_back({Kind::kSaveFile, {}, request.title, 0, 0, request.filter, request.start_name});
    return NextFile();
}

}  // namespace store
