#include "hierarchy/hierarchy_build.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>

#include "base/rules.h"
#include "hierarchy/contraction_graph.h"
#include "hierarchy/parallel_for.h"
#include "hierarchy/witness_search.h"

namespace viapath {
namespace {

// Witness searches settle this many nodes at most: fewer while estimating a
// priority, where a missed witness only makes the estimate pessimistic.
constexpr unsigned kEstimateSettled = 10;
constexpr unsigned kContractSettled = 150;
// A node's priority, lowest first: shortcuts added per edge removed, links
// the shortcuts stand for per link removed (long shortcuts make later
// searches long), and its level (one more than its highest contracted
// neighbour's), which spreads contraction evenly over the network.
constexpr std::int64_t kEdgeWeight = 2000;
constexpr std::int64_t kHopWeight = 3000;
constexpr std::int64_t kLevelWeight = 2000;
constexpr std::size_t kChunk = 64;

struct Shortcut {
    NodeIndex from, to;
    ExactLength length;
    std::uint32_t hops;
    bool added;  // whether it went into from's list, for to's list to mirror
};

// A fixed scramble of node indices that breaks ties between equal
// priorities without favouring any part of a numbered grid.
std::uint32_t scramble(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return v ^ (v >> 16);
}

class Contraction {
public:
    Contraction(const LinkStore& links, const LengthScale& scale, unsigned threads)
        : graph_(links, scale, std::max(1u, threads)),
          threads_(std::max(1u, threads)),
          priority_(graph_.nodeCount(), 0),
          depth_(graph_.nodeCount(), 0),
          inRound_(graph_.nodeCount(), 0) {
        for (unsigned t = 0; t < threads_; ++t)
            searches_.push_back(std::make_unique<WitnessSearch>(graph_.nodeCount()));
    }

    bool run(const HierarchyBuildOptions& options, Hierarchy& out);

private:
    // The shortcuts contracting v needs, given the nodes to skip.
    template <class Skip, class Emit>
    void shortcutsOf(NodeIndex v, unsigned maxSettled, WitnessSearch& search, Skip skip,
                     Emit emit) const;
    std::int64_t estimate(NodeIndex v, WitnessSearch& search) const;
    bool before(NodeIndex a, NodeIndex b) const {
        if (priority_[a] != priority_[b]) return priority_[a] < priority_[b];
        const std::uint32_t sa = scramble(a), sb = scramble(b);
        return sa != sb ? sa < sb : a < b;
    }
    bool lowestAmongNeighbours(NodeIndex v) const;
    void keepEdges(NodeIndex v, std::vector<HierarchyEdge>& kept) const;
    void changeLists(const std::vector<NodeIndex>& chosen,
                     std::vector<std::vector<Shortcut>>& shortcuts);

    ContractionGraph graph_;
    unsigned threads_;
    std::vector<std::int64_t> priority_;
    std::vector<std::uint32_t> depth_;
    std::vector<char> inRound_;
    std::vector<std::unique_ptr<WitnessSearch>> searches_;
};

template <class Skip, class Emit>
void Contraction::shortcutsOf(NodeIndex v, unsigned maxSettled, WitnessSearch& search, Skip skip,
                              Emit emit) const {
    const std::vector<ContractionEdge>& outs = graph_.out(v);
    for (const ContractionEdge& in : graph_.in(v)) {
        const NodeIndex u = in.other;
        ExactLength limit = 0;
        bool target = false;
        for (const ContractionEdge& o : outs) {
            if (o.other == u) continue;
            limit = std::max(limit, in.length + o.length);
            target = true;
        }
        if (!target) continue;
        search.run(graph_, u, limit, maxSettled, skip);
        for (const ContractionEdge& o : outs) {
            if (o.other == u) continue;
            const ExactLength through = in.length + o.length;
            if (search.distance(o.other) > through)
                emit(Shortcut{u, o.other, through, in.hops + o.hops, false});
        }
    }
}

std::int64_t Contraction::estimate(NodeIndex v, WitnessSearch& search) const {
    std::int64_t added = 0, addedHops = 0;
    shortcutsOf(v, kEstimateSettled, search, [v](NodeIndex x) { return x == v; },
                [&](const Shortcut& s) {
                    ++added;
                    addedHops += s.hops;
                });
    std::int64_t removed = 0, removedHops = 0;
    for (const ContractionEdge& e : graph_.in(v)) ++removed, removedHops += e.hops;
    for (const ContractionEdge& e : graph_.out(v)) ++removed, removedHops += e.hops;
    // Quotients rather than differences: a node of high degree whose
    // shortcuts only replace its edges is as cheap as one of low degree.
    std::int64_t priority = kLevelWeight * static_cast<std::int64_t>(depth_[v]);
    if (removed > 0) priority += kEdgeWeight * added / removed;
    if (removedHops > 0) priority += kHopWeight * addedHops / removedHops;
    return priority;
}

bool Contraction::lowestAmongNeighbours(NodeIndex v) const {
    for (const ContractionEdge& e : graph_.out(v))
        if (!before(v, e.other)) return false;
    for (const ContractionEdge& e : graph_.in(v))
        if (!before(v, e.other)) return false;
    return true;
}

void Contraction::keepEdges(NodeIndex v, std::vector<HierarchyEdge>& kept) const {
    auto edgeOf = [](const ContractionEdge& e, std::uint64_t way) {
        const bool shortcut = e.middle != kNoNode;
        return HierarchyEdge{e.other,
                             shortcut ? e.middle : static_cast<std::uint32_t>(e.linkId),
                             e.length | way | (shortcut ? HierarchyEdge::kShortcut : 0)};
    };
    const std::size_t ups = graph_.out(v).size();
    for (const ContractionEdge& e : graph_.out(v)) kept.push_back(edgeOf(e, HierarchyEdge::kUp));
    for (const ContractionEdge& e : graph_.in(v)) {
        const HierarchyEdge down = edgeOf(e, HierarchyEdge::kDown);
        bool merged = false;
        for (std::size_t i = 0; i < ups && !merged; ++i) {
            HierarchyEdge& up = kept[i];
            if (up.head == down.head && up.data == down.data &&
                (up.bits & ~HierarchyEdge::kUp) == (down.bits & ~HierarchyEdge::kDown)) {
                up.bits |= HierarchyEdge::kDown;
                merged = true;
            }
        }
        if (!merged) kept.push_back(down);
    }
}

// The list changes of a round's contractions. Chosen nodes are never
// neighbours, so every list changed is a node's not chosen, and the chosen
// nodes' own lists, which say what changes, stay as they are. Each thread
// takes the lists of the nodes in its part and changes them in the order of
// contracting one node after another: a node's detaching, then its shortcuts
// in turn. The forward lists go first: whether a shortcut went in decides
// whether the reverse list gets its mirror.
void Contraction::changeLists(const std::vector<NodeIndex>& chosen,
                              std::vector<std::vector<Shortcut>>& shortcuts) {
    const unsigned parts = threads_;
    parallelFor(parts, threads_, 1, [&](std::size_t part, unsigned) {
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const NodeIndex v = chosen[i];
            for (const ContractionEdge& e : graph_.in(v))
                if (e.other % parts == part) graph_.dropOut(e.other, v);
            for (Shortcut& s : shortcuts[i])
                if (s.from % parts == part)
                    s.added = graph_.mergeOut(s.from, s.to, v, s.length, s.hops);
        }
    });
    parallelFor(parts, threads_, 1, [&](std::size_t part, unsigned) {
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const NodeIndex v = chosen[i];
            for (const ContractionEdge& e : graph_.out(v))
                if (e.other % parts == part) graph_.dropIn(e.other, v);
            for (const Shortcut& s : shortcuts[i])
                if (s.added && s.to % parts == part)
                    graph_.mirrorIn(s.from, s.to, v, s.length, s.hops);
        }
    });
}

// Positions for the nodes: any order in which every edge leads from a
// lower position to a higher one serves the searches, and contraction order
// is only one of them. Among the nodes whose lower neighbours all have their
// places, the lowest node index goes next, so that nodes near each other in
// the network (as its numbering tells) stay near each other in memory at
// every level, and a climb's first steps touch few cache lines.
void placeNodes(const std::vector<std::vector<HierarchyEdge>>& kept, Hierarchy& out) {
    const std::size_t n = kept.size();
    std::vector<std::uint32_t> below(n, 0);  // edges from nodes not yet placed
    for (const std::vector<HierarchyEdge>& list : kept)
        for (const HierarchyEdge& e : list) ++below[e.head];
    std::priority_queue<NodeIndex, std::vector<NodeIndex>, std::greater<NodeIndex>> ready;
    for (std::size_t v = 0; v < n; ++v)
        if (below[v] == 0) ready.push(static_cast<NodeIndex>(v));
    out.rank.assign(n, 0);
    out.node.assign(n, 0);
    std::uint32_t next = 0;
    while (!ready.empty()) {
        const NodeIndex v = ready.top();
        ready.pop();
        out.rank[v] = next;
        out.node[next++] = v;
        for (const HierarchyEdge& e : kept[v])
            if (--below[e.head] == 0) ready.push(e.head);
    }
}

bool Contraction::run(const HierarchyBuildOptions& options, Hierarchy& out) {
    const std::size_t n = graph_.nodeCount();
    parallelFor(n, threads_, kChunk, [&](std::size_t v, unsigned worker) {
        priority_[v] = estimate(static_cast<NodeIndex>(v), *searches_[worker]);
    });
    std::vector<NodeIndex> remaining(n);
    for (std::size_t v = 0; v < n; ++v) remaining[v] = static_cast<NodeIndex>(v);
    std::vector<std::vector<HierarchyEdge>> kept(n);
    std::vector<char> chosenFlag(n, 0);
    std::vector<NodeIndex> chosen, neighbours;
    std::vector<std::vector<Shortcut>> shortcuts;
    std::vector<char> neighbourFlag(n, 0);
    while (!remaining.empty()) {
        parallelFor(remaining.size(), threads_, kChunk * 16, [&](std::size_t i, unsigned) {
            chosenFlag[remaining[i]] = lowestAmongNeighbours(remaining[i]);
        });
        chosen.clear();
        std::size_t left = 0;
        for (NodeIndex v : remaining) {
            if (chosenFlag[v]) {
                chosen.push_back(v);
                inRound_[v] = 1;
            } else {
                remaining[left++] = v;
            }
        }
        remaining.resize(left);
        shortcuts.resize(std::max(shortcuts.size(), chosen.size()));
        parallelFor(chosen.size(), threads_, kChunk / 8, [&](std::size_t i, unsigned worker) {
            shortcuts[i].clear();
            shortcutsOf(chosen[i], kContractSettled, *searches_[worker],
                        [this](NodeIndex x) { return inRound_[x] != 0; },
                        [&](const Shortcut& s) { shortcuts[i].push_back(s); });
        });
        neighbours.clear();
        auto touch = [&](NodeIndex x, NodeIndex v) {
            depth_[x] = std::max(depth_[x], depth_[v] + 1);
            if (!neighbourFlag[x]) {
                neighbourFlag[x] = 1;
                neighbours.push_back(x);
            }
        };
        parallelFor(chosen.size(), threads_, kChunk / 8, [&](std::size_t i, unsigned) {
            keepEdges(chosen[i], kept[chosen[i]]);
        });
        for (NodeIndex v : chosen) {
            for (const ContractionEdge& e : graph_.out(v)) touch(e.other, v);
            for (const ContractionEdge& e : graph_.in(v)) touch(e.other, v);
        }
        changeLists(chosen, shortcuts);
        parallelFor(chosen.size(), threads_, kChunk, [&](std::size_t i, unsigned) {
            const NodeIndex v = chosen[i];
            graph_.release(v);
            inRound_[v] = 0;
            chosenFlag[v] = 0;
        });
        parallelFor(neighbours.size(), threads_, kChunk / 4, [&](std::size_t i, unsigned worker) {
            priority_[neighbours[i]] = estimate(neighbours[i], *searches_[worker]);
        });
        for (NodeIndex x : neighbours) neighbourFlag[x] = 0;
        if (options.progress && !options.progress(n - remaining.size(), n)) return false;
    }
    placeNodes(kept, out);
    out.firstEdge.assign(n + 1, 0);
    std::size_t total = 0;
    for (std::size_t p = 0; p < n; ++p) {
        out.firstEdge[p] = static_cast<std::uint32_t>(total);
        total += kept[out.node[p]].size();
    }
    out.firstEdge[n] = static_cast<std::uint32_t>(total);
    out.edges.assign(total, HierarchyEdge{});
    parallelFor(n, threads_, kChunk * 16, [&](std::size_t p, unsigned) {
        std::vector<HierarchyEdge>& list = kept[out.node[p]];
        // Edges up only, then both ways, then down only: a climb tests each
        // edge's way, and in this order the test changes its answer once.
        std::stable_sort(list.begin(), list.end(), [](const HierarchyEdge& x,
                                                      const HierarchyEdge& y) {
            return x.down() + 2 * !x.up() < y.down() + 2 * !y.up();
        });
        std::size_t at = out.firstEdge[p];
        for (HierarchyEdge e : list) {
            e.head = out.rank[e.head];
            if (e.shortcut()) e.data = out.rank[e.data];
            out.edges[at++] = e;
        }
        std::vector<HierarchyEdge>().swap(list);
    });
    return true;
}

// A bound on every finite shortest distance: a shortest route climbs from
// its source to its highest node m and then descends, so it is no longer
// than the longest climb ending at m plus the longest descent from m.
ExactLength distanceBound(const Hierarchy& h) {
    const std::size_t n = h.nodeCount();
    std::vector<ExactLength> climb(n, 0), descent(n, 0);
    auto add = [](ExactLength a, ExactLength b) {
        return std::min<ExactLength>(HierarchyEdge::kMaxLength, a + b);
    };
    ExactLength bound = 0;
    for (NodeIndex v = 0; v < n; ++v) {
        // Every edge into v from below was seen before v: its bounds are final.
        bound = std::max(bound, add(climb[v], descent[v]));
        for (std::uint32_t i = h.firstEdge[v]; i < h.firstEdge[v + 1]; ++i) {
            const HierarchyEdge& e = h.edges[i];
            ExactLength& up = climb[e.head];
            ExactLength& down = descent[e.head];
            if (e.up()) up = std::max(up, add(climb[v], e.length()));
            if (e.down()) down = std::max(down, add(descent[v], e.length()));
        }
    }
    return bound;
}

}  // namespace

HierarchyBuildStatus buildHierarchy(const LinkStore& links, const HierarchyBuildOptions& options,
                                    Hierarchy& out) {
    out = Hierarchy{};
    LengthScale scale;
    bool integral = true;
    const std::size_t n = links.nodeCount();
    for (NodeIndex v = 0; v < n; ++v) {
        links.forEachLink(v, [&](const ListEntry& entry) {
            if (usableArc(v, entry.to, entry.length)) {
                scale.widen(entry.length);
                integral = integral && std::floor(entry.length) == entry.length;
            }
            return true;
        });
    }
    // Every route is at most as long as all arcs together: when that sum
    // fits, so does every sum a search forms of two climbs.
    ExactLength sum = 0;
    bool fits = true;
    for (NodeIndex v = 0; v < n && fits; ++v) {
        links.forEachLink(v, [&](const ListEntry& entry) {
            if (!usableArc(v, entry.to, entry.length)) return true;
            const ExactLength units = scale.toExact(entry.length);
            fits = units <= HierarchyEdge::kMaxLength / 2 && sum + units <= HierarchyEdge::kMaxLength / 2;
            sum += fits ? units : 0;
            return fits;
        });
    }
    if (!fits) return HierarchyBuildStatus::kTooWide;
    Hierarchy built;
    built.scale = scale;
    built.integralLengths = integral;
    Contraction contraction(links, scale, options.threads);
    if (!contraction.run(options, built)) return HierarchyBuildStatus::kCancelled;
    built.distanceBound = distanceBound(built);
    out = std::move(built);
    return HierarchyBuildStatus::kDone;
}

}  // namespace viapath
