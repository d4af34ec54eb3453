/*
 * Replaces the global operator new and delete so that tests can count, watch and fail heap
 * allocations. The new operators go through allocate(), which shows the size to the observer,
 * counts the request and then either takes one step of the countdown set by arm() or throws once
 * it stands at 0. The state is a handful of atomics shared by all threads, and disarm() ends the
 * countdown and reports whether a request was refused.
 */
#include "unit/support/alloc_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; negative when disarmed.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> failureInjected{false};
std::atomic<long> allocations{0};
std::atomic<void (*)(std::size_t)> allocationObserver{nullptr};

void* allocate(std::size_t size) {
    if (auto observer = allocationObserver.load(std::memory_order_relaxed)) observer(size);
    allocations.fetch_add(1, std::memory_order_relaxed);
    // One step down per allocation, also when several threads allocate at
    // once: a plain load-then-decrement could step past 0 and disarm.
    long left = allocationsBeforeFailure.load(std::memory_order_relaxed);
    // A successful exchange leaves left at its old value, so the request that moves the counter
    // from 1 to 0 still succeeds. After arm(2) the third request reads 0 and throws, and later
    // ones do too, because the counter stays at 0.
    while (left > 0 && !allocationsBeforeFailure.compare_exchange_weak(
                           left, left - 1, std::memory_order_relaxed)) {
    }
    if (left == 0) {
        failureInjected.store(true, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhaustion here, so an empty request takes
    // one byte.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace viapath::alloc_faults {

void arm(long k) {
    failureInjected.store(false);
    allocations.store(0);
    // Stored last, so that the flag and the count are already reset when the countdown starts.
    allocationsBeforeFailure.store(k);
}

bool disarm() {
    allocationsBeforeFailure.store(-1);
    allocations.store(0);
    return failureInjected.exchange(false);
}

long count() { return allocations.load(); }

void observe(void (*observer)(std::size_t)) { allocationObserver.store(observer); }

}  // namespace viapath::alloc_faults

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
