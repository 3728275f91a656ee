/*
 * Reports a fatal error on stderr and in an error box, then ends the process with failure status
 * without running exit handlers or destructors.
 */
#include "platform/fatal_error_box.h"

#include <cstdio>
#include <cstdlib>

#include "platform/installed_dialogs.h"

namespace platform {

void ShowFatalErrorAndExit(const std::string& message) {
    std::fprintf(stderr, "%s %s\n", kFatalErrorCaption, message.c_str());
    std::fflush(stderr);
    GetDialogs().Message(message, kFatalErrorCaption, store::box::kIconError, 0);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace platform
