#pragma once
// Every question the system asks and every message it shows goes through this
// interface, so that whole workflows (submit, export, encrypt) run headless in
// tests. The programs install the Qt implementation from platform/; tests
// install ScriptedDialogs. Texts are UTF-8 here (they are shown, not stored).

#include <optional>
#include <string>

namespace store {

// Message box style flags, combined by addition as the programs write them.
namespace box {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kIconError = 16;
inline constexpr int kIconQuestion = 32;
inline constexpr int kIconWarning = 48;
inline constexpr int kIconInformation = 64;
inline constexpr int kDefaultButton2 = 256;
}  // namespace box

// What a message box returns: the button pressed, or kTimedOut when a box
// with a time-out closed by itself.
namespace answer {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kRetry = 4;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
inline constexpr int kTimedOut = 32000;
}  // namespace answer

// The caption a box gets when the caller gives none.
inline constexpr const char* kDefaultCaption = "信息：";

struct FileDialogRequest {
    std::string title;
    std::string filter;             // "name|pattern|name|pattern"; patterns may hold ";"
    std::string default_extension;  // without the dot; added when the name has none
    std::string start_folder;
    std::string start_name;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // style: box:: flags; timeout_ms 0 waits for the user. An empty caption
    // shows kDefaultCaption. Returns an answer:: value.
    virtual int Message(const std::string& text, const std::string& caption = "",
                        int style = box::kOk, int timeout_ms = 0) = 0;

    // nullopt when the user cancels.
    virtual std::optional<std::string> Input(const std::string& prompt,
                                             const std::string& caption,
                                             const std::string& initial = "") = 0;
    // The typed text is masked while typed.
    virtual std::optional<std::string> PasswordInput(const std::string& prompt,
                                                     const std::string& caption) = 0;

    // Full path chosen, or nullopt when cancelled.
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
};

}  // namespace store
