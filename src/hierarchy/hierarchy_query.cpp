/*
 * Answers a query by letting two climbs meet, then spells out the route by replacing shortcuts
 * with the links they stand for. distance() leaves the end points, the meeting node and both
 * searches' parent edges behind, and route() reads them, so it describes the latest distance()
 * call. Everything in between works on positions in the rank order; node indices are translated on
 * the way in and on the way out.
 */
#include "hierarchy/hierarchy_query.h"

#include <algorithm>
#include <utility>

namespace viapath {
namespace {

// The node that keeps edge index e.
NodeIndex ownerOf(const Hierarchy& h, std::uint32_t e) {
    // The last node whose first edge is not after e. With firstEdge {0, 2, 2, 5}, edge 2 belongs
    // to node 2, and node 1, which keeps no edges, is passed over.
    const auto it = std::upper_bound(h.firstEdge.begin(), h.firstEdge.end(), e);
    return static_cast<NodeIndex>(it - h.firstEdge.begin() - 1);
}

}  // namespace

ExactLength HierarchyQuery::distance(NodeIndex sourceNode, NodeIndex targetNode) {
    const NodeIndex source = h_->rank[sourceNode], target = h_->rank[targetNode];
    source_ = source;
    target_ = target;
    meeting_ = kNoNode;
    forward_.start(source);
    backward_.start(target);
    ExactLength best = kNoExactLength;
    // Both searches have been started by now, so the counts of settled nodes and scanned edges are
    // 0, not those of the query before.
    if (source == target) {
        meeting_ = source;
        return 0;
    }
    bool turn = true;
    for (;;) {
        // The first meeting need not be the shortest, so a side goes on while its queue starts
        // below best: with best 10, a side at 7 continues and one at 10 stops. Stopping empties
        // only the queue; the labels stay for the other side to read.
        if (!forward_.done() && forward_.nextDistance() >= best) forward_.stop();
        if (!backward_.done() && backward_.nextDistance() >= best) backward_.stop();
        if (forward_.done() && backward_.done()) break;
        // The sides alternate, and one that is done passes its turn. settle() needs a non-empty
        // queue, which the break above guarantees for one of them.
        UpwardSearch& side = (turn && !forward_.done()) || backward_.done() ? forward_ : backward_;
        const UpwardSearch& other = &side == &forward_ ? backward_ : forward_;
        turn = !turn;
        NodeIndex v;
        // The result can be ignored: a stalled node's distance is still the length of a real path,
        // so a meeting there is never too short.
        side.settle(v);
        const ExactLength there = other.distance(v);
        if (there != kNoExactLength && side.distance(v) + there < best) {
            best = side.distance(v) + there;
            meeting_ = v;
        }
    }
    return best;
}

void HierarchyQuery::route(std::vector<NodeIndex>& nodes, std::vector<std::int32_t>& links,
                           std::vector<ExactLength>* lengths) const {
    nodes.clear();
    links.clear();
    if (lengths != nullptr) lengths->clear();
    if (meeting_ == kNoNode) return;
    // The climb from the source, read backwards from the meeting node.
    std::vector<std::pair<NodeIndex, std::uint32_t>> climb;  // (node before, edge)
    // Parent edges lead from the meeting node back to the source, so they are collected here and
    // replayed in reverse.
    for (NodeIndex v = meeting_; v != source_;) {
        const std::uint32_t e = forward_.parentEdge(v);
        const NodeIndex before = ownerOf(*h_, e);
        climb.push_back({before, e});
        v = before;
    }
    nodes.push_back(source_);
    NodeIndex at = source_;
    for (auto it = climb.rbegin(); it != climb.rend(); ++it) {
        const HierarchyEdge& e = h_->edges[it->second];
        unpackEdge(*h_, at, e.head, e, nodes, links, lengths);
        at = e.head;
    }
    // The climb towards the target, followed from the meeting node down.
    for (NodeIndex v = meeting_; v != target_;) {
        // The backward search follows `down` edges from their heads to their keepers when
        // travelled, so the keeper is the next node on the way and no reversal is needed.
        const std::uint32_t e = backward_.parentEdge(v);
        const NodeIndex next = ownerOf(*h_, e);
        unpackEdge(*h_, v, next, h_->edges[e], nodes, links, lengths);
        v = next;
    }
    // Translated last, because unpacking looks edges up by position.
    for (NodeIndex& v : nodes) v = h_->node[v];
}

// Uses its own stack instead of recursion, so deeply nested shortcuts cost no call depth.
void unpackEdge(const Hierarchy& h, NodeIndex from, NodeIndex to, const HierarchyEdge& e,
                std::vector<NodeIndex>& nodes, std::vector<std::int32_t>& links,
                std::vector<ExactLength>* lengths) {
    // (from, to, edge) still to unpack, the next one on top.
    std::vector<std::pair<std::pair<NodeIndex, NodeIndex>, const HierarchyEdge*>> pending;
    pending.push_back({{from, to}, &e});
    while (!pending.empty()) {
        const auto [ends, edge] = pending.back();
        pending.pop_back();
        if (!edge->shortcut()) {
            links.push_back(edge->linkId());
            if (lengths != nullptr) lengths->push_back(edge->length());
            nodes.push_back(ends.second);
            continue;
        }
        // Both halves are kept at the middle node, ranked below both ends:
        // from -> middle as a `down` edge, middle -> to as an `up` edge.
        const NodeIndex middle = edge->middle();
        const HierarchyEdge* first = h.findEdge(middle, ends.first, HierarchyEdge::kDown);
        const HierarchyEdge* second = h.findEdge(middle, ends.second, HierarchyEdge::kUp);
        // The second half goes in first, so that the first is unpacked before it: for a shortcut
        // from a to c over b, b is appended and then c.
        pending.push_back({{middle, ends.second}, second});
        pending.push_back({{ends.first, middle}, first});
    }
}

}  // namespace viapath
