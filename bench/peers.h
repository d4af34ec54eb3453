// The implementations that viapath is measured against, each behind the same
// small interface so that the benchmark and the agreement check treat them
// alike. Node indices are id - 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/rules.h"
#include "road_networks.h"

namespace bench {

// Distance of a node that a search did not reach, as the check compares it.
constexpr float kUnreached = viapath::kUnreachedDistance;

class OneToAll {
public:
    virtual ~OneToAll() = default;
    // Shortest-path tree (or, for the floor, the breadth-first tree) from
    // node index `source`.
    virtual void run(std::uint32_t source) = 0;
    // Distance of node index v after the last run; kUnreached when not
    // reached. The floor answers 0 for every reached node.
    virtual float distance(std::uint32_t v) const = 0;
};

// Boost Graph Library: compressed_sparse_row_graph and
// dijkstra_shortest_paths_no_color_map with float weights.
std::unique_ptr<OneToAll> makeBgl(const ArcArrays& g);
// LEMON: StaticDigraph and Dijkstra with a float arc map.
std::unique_ptr<OneToAll> makeLemon(const ArcArrays& g);
// Breadth-first traversal over the same arrays: every reached node and its
// arcs touched once, the cost below which no one-to-all search can go.
std::unique_ptr<OneToAll> makeBfsFloor(const ArcArrays& g);

// viapath's search code on arrays of its own, in the given node order or
// renumbered breadth-first (a measurement of layout alone; the library itself
// is measured through its Engine).
std::unique_ptr<OneToAll> makeCoreSearch(const ArcArrays& g, bool breadthFirstOrder);

// What a host with BGL would do to load the same records: build the edge
// list, the CSR graph, then run one search. Returns the number of nodes the
// search reached (so that nothing is optimised away).
std::size_t bglLoadAndSearch(const RoadNetwork& net, std::int32_t sourceId);

}  // namespace bench

namespace viapath {
class Engine;
}

namespace bench {

// The tests' literal model of the sorted-list algorithm, when this build
// has it (referenceAvailable()); loaded through its own insLink.
bool referenceAvailable();
std::unique_ptr<OneToAll> makeReference(const RoadNetwork& net);

// Runs stp from every source and stps between consecutive sources on both
// `engine` and a fresh literal model of `net`, and counts the answers of
// pi(n, 1), pv(n, 1), pi(n, -1), pv(n, -1) and the whole via list that
// differ. Every answer is compared, predecessors and ties included.
std::size_t referenceDifferences(const RoadNetwork& net, viapath::Engine& engine,
                                 const std::vector<std::int32_t>& sources);

}  // namespace bench
