// Keeps a write into a pipe whose reader has gone from killing the host.
//
// Such a write raises SIGPIPE in the writing thread, and the signal's default
// action ends the process. While a guard lives, SIGPIPE is blocked in the
// thread that made it, so the write fails with EPIPE instead (a failed write,
// as a full disk is). When the guard ends, a SIGPIPE that the guarded writes
// raised is taken off the thread's pending signals and the thread's own mask
// is restored; a SIGPIPE that was pending before the guard stays the host's.
// Where there is no SIGPIPE (Windows) a guard does nothing.
#pragma once

namespace viapath {

class BrokenPipeGuard {
public:
    BrokenPipeGuard() noexcept;
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    bool blocked_ = false;         // this guard changed the thread's mask
    bool pendingBefore_ = false;   // a SIGPIPE was pending when it began
    bool blockedBefore_ = false;   // SIGPIPE was already blocked in the thread
};

}  // namespace viapath
