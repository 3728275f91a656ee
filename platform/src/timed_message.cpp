/*
 * Shows a message through the installed dialogs, passing the caption and text in their text-first
 * order.
 */
#include "platform/timed_message.h"

#include "platform/installed_dialogs.h"

namespace platform {

int ShowTimedMessage(const std::string& caption, const std::string& message, int timeout_ms,
                     int style) {
    return GetDialogs().Message(message, caption, style, timeout_ms);
}

}  // namespace platform
