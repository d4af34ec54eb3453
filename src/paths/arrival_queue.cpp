#include "paths/arrival_queue.h"

#include <new>
#include <utility>

#include "network/growth.h"

namespace viapath {

void ArrivalQueueMemory::reserve(std::size_t arrivals) {
    if (heap_ && arrivals <= capacity_) return;
    growModestly(heap_ ? capacity_ : 0, arrivals, [this](std::size_t c) { allocate(c); });
}

void ArrivalQueueMemory::allocate(std::size_t capacity) {
    // The new block before the old one goes: a failure keeps the old room.
    std::unique_ptr<std::uint64_t[]> heap(new std::uint64_t[capacity + 1]);
    std::unique_ptr<NodeIndex[]> nodeOf(new NodeIndex[capacity]);
    heap_ = std::move(heap);
    nodeOf_ = std::move(nodeOf);
    capacity_ = capacity;
}

}  // namespace viapath
