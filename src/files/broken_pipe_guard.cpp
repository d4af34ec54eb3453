#include "files/broken_pipe_guard.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>
#endif

namespace viapath {

#ifdef _WIN32

BrokenPipeGuard::BrokenPipeGuard() noexcept = default;
BrokenPipeGuard::~BrokenPipeGuard() = default;

#else

namespace {
sigset_t onlySigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}
}  // namespace

BrokenPipeGuard::BrokenPipeGuard() noexcept {
    const sigset_t set = onlySigpipe();
    sigset_t pending;
    if (sigpending(&pending) == 0) pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old;
    if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0) return;
    blockedBefore_ = sigismember(&old, SIGPIPE) == 1;
    blocked_ = true;
}

BrokenPipeGuard::~BrokenPipeGuard() {
    if (!blocked_) return;
    const sigset_t set = onlySigpipe();
    const int savedErrno = errno;
    if (!pendingBefore_) {
        // Consume the SIGPIPE our writes raised while it is still blocked; no
        // wait: it is either pending now or was never raised.
        const timespec now{0, 0};
        for (;;) {
            const int got = sigtimedwait(&set, nullptr, &now);
            if (got != SIGPIPE && !(got < 0 && errno == EINTR)) break;
        }
    }
    if (!blockedBefore_) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    errno = savedErrno;
}

#endif

}  // namespace viapath
