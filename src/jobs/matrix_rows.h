// Distance matrices: one search per source on helper threads, each helper
// with its own search state and result arrays, only the target columns kept
// of each row, rows handed over in source order on the calling thread.
//
// A cell is the float distance that stp(source) gives the target, +infinity
// where the search does not reach it. The network's own search results (the
// host's last stp and stps) are left as they were.
#pragma once

#include <cstddef>
#include <vector>

#include "jobs/rows_outcome.h"
#include "network/node_index.h"

namespace viapath {

class Network;

class MatrixSink {
public:
    // Asked before each row; true stops the matrix there.
    virtual bool stopRequested() = 0;
    // Row `row` (the source's position), its cells one per target.
    virtual void takeRow(std::size_t row, const float* cells) = 0;

protected:
    ~MatrixSink() = default;
};

// threads: helpers that compute rows (at least 1; no more than rows are
// used). Sources and targets are dense indices of the network's nodes.
// kStopped when the sink stopped it; throws std::bad_alloc when not even one
// search state fits in memory.
RowsOutcome computeMatrixRows(Network& network, const std::vector<NodeIndex>& sources,
                              const std::vector<NodeIndex>& targets, unsigned threads,
                              MatrixSink& sink);

}  // namespace viapath
