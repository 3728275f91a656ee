/*
 * Ignores SIGXFSZ, so a write past the file size limit returns an error instead of ending the
 * process.
 */
#include "store/file_size_signal.h"

#include <signal.h>

namespace store {

void LetWritesPastFileSizeLimitFail() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace store
