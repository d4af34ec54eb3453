// Capacity helpers: every container that an insertion touches is grown
// before anything is written, so a failed allocation leaves nothing half done.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace viapath {

// Calls grow(capacity) for a capacity of at least `need`, doubling `current`
// so that repeated calls stay amortised O(1). When the doubled block cannot
// be had (a 32-bit address space runs out of large free blocks long before
// it runs out of memory), it settles for a little room or the exact size, so
// a large network still gains its last links. grow must throw
// std::bad_alloc (or length_error) with nothing changed; so does this.
template <class Grow>
void growCapacity(std::size_t current, std::size_t need, std::size_t largest, Grow grow) {
    if (need <= current) return;
    std::size_t grown = current < 16 ? 16 : current * 2;
    if (grown < need || grown > largest) grown = need;
    try {
        grow(grown);
    } catch (const std::bad_alloc&) {
        if (grown == need) throw;
        const std::size_t some = need + need / 16;
        if (some < grown) {
            try {
                grow(some);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        grow(need);
    }
}

// Calls grow(capacity) for a capacity of at least `need` with an eighth to
// spare, or exactly `need` when that cannot be had: for room taken ahead of
// use, whose spare part a 32-bit process pays for in full, and whose growth
// copies little or nothing.
template <class Grow>
void growModestly(std::size_t current, std::size_t need, Grow grow) {
    if (need <= current) return;
    try {
        grow(need + need / 8);
    } catch (const std::bad_alloc&) {
        grow(need);
    }
}

// Makes room for `extra` more elements of `v`, as growCapacity does.
template <class Vector>
void reserveRoom(Vector& v, std::size_t extra) {
    growCapacity(v.capacity(), v.size() + extra, v.max_size(),
                 [&v](std::size_t capacity) { v.reserve(capacity); });
}

}  // namespace viapath
