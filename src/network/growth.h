// Capacity helpers: every container that an insertion touches is grown
// before anything is written, so a failed allocation leaves nothing half done.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace viapath {

// Makes room for `extra` more elements, doubling so that repeated calls stay
// amortised O(1). Throws std::bad_alloc (or length_error) with `v` unchanged.
// When the doubled block cannot be had (a 32-bit address space runs out of
// large free blocks long before it runs out of memory), it settles for a
// little room or the exact size, so a large network still gains its last
// links.
template <class Vector>
void reserveRoom(Vector& v, std::size_t extra) {
    const std::size_t need = v.size() + extra;
    if (need <= v.capacity()) return;
    std::size_t grown = v.capacity() < 16 ? 16 : v.capacity() * 2;
    if (grown < need || grown > v.max_size()) grown = need;
    try {
        v.reserve(grown);
    } catch (const std::bad_alloc&) {
        if (grown == need) throw;
        const std::size_t some = need + need / 16;
        if (some < grown) {
            try {
                v.reserve(some);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        v.reserve(need);
    }
}

}  // namespace viapath
