#include "engine/network_use.h"

#include <cstddef>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace viapath {
namespace {

// Moves on in the child of every fork (see UseCount).
std::atomic<std::uint32_t> forkGeneration{0};

constexpr std::uint32_t kChanging = 0xFFFFFFFFu;

// The networks this thread's calls in progress are using. Nesting deeper
// than a callback chain ever needs is refused, so nothing is allocated.
constexpr std::size_t kMaxNesting = 16;
// One object, so that a scope reaches the thread's storage once.
struct ThreadUses {
    const void* owners[kMaxNesting];
    std::size_t count;
};
thread_local ThreadUses uses{};

bool usedBy(const ThreadUses& mine, const void* owner) noexcept {
    for (std::size_t i = 0; i < mine.count; ++i)
        if (mine.owners[i] == owner) return true;
    return false;
}

#if !defined(_WIN32)
void afterForkInChild() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }
#endif

void watchForks() noexcept {
#if !defined(_WIN32)
    // Once per loaded library; the C library forgets the handler when the
    // library is unloaded.
    static const bool watching = pthread_atfork(nullptr, nullptr, afterForkInChild) == 0;
    (void)watching;
#endif
}

}  // namespace

namespace use_detail {

std::atomic<std::size_t> scopesOpen{0};

bool usedByThisThreadNow(const void* owner) noexcept { return usedBy(uses, owner); }

}  // namespace use_detail

using use_detail::scopesOpen;

bool UseCount::tryEnter(Use use) noexcept {
    watchForks();
    const std::uint64_t generation = forkGeneration.load(std::memory_order_relaxed);
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    for (;;) {
        // A count from before a fork names threads the child does not have.
        const auto state = (word >> 32) == generation ? static_cast<std::uint32_t>(word) : 0u;
        std::uint32_t next;
        if (use == Use::kChange) {
            if (state != 0) return false;
            next = kChanging;
        } else {
            if (state == kChanging || state == kChanging - 1) return false;
            next = state + 1;
        }
        const std::uint64_t wanted = generation << 32 | next;
        if (word_.compare_exchange_weak(word, wanted, std::memory_order_acquire,
                                        std::memory_order_relaxed))
            return true;
    }
}

bool UseCount::inUse() const noexcept {
    const std::uint64_t word = word_.load(std::memory_order_acquire);
    return (word >> 32) == forkGeneration.load(std::memory_order_relaxed) &&
           static_cast<std::uint32_t>(word) != 0;
}

void UseCount::leave(Use use) noexcept {
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t generation = word >> 32;
        const auto state = static_cast<std::uint32_t>(word);
        const std::uint32_t next = use == Use::kChange || state == 0 ? 0 : state - 1;
        if (word_.compare_exchange_weak(word, generation << 32 | next, std::memory_order_release,
                                        std::memory_order_relaxed))
            return;
    }
}

UseScope::UseScope(const void* owner, UseCount& count, Use use, bool wanted) noexcept
    : owner_(owner), count_(count), use_(use) {
    if (!wanted) return;
    ThreadUses& mine = uses;
    if (mine.count == kMaxNesting || usedBy(mine, owner)) return;
    if (!count_.tryEnter(use)) return;
    mine.owners[mine.count++] = owner;
    scopesOpen.fetch_add(1, std::memory_order_relaxed);
    entered_ = true;
}

UseScope::~UseScope() {
    if (!entered_) return;
    count_.leave(use_);
    // Scopes end in the reverse order of their start.
    --uses.count;
    scopesOpen.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace viapath
