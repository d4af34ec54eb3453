// Distances from many sources to many targets on a hierarchy: a climb
// towards each target leaves (target, distance) in a bucket at every node it
// settles; a climb from each source then meets them in the buckets of the
// nodes it settles. Both kinds of climb run on all threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "hierarchy/hierarchy.h"

namespace viapath {

// Sources and targets are node indices of the network.
// out[s * targetCount + t]: the exact distance from sources[s] to
// targets[t] as a double (+infinity when not reached). rowDone(s), when
// given, is called once row s is complete, from the thread that completed
// it; false stops the rows not yet begun (the call then returns false).
// Throws std::bad_alloc.
bool bucketMatrix(const Hierarchy& h, const NodeIndex* sources, std::size_t sourceCount,
                  const NodeIndex* targets, std::size_t targetCount, unsigned threads,
                  double* out, const std::function<bool(std::size_t row)>& rowDone = {});

}  // namespace viapath
