#pragma once
// The boxes and file dialogs of a long operation that shows the busy
// pointer (an export, an import): while one of them waits for the user the
// normal pointer shows over it, and the busy pointer comes back when it
// closes.

#include "store/dialogs.h"

namespace qbforge {

class BoxesOverBusyWork : public store::Dialogs {
public:
    explicit BoxesOverBusyWork(store::Dialogs& boxes) : boxes_(boxes) {}

    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override;
    std::optional<std::string> Input(const std::string& prompt, const std::string& caption,
                                     const std::string& initial) override;
    std::optional<std::string> PasswordInput(const std::string& prompt,
                                             const std::string& caption) override;
    std::optional<std::string> OpenFile(const store::FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const store::FileDialogRequest& request) override;

private:
    store::Dialogs& boxes_;
};

}  // namespace qbforge
