// Capacity helpers: every container that an insertion touches is grown
// before anything is written, so a failed allocation leaves nothing half done.
#pragma once

#include <cstddef>
#include <vector>

namespace viapath {

// Makes room for `extra` more elements, doubling so that repeated calls stay
// amortised O(1). Throws std::bad_alloc (or length_error) with `v` unchanged.
template <class T>
void reserveRoom(std::vector<T>& v, std::size_t extra) {
    const std::size_t need = v.size() + extra;
    if (need <= v.capacity()) return;
    std::size_t grown = v.capacity() < 16 ? 16 : v.capacity() * 2;
    if (grown < need) grown = need;
    if (grown > v.max_size()) grown = need;
    v.reserve(grown);
}

}  // namespace viapath
