#pragma once
// A message box that closes itself: the single-instance refusal and the short
// notices of both programs. Goes through the installed Dialogs.

#include <string>

#include "store/dialogs.h"

namespace platform {

// Shows `message` under `caption` (an empty one shows store::kDefaultCaption)
// with the store::box flags of `style`, and closes the box by itself after
// `timeout_ms`. Returns the button pressed, or store::answer::kTimedOut.
int ShowTimedMessage(const std::string& caption, const std::string& message, int timeout_ms,
                     int style = store::box::kOk);

}  // namespace platform
