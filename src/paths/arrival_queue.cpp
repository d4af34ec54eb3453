#include "paths/arrival_queue.h"

#include <utility>

#include "network/growth.h"

namespace viapath {

void ArrivalQueueMemory::reserve(std::size_t arrivals) {
    if (heap_ && arrivals <= capacity_) return;
    growCapacity(heap_ ? capacity_ : 0, arrivals, std::size_t{0xFFFFFFFFu}, [this](std::size_t c) {
        std::unique_ptr<std::uint64_t[]> heap(new std::uint64_t[c + 1]);
        std::unique_ptr<NodeIndex[]> nodeOf(new NodeIndex[c]);
        heap_ = std::move(heap);
        nodeOf_ = std::move(nodeOf);
        capacity_ = c;
    });
}

}  // namespace viapath
