// Building a contraction hierarchy from a network's links: nodes are
// contracted in rounds, each round an independent set of nodes whose
// priority (shortcuts they would add per edge they remove, the same for the
// links those stand for, and their depth) is the lowest among their
// neighbours, so that a round's witness searches and priority updates run
// on all threads over a graph nobody changes meanwhile.
#pragma once

#include <cstddef>
#include <functional>

#include "hierarchy/hierarchy.h"
#include "network/link_store.h"

namespace viapath {

struct HierarchyBuildOptions {
    unsigned threads = 1;
    // Called after each round with the nodes contracted so far and all of
    // them; false stops the build.
    std::function<bool(std::size_t done, std::size_t total)> progress;
};

enum class HierarchyBuildStatus {
    kDone,
    kCancelled,  // progress returned false; `out` is left empty
    kTooWide,    // the lengths span too many binary orders for exact 64-bit sums
};

// A hierarchy over `links` (the forward graph: every arc in its travel
// direction), for node indices 0 .. links.nodeCount() - 1. Throws
// std::bad_alloc.
HierarchyBuildStatus buildHierarchy(const LinkStore& links, const HierarchyBuildOptions& options,
                                    Hierarchy& out);

}  // namespace viapath
