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
thread_local const void* inUse[kMaxNesting];
thread_local std::size_t inUseCount = 0;

bool usedByThisThread(const void* owner) noexcept {
    for (std::size_t i = 0; i < inUseCount; ++i)
        if (inUse[i] == owner) return true;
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
    if (!wanted || inUseCount == kMaxNesting || usedByThisThread(owner)) return;
    if (!count_.tryEnter(use)) return;
    inUse[inUseCount++] = owner;
    entered_ = true;
}

UseScope::~UseScope() {
    if (!entered_) return;
    count_.leave(use_);
    // Scopes end in the reverse order of their start.
    --inUseCount;
}

}  // namespace viapath
