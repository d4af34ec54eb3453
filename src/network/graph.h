// One of the network's two adjacency structures (links in their travel
// direction, or all of them reversed), with the search results of its nodes.
//
// Links are kept as inserted: each node's list holds its entries newest
// first, as LinkID reads them. The search runs on a compact array form of the
// same lists (first-out offsets, target and length side by side), rebuilt on
// the first search after an insertion.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/node_index.h"

namespace viapath {

using LinkIndex = std::uint32_t;
constexpr LinkIndex kNoLink = 0xFFFFFFFFu;

struct LinkRecord {
    std::int32_t linkId;
    NodeIndex from;
    NodeIndex to;
    float length;
    LinkIndex next;  // next entry of the same node's list (older)
};

// One usable arc of the search form.
struct Arc {
    NodeIndex to;
    float length;
};

// The search form: the arcs of node v are arcs[firstOut[v] .. firstOut[v+1]).
struct SearchGraph {
    const std::uint32_t* firstOut;
    const Arc* arcs;
    std::size_t nodeCount;
    std::size_t arcCount() const { return firstOut[nodeCount]; }
};

class Graph {
public:
    Graph() = default;
    // A mirror refers to another graph: whoever moves both re-points it.
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;

    // Room for `nodes` more nodes and `links` more entries. Throws
    // std::bad_alloc with nothing changed.
    void reserveRoom(std::size_t nodes, std::size_t links);
    // Both need reserveRoom() first; then neither allocates. A mirror takes
    // no links of its own.
    void addNode() noexcept;
    void addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept;

    // Makes this graph read its links (lists and search form) from `source`,
    // which must hold exactly the entries this one would; its own results
    // stay its own. Only on a graph without links.
    void mirror(Graph& source) noexcept { mirror_ = &source; }
    bool isMirror() const { return mirror_ != nullptr; }
    // Gives a mirror its own copy of the source's links, with room for
    // `nodes` and `links` more. Throws std::bad_alloc with the mirror unchanged.
    void detach(std::size_t nodes, std::size_t links);

    std::size_t nodeCount() const { return distance_.size(); }
    LinkIndex firstLink(NodeIndex v) const {
        return mirror_ ? mirror_->firstLink_[v] : firstLink_[v];
    }
    const LinkRecord& link(LinkIndex l) const { return mirror_ ? mirror_->links_[l] : links_[l]; }

    // The search form, rebuilt when links were added since the last call.
    // Throws std::bad_alloc with the graph unchanged.
    SearchGraph searchForm();

    // Results of the last search over this graph (a node created since then
    // holds distance 0 and no predecessor).
    float* distances() { return distance_.data(); }
    NodeIndex* predecessors() { return predecessor_.data(); }
    float distance(NodeIndex v) const { return distance_[v]; }
    NodeIndex predecessor(NodeIndex v) const { return predecessor_[v]; }

private:
    std::vector<LinkIndex> firstLink_;
    std::vector<LinkRecord> links_;
    std::vector<float> distance_;
    std::vector<NodeIndex> predecessor_;

    std::vector<std::uint32_t> firstOut_;
    std::unique_ptr<Arc[]> arcs_;  // uninitialised until the form fills it
    std::size_t formLinks_ = 0;  // links_.size() when the form was built
    bool formBuilt_ = false;
    Graph* mirror_ = nullptr;  // the graph whose links these are, if any
};

}  // namespace viapath
