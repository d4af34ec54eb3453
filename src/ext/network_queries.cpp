#include "ext/network_queries.h"

#include "engine/engine.h"
#include "paths/tree_link.h"

namespace viapath::ext {

bool hasNode(const Engine& engine, std::int32_t node) noexcept {
    return engine.network().nodes().find(node) != kNoNode;
}

std::int32_t treeLink(const Engine& engine, std::int32_t node) noexcept {
    const Network& network = engine.network();
    const NodeIndex v = network.nodes().find(node);
    if (v == kNoNode) return -2;
    std::int32_t link = -1;
    return treeLinkId(network.forward(), v, link) ? link : -1;
}

}  // namespace viapath::ext
