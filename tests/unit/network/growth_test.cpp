// Growing the network's arrays: doubling, and the exact-size fallback when
// the doubled block cannot be had.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

#include "network/growth.h"

namespace viapath {
namespace {

// Refuses any block of more than `limit` elements.
template <class T>
struct LimitedAllocator {
    using value_type = T;
    // Shared by every allocator of the same T, so a test sets it before building a vector; left at
    // 0 it refuses any non-empty block.
    static inline std::size_t limit = 0;
    LimitedAllocator() = default;
    template <class U>
    LimitedAllocator(const LimitedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > limit) throw std::bad_alloc();
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    bool operator==(const LimitedAllocator&) const { return true; }
    bool operator!=(const LimitedAllocator&) const { return false; }
};

using Limited = std::vector<int, LimitedAllocator<int>>;

TEST(Growth, DoublesWhileItCan) {
    LimitedAllocator<int>::limit = 1000;
    Limited v(16, 7);
    // The 32 expected below is twice 16, so any spare capacity has to go first.
    v.shrink_to_fit();
    reserveRoom(v, 1);
    EXPECT_EQ(v.capacity(), 32u);
    EXPECT_EQ(v, Limited(16, 7));
}

TEST(Growth, SettlesForLessWhenTheDoubledBlockIsRefused) {
    struct Case {
        std::size_t limit;
        std::size_t extra;
        bool fits;
    };
    // Doubling 16 asks for 32, above each limit here, so only the exact size can succeed: 17 fits
    // limits 20 and 17 but not 16, and 18 just fits 18.
    for (const Case c : {Case{20, 1, true}, Case{17, 1, true}, Case{16, 1, false}, Case{18, 2, true}}) {
        LimitedAllocator<int>::limit = c.limit;
        Limited v(16, 7);
        v.shrink_to_fit();
        if (c.fits) {
            reserveRoom(v, c.extra);
            EXPECT_GE(v.capacity(), 16 + c.extra) << c.limit;
            EXPECT_LE(v.capacity(), c.limit) << c.limit;
        } else {
            // A refusal must leave the vector as it was: capacity still 16 here, contents checked
            // after both branches.
            EXPECT_THROW(reserveRoom(v, c.extra), std::bad_alloc) << c.limit;
            EXPECT_EQ(v.capacity(), 16u);
        }
        EXPECT_EQ(v, Limited(16, 7)) << c.limit;
    }
}

}  // namespace
}  // namespace viapath
