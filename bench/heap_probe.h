// Searches that differ only in their queue, for bench/heap_probe_main.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/link_store.h"

namespace bench {

class ProbeSearch {
public:
    virtual ~ProbeSearch() = default;
    virtual void run(std::uint32_t source) = 0;
    virtual const std::vector<float>& distances() const = 0;
    virtual const std::vector<std::uint32_t>& predecessors() const = 0;
};

// The library's queue (viapath::ArrivalQueue), and a 4-ary heap of
// (key, node) entries; both over the same arrays, through the same loop.
std::unique_ptr<ProbeSearch> makeLibraryQueueSearch(const viapath::SearchGraph& g);
std::unique_ptr<ProbeSearch> makeFourAryEntrySearch(const viapath::SearchGraph& g);

}  // namespace bench
