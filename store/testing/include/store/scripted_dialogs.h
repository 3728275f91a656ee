#pragma once
// A Dialogs for tests: answers from a queue and records every box it was
// asked to show. An empty queue answers the box's first button (OK / Yes),
// gives up a box that offers to try again (Cancel) and cancels input and
// file dialogs, so a forgotten answer shows up in the record instead of
// hanging a test.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "store/dialogs.h"

namespace store {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { kMessage, kInput, kPassword, kOpenFile, kSaveFile };

    struct Shown {
        Kind kind;
        std::string caption;  // the caption actually shown (default filled in)
        std::string text;     // message, prompt or dialog title
        int style = 0;
        int timeout_ms = 0;
        std::string filter;
        std::string start_name;  // file dialogs: the name proposed
    };

    // Answers, consumed in order by the box of the matching kind.
    void QueueAnswer(int button) { buttons_.push_back(button); }
    void QueueInput(std::optional<std::string> text) { texts_.push_back(std::move(text)); }
    void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> MessageTexts() const;
    void Clear();

    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override;
    std::optional<std::string> Input(const std::string& prompt, const std::string& caption,
                                     const std::string& initial) override;
    std::optional<std::string> PasswordInput(const std::string& prompt,
                                             const std::string& caption) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

private:
    std::optional<std::string> NextText();
    std::optional<std::string> NextFile();

    std::deque<int> buttons_;
    std::deque<std::optional<std::string>> texts_;
    std::deque<std::optional<std::string>> files_;
    std::vector<Shown> shown_;
};

}  // namespace store
