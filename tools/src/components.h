// Strongly connected components of the network that a list of links forms
// (links with a bad direction are left out, as loading leaves them out).
#pragma once

#include <cstdint>
#include <vector>

#include "topology.h"

namespace tool {

struct ComponentSummary {
    std::int64_t nodes = 0;
    bool hasNodeZero = false;
    std::int64_t components = 0;
    std::int64_t largest = 0;
    std::int32_t largestSmallestId = 0;  // smallest node id of the largest component
};

ComponentSummary stronglyConnectedComponents(const std::vector<Link>& links);

}  // namespace tool
