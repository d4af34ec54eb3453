// Strongly connected components of a network, and whether one node reaches
// another over usable links at all. Node ids are indexed by sorting, never by
// a hash table that crafted ids could aim at.
#pragma once

#include <cstdint>
#include <vector>

#include "inputs/topology.h"

namespace tool {

struct ComponentSummary {
    std::int64_t nodes = 0;
    bool hasNodeZero = false;
    std::int64_t components = 0;
    std::int64_t largest = 0;
    std::int32_t largestSmallestId = 0;  // smallest node id of the largest component
};

// Travel of a link as a key: (from << 32) | to, both ids as unsigned 32 bits.
inline std::uint64_t arcKey(std::int32_t from, std::int32_t to) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
           static_cast<std::uint32_t>(to);
}
inline std::int32_t keyFrom(std::uint64_t k) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(k >> 32));
}
inline std::int32_t keyTo(std::uint64_t k) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(k));
}

// The network of one-way arcs `oneWay` and links `twoWay` travelled both ways
// (keys as arcKey, in any order).
ComponentSummary stronglyConnectedComponents(const std::vector<std::uint64_t>& oneWay,
                                             const std::vector<std::uint64_t>& twoWay);

// True when a chain of links that a search may travel (valid direction,
// usable length) leads from `from` to `to`, whatever the sum of the lengths.
bool linked(const std::vector<Link>& links, std::int32_t from, std::int32_t to);

}  // namespace tool
