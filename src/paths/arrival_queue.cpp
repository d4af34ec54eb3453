#include "paths/arrival_queue.h"

#include <new>
#include <utility>

#include "network/growth.h"

namespace viapath {

void ArrivalQueueMemory::reserve(std::size_t arrivals) {
    if (keys_ && arrivals <= capacity_) return;
    growModestly(keys_ ? capacity_ : 0, arrivals, [this](std::size_t c) { allocate(c); });
}

void ArrivalQueueMemory::allocate(std::size_t capacity) {
    // The new blocks before the old ones go: a failure keeps the old room.
    std::unique_ptr<queue_detail::Arrival[]> arrivals(new queue_detail::Arrival[capacity]);
    std::unique_ptr<std::uint64_t[]> keys(new std::uint64_t[capacity + 2]);
    arrivals_ = std::move(arrivals);
    keys_ = std::move(keys);
    capacity_ = capacity;
}

ArrivalQueue ArrivalQueueMemory::open(float typicalArcLength, const float* distance) {
    // A search that ended early may have left arrivals in the ring.
    used_.fill(0);
    std::uint64_t* const keys = keys_ ? keys_.get() : noKeys_;
    return ArrivalQueue({arrivals_.get(), keys, head_.data(), used_.data(), capacity_},
                        typicalArcLength, distance);
}

}  // namespace viapath
