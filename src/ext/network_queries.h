// The extended calls' questions to the engine's network, in one place: the
// only code of the extension that knows where the network and the forward
// graph's results live.
#pragma once

#include <cstdint>
#include <vector>

#include "jobs/matrix_rows.h"

namespace viapath {
class Engine;
}

namespace viapath::ext {

bool hasNode(const Engine& engine, std::int32_t node) noexcept;
// viapath_tree_link's status, the link id in `link` when it is VIAPATH_OK.
int treeLink(const Engine& engine, std::int32_t node, std::int32_t& link) noexcept;

// The dense indices of `count` node ids; false (and the first unknown id in
// `missing`) when one is not in the network.
bool denseIndices(const Engine& engine, const std::int32_t* ids, std::int32_t count,
                  std::vector<NodeIndex>& out, std::int32_t& missing);

// computeMatrixRows over the engine's network.
RowsOutcome computeMatrix(Engine& engine, const std::vector<NodeIndex>& sources,
                          const std::vector<NodeIndex>& targets, unsigned threads, MatrixSink& sink);

}  // namespace viapath::ext
