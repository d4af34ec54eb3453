// Who is using a network at the moment, so that a call that would race with
// another is refused (VIAPATH_E_BUSY) instead of corrupting memory.
//
// Two kinds of use: reading (any number at once, on any threads) and
// changing (one, with nothing reading). And per thread the networks that its
// calls in progress are using: a callback that calls back into a network its
// own thread's call is using is refused whatever either call does, because
// the outer call's helpers may be reading what the inner one would touch, and
// the outer call resumes on state it no longer knows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace viapath {

enum class Use { kRead, kChange };

// The count of readers, or a mark for one changer. After a fork the child
// has none of the parent's other threads: counts taken before it are void
// there (each carries the fork generation it was taken in).
class UseCount {
public:
    bool tryEnter(Use use) noexcept;
    void leave(Use use) noexcept;
    // Whether any use is entered now (a look, not an entry).
    bool inUse() const noexcept;

private:
    std::atomic<std::uint64_t> word_{0};  // fork generation << 32 | state
};

namespace use_detail {
// Scopes open in the process: while none is, no call of this thread is in
// progress either, and a check need not reach the thread's storage (which
// costs more than pv does). A thread sees its own scopes in this count, so
// a relaxed read is enough.
extern std::atomic<std::size_t> scopesOpen;
bool usedByThisThreadNow(const void* owner) noexcept;
}  // namespace use_detail

// Whether a call of this thread is using what `owner` names (this call is
// then made from that call's callback).
inline bool usedByThisThread(const void* owner) noexcept {
    return use_detail::scopesOpen.load(std::memory_order_relaxed) != 0 &&
           use_detail::usedByThisThreadNow(owner);
}

// Enters `count` for this thread's call on `owner` (any address naming what
// the count guards) or finds it busy; leaves it when it goes out of scope.
// `wanted` false: enters nothing.
class UseScope {
public:
    UseScope(const void* owner, UseCount& count, Use use, bool wanted = true) noexcept;
    ~UseScope();
    UseScope(const UseScope&) = delete;
    UseScope& operator=(const UseScope&) = delete;

    bool entered() const noexcept { return entered_; }

private:
    const void* owner_;
    UseCount& count_;
    Use use_;
    bool entered_ = false;
};

}  // namespace viapath
