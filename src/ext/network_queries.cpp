/*
 * Looks up host node ids in the engine's network and passes its forward links, results or whole
 * network to the code that answers. An id the network lacks shows as kNoNode and is turned into a
 * status or false here.
 */
#include "ext/network_queries.h"

#include "engine/engine.h"
#include "paths/tree_link.h"
#include "viapath_ext.h"

namespace viapath::ext {

bool hasNode(const Engine& engine, std::int32_t node) noexcept {
    return engine.network().nodes().find(node) != kNoNode;
}

int treeLink(const Engine& engine, std::int32_t node, std::int32_t& link) noexcept {
    const Network& network = engine.network();
    const NodeIndex v = network.nodes().find(node);
    if (v == kNoNode) return VIAPATH_E_NO_NODE;
    return treeLinkId(network.forward(), engine.forwardResults(), v, link) ? VIAPATH_OK : VIAPATH_NO_LINK;
}

bool denseIndices(const Engine& engine, const std::int32_t* ids, std::int32_t count,
                  std::vector<NodeIndex>& out, std::int32_t& missing) {
    const NodeIds& nodes = engine.network().nodes();
    // The count must already be known not to be negative, or the cast would ask for a huge size.
    // After a false return the vector still has this size but is only partly resolved.
    out.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = nodes.find(ids[i]);
        if (out[i] == kNoNode) {
            missing = ids[i];
            return false;
        }
    }
    return true;
}

RowsOutcome computeMatrix(Engine& engine, const std::vector<NodeIndex>& sources,
                          const std::vector<NodeIndex>& targets, unsigned threads, MatrixSink& sink) {
    return computeMatrixRows(engine.network(), sources, targets, threads, sink);
}

}  // namespace viapath::ext
