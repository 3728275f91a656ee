/*
 * Wraps another Dialogs so that each box or file dialog shows the arrow pointer while it waits.
 * Every method creates a NormalPointer, forwards its arguments unchanged to boxes_, and returns
 * that result. The override is pushed by the constructor and popped by the destructor, so it comes
 * off when the call returns or throws.
 */
#include "ui/boxes_over_busy_work.h"

#include <QApplication>
#include <QCursor>

namespace qbforge {
namespace {

// The normal pointer on top of the busy one while it lives.
class NormalPointer {
public:
    // Qt keeps override cursors on a stack, so restoring pops only this arrow and the busy pointer
    // beneath returns. Copying is deleted so no cursor is popped twice.
    NormalPointer() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalPointer() { QApplication::restoreOverrideCursor(); }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;
};

}  // namespace

int BoxesOverBusyWork::Message(const std::string& text, const std::string& caption, int style,
                               int timeout_ms) {
    NormalPointer pointer;
    return boxes_.Message(text, caption, style, timeout_ms);
}

std::optional<std::string> BoxesOverBusyWork::Input(const std::string& prompt,
                                                    const std::string& caption,
                                                    const std::string& initial) {
    NormalPointer pointer;
    return boxes_.Input(prompt, caption, initial);
}

std::optional<std::string> BoxesOverBusyWork::PasswordInput(const std::string& prompt,
                                                            const std::string& caption) {
    NormalPointer pointer;
    return boxes_.PasswordInput(prompt, caption);
}

std::optional<std::string> BoxesOverBusyWork::OpenFile(const store::FileDialogRequest& request) {
    NormalPointer pointer;
    return boxes_.OpenFile(request);
}

std::optional<std::string> BoxesOverBusyWork::SaveFile(const store::FileDialogRequest& request) {
    NormalPointer pointer;
    return boxes_.SaveFile(request);
}

}  // namespace qbforge
