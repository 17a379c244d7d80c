/*
 * Lowers the process's file size limit and puts the saved limit and signal handler back at the
 * end.
 */
#include "support/FileSizeLimit.h"

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    // By default this signal ends the process; when it is ignored, the write fails with EFBIG
    // instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    // The hard limit stays, since an unprivileged process could not raise it again.
    small.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace testsupport
