#pragma once
// Makes every write beyond `bytes` fail (EFBIG) for the life of the object,
// even for root: the file-size limit of the process, with SIGXFSZ ignored.
// A write that needs more than the limit fails part-way, which is how the
// tests prove that a failed write loses nothing.

#include <signal.h>
#include <sys/resource.h>

namespace store::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        saved_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, saved_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t saved_handler_ = SIG_DFL;
};

}  // namespace store::testing
