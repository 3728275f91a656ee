#pragma once
// The real boxes behind store::Dialogs: QMessageBox, QInputDialog and
// QFileDialog. Texts arrive and leave as UTF-8; paths leave in the file
// system's encoding. Every box is application-modal and belongs to the
// program's active window (box_owner.h): centred on it and above it, but not
// its child, so a window that closes while a box is open cannot take the box
// with it.

#include "store/dialogs.h"

namespace platform {

class QtDialogs : public store::Dialogs {
public:
    // Box texts are shown as plain text, never as markup, whatever they hold.
    // Button styles 0-5 of store::box (OK, OK/Cancel, Abort/Retry/Ignore,
    // Yes/No/Cancel, Yes/No, Retry/Cancel) with default button 1, 2 or 3.
    int Message(const std::string& text, const std::string& caption, int style,
                int timeout_ms) override;
    std::optional<std::string> Input(const std::string& prompt, const std::string& caption,
                                     const std::string& initial) override;
    // The typed text is overwritten in the field before the box goes.
    std::optional<std::string> PasswordInput(const std::string& prompt,
                                             const std::string& caption) override;
    // The save dialog never asks about replacing an existing file: what
    // becomes of it is the caller's to decide.
    std::optional<std::string> OpenFile(const store::FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const store::FileDialogRequest& request) override;
};

}  // namespace platform
