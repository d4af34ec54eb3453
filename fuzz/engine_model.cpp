/*
 * Runs every call on a viapath engine and on a plain model side by side, and aborts with a message
 * at the first answer that differs. Nodes and links are only ever appended to the model, in call
 * order, so a search is described by its source and by how many of each existed when it ran. The
 * call wrappers predict return values. The check functions then test the engine's whole state
 * against the records. Distances and predecessors are read from the engine's own results, so their
 * correctness rests on checkSearch, while the via list is rebuilt after each successful stps.
 */
#include "engine_model.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "engine/engine.h"

namespace viapath::fuzz {

namespace {

constexpr float kUnreached = viapath::kUnreachedDistance;

// Tells whether an arc may take part in a search. NaN fails both comparisons and so needs no test
// of its own; zero and FLT_MAX itself are still usable, infinities and negative lengths are not.
bool usable(float length, std::int32_t from, std::int32_t to) {
    return from != to && length >= 0.0f && length <= FLT_MAX;
}

std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Comparing bits instead of values tells -0.0 from 0.0, which == treats as equal.
std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Exact equality of two results of pv; every one is a number, never NaN.
bool sameDouble(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

}  // namespace

// The environment is read once, on the first call; changing the variable later in the same process
// has no effect.
static bool tracing() {
    static const bool on = std::getenv("VIAPATH_FUZZ_TRACE") != nullptr;
    return on;
}

// The callers trace before they enter the engine, so after a crash the last line printed names the
// call that caused it. The arguments are evaluated only while tracing is on.
#define VIAPATH_FUZZ_TRACE(...)                          \
    do {                                                 \
        if (tracing()) std::fprintf(stderr, __VA_ARGS__); \
    } while (0)

// Takes a printf format and its arguments, and never returns: the abort ends the process at the
// first violation, with the state still as it was found.
void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("invariant violated: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// The float nearest to `length`, worked out on its own rather than by the
// library's conversion, so that a fault there shows: the significand is
// rounded to float precision in double arithmetic (nearbyint rounds halves to
// even, as IEEE conversion does), and only the rounded value, which a float
// holds exactly, is converted. Beyond the largest float: an infinity.
float modelLength(double length) {
    // NaN, zero and infinity have no usable exponent for ilogb and must leave before it is called.
    // The cast on the next line keeps the sign of a zero or an infinity.
    if (std::isnan(length)) return NAN;
    if (length == 0.0 || std::isinf(length)) return static_cast<float>(length);
    // Float precision: 24 significant bits, or a fixed step of 2^-149 for
    // subnormal floats.
    const int exponent = std::max(std::ilogb(length), -126);
    // The step is the distance between neighbouring floats at this size. For 16777217 the exponent
    // is 24 and the step 2; the quotient 8388608.5 is a tie, goes to the even 8388608 and gives
    // 16777216. For 1e-45 the exponent is held at -126, the step is 2^-149, and the quotient of
    // about 0.71 rounds up to one step.
    const double step = std::ldexp(1.0, exponent - 23);
    const double rounded = std::nearbyint(length / step) * step;
    // The range is tested after rounding, not before: 3.4028235e38 lies slightly above FLT_MAX but
    // rounds down to it and stays finite, while 3.5e38 becomes an infinity.
    if (std::fabs(rounded) > static_cast<double>(FLT_MAX)) return length > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(rounded);
}

// --- calls -------------------------------------------------------------------

void EngineModel::addNode(std::int32_t id) {
    // A known id is left alone, so order_ holds each id once and seq_ maps it to its position
    // there. The checks use that position as an index into their own arrays.
    if (seq_.emplace(id, order_.size()).second) order_.push_back(id);
}

// Stores self-links and links of unusable length too, because they still count for linkId and the
// link lists; checkSearch filters them out with usable.
void EngineModel::recordLink(std::int32_t linkId, std::int32_t a, std::int32_t b, double length,
                             std::int32_t direction) {
    addNode(a);
    addNode(b);
    links_.push_back(ModelLink{linkId, a, b, modelLength(length), direction});
}

// A refused direction must leave no trace. The model then records nothing, not even the two nodes,
// so a node that the engine had added would show up in the counts of checkIds.
void EngineModel::insLink(std::int32_t linkId, std::int32_t a, std::int32_t b, double length,
                          std::int32_t direction) {
    const bool expected = direction == 1 || direction == -1 || direction == 0;
    VIAPATH_FUZZ_TRACE("InsLink(%d, %d, %d, %a, %d)\n", linkId, a, b, length, direction);
    const bool got = engine_.insLink(linkId, a, b, length, direction);
    VIAPATH_FUZZ_EXPECT(got == expected, "InsLink(%d, %d, %d, %a, %d) gave %d", linkId, a, b,
                        length, direction, got);
    if (expected) recordLink(linkId, a, b, length, direction);
}

void EngineModel::stp(std::int32_t source) {
    const bool expected = hasNode(source);
    VIAPATH_FUZZ_TRACE("stp(%d)\n", source);
    const bool got = engine_.stp(source);
    VIAPATH_FUZZ_EXPECT(got == expected, "stp(%d) gave %d", source, got);
    // A refused stp keeps the earlier snapshot, as the engine must keep its earlier results. With
    // 3 nodes and 2 links recorded here, anything inserted later has a position of at least 3 or 2
    // and is known to be newer than the search.
    if (got) forward_ = Snapshot{true, source, order_.size(), links_.size()};
}

void EngineModel::stps(std::int32_t a, std::int32_t b) {
    const bool expected = hasNode(a) && hasNode(b);
    VIAPATH_FUZZ_TRACE("stps(%d, %d)\n", a, b);
    const bool got = engine_.stps(a, b);
    VIAPATH_FUZZ_EXPECT(got == expected, "stps(%d, %d) gave %d", a, b, got);
    // With a present the forward search has run, also when b is absent.
    if (hasNode(a)) forward_ = Snapshot{true, a, order_.size(), links_.size()};
    // Without b the reverse results and the via list are expected to stay as the last successful
    // stps left them.
    if (!got) return;
    reverse_ = Snapshot{true, b, order_.size(), links_.size()};
    // Must follow the engine's stps, since it reads the predecessors and distances which that call
    // has just written.
    rebuildExpectedVia(b);
}

// Node 0 addresses the via list, even when a node with id 0 exists: mode 0 gives its size, a
// positive mode the entry at that position counted from 1, and a negative one -2. For other nodes
// -2 means a bad mode or a missing node, and -1 means unreached or not listed.
void EngineModel::pi(std::int32_t node, std::int32_t mode) const {
    std::int32_t expected;
    if (node == 0) {
        if (mode == 0)
            expected = static_cast<std::int32_t>(via_.size());
        else if (mode > 0)
            expected = static_cast<std::size_t>(mode) <= via_.size() ? via_[mode - 1].id : -1;
        else
            expected = -2;
    } else if (mode != 1 && mode != -1 && mode != 0) {
        expected = -2;
    } else if (!hasNode(node)) {
        expected = -2;
    } else if (mode == 0) {
        expected = -1;
        for (std::size_t k = 0; k < via_.size(); ++k)
            if (via_[k].id == node) {
                expected = static_cast<std::int32_t>(k + 1);
                break;
            }
    } else {
        // The source is its own predecessor, so pi of the source gives the source itself. Since
        // ids may be negative, -1 can also be a real predecessor; reached keeps the two cases
        // apart here.
        const Result r = result(node, mode == 1);
        expected = r.reached ? r.pred : -1;
    }
    VIAPATH_FUZZ_TRACE("pi(%d, %d)\n", node, mode);
    const std::int32_t got = engine_.pi(node, mode);
    VIAPATH_FUZZ_EXPECT(got == expected, "pi(%d, %d) gave %d, expected %d", node, mode, got,
                        expected);
}

void EngineModel::pv(std::int32_t node, std::int32_t mode) const {
    // This value stands for each case that has no answer: a missing node, an unknown mode, an
    // empty list or a position past its end.
    double expected = -1.0;
    if (node == 0) {
        if (mode == 0 && !via_.empty()) expected = via_.back().total;
        if (mode > 0 && static_cast<std::size_t>(mode) <= via_.size())
            expected = via_[mode - 1].total;
    } else if (hasNode(node)) {
        if (mode == 1 || mode == -1) expected = result(node, mode == 1).distance;
        // Both distances are widened before they are added, so the sum is not rounded to float:
        // 16777216 and 1 give 16777217 here, where a float sum would give 16777216.
        if (mode == 0)
            expected = static_cast<double>(result(node, true).distance) +
                       static_cast<double>(result(node, false).distance);
    }
    VIAPATH_FUZZ_TRACE("pv(%d, %d)\n", node, mode);
    const double got = engine_.pv(node, mode);
    VIAPATH_FUZZ_EXPECT(sameDouble(got, expected), "pv(%d, %d) gave %a, expected %a", node, mode,
                        got, expected);
}

void EngineModel::linkId(std::int32_t a, std::int32_t b, std::int32_t direction) const {
    std::int32_t expected = -1;  // also a link id: the newest matching link decides
    bool found = false;
    if (direction == 1 || direction == -1) {
        // Walks from the newest link to the oldest and stops at the first match: if links 10 and
        // 12 were inserted in that order, both from 1 to 2, the answer is 12. Lengths and searches
        // play no part, so a link counts as soon as it is inserted.
        for (std::size_t i = links_.size(); i-- > 0 && !found;)
            for (const auto& arc : arcsOf(links_[i], direction == 1))
                if (arc.first == a && arc.second == b) {
                    expected = links_[i].linkId;
                    found = true;
                }
    }
    VIAPATH_FUZZ_TRACE("LinkID(%d, %d, %d)\n", a, b, direction);
    const std::int32_t got = engine_.linkId(a, b, direction);
    VIAPATH_FUZZ_EXPECT(got == expected, "LinkID(%d, %d, %d) gave %d, expected %d", a, b,
                        direction, got, expected);
}

// Positions are numbered from 1 in the order they are first asked for: two different points get 1
// and 2, and asking for the first again gives 1. Handing out a number makes no node, so order_ is
// untouched.
void EngineModel::posToId(double x, double y) {
    // Exact comparison: -0.0 is 0.0, every NaN is the same key.
    const auto key = [](double v) {
        if (std::isnan(v)) return std::uint64_t{0x7FF8000000000000u};
        return bitsOf(v == 0.0 ? 0.0 : v);
    };
    const auto k = std::make_pair(key(x), key(y));
    const auto found = positions_.find(k);
    const std::int32_t expected = found != positions_.end()
                                      ? found->second
                                      : static_cast<std::int32_t>(positions_.size() + 1);
    VIAPATH_FUZZ_TRACE("PosToID(%a, %a)\n", x, y);
    const std::int32_t got = engine_.posToId(x, y);
    VIAPATH_FUZZ_EXPECT(got == expected, "PosToID(%a, %a) gave %d, expected %d", x, y, got,
                        expected);
    // Does nothing for a position that is already stored, so its first number stays.
    positions_.emplace(k, expected);
}

// --- invariants ----------------------------------------------------------------

std::vector<std::pair<std::int32_t, std::int32_t>> EngineModel::arcsOf(const ModelLink& l,
                                                                       bool forward) {
    // Gives the arcs of a link as the forward or the reverse graph sees them. A link from 1 to 4
    // with direction 1 is {1, 4} forward and {4, 1} in reverse; direction -1 swaps the two. A
    // two-way link gives both arcs in either graph.
    const std::int32_t a = l.nodeA, b = l.nodeB;
    if (l.direction == 0) return {{a, b}, {b, a}};
    const bool aToB = (l.direction == 1) == forward;
    return {aToB ? std::make_pair(a, b) : std::make_pair(b, a)};
}

EngineModel::Result EngineModel::result(std::int32_t id, bool forward) const {
    const Network& net = engine_.network();
    const NodeIndex v = net.nodes().find(id);
    VIAPATH_FUZZ_EXPECT(v != kNoNode, "node %d is missing", id);
    const SearchResults& g = forward ? engine_.forwardResults() : engine_.reverseResults();
    const NodeIndex p = g.predecessorOf(v);
    // The distance is passed on even without a predecessor, because checkSearch tells unreached
    // nodes from nodes newer than the search by it.
    if (p == kNoNode) return Result{false, 0, g.distanceOf(v)};
    VIAPATH_FUZZ_EXPECT(p < net.nodes().size(), "node %d has a predecessor index %u out of range",
                        id, p);
    return Result{true, net.nodes().id(p), g.distanceOf(v)};
}

void EngineModel::checkIds() const {
    const Network& net = engine_.network();
    const std::size_t n = order_.size();
    // Both graphs must know every node, including those without a link in that direction.
    VIAPATH_FUZZ_EXPECT(net.nodes().size() == n && net.forward().nodeCount() == n &&
                            net.reverse().nodeCount() == n,
                        "node counts %zu / %zu / %zu, expected %zu", net.nodes().size(),
                        net.forward().nodeCount(), net.reverse().nodeCount(), n);
    for (const std::int32_t id : order_) {
        const NodeIndex v = net.nodes().find(id);
        VIAPATH_FUZZ_EXPECT(v != kNoNode && net.nodes().id(v) == id, "node %d not found", id);
        if (id == 0) continue;  // 0 selects the list forms of pi and pv
        // A predecessor whose id is -2 reads as -2: only then may pi answer it.
        const bool forwardMinusTwo = result(id, true).reached && result(id, true).pred == -2;
        const bool reverseMinusTwo = result(id, false).reached && result(id, false).pred == -2;
        VIAPATH_FUZZ_EXPECT((engine_.pi(id, 1) != -2 || forwardMinusTwo) &&
                                (engine_.pi(id, -1) != -2 || reverseMinusTwo) &&
                                engine_.pi(id, 0) != -2,
                            "pi calls node %d absent from a graph: pi(n, 1) %d, pi(n, -1) %d, "
                            "pi(n, 0) %d",
                            id, engine_.pi(id, 1), engine_.pi(id, -1), engine_.pi(id, 0));
    }
    // Ids next to existing ones, and the extremes, must be absent unless made.
    std::vector<std::int32_t> probes = {INT_MIN, INT_MAX, -1, 1, 99991};
    // INT_MAX is left out because adding 1 to it would overflow a signed integer.
    for (std::size_t k = 0; k < n && k < 8; ++k)
        if (order_[k] != INT_MAX) probes.push_back(order_[k] + 1);
    for (const std::int32_t id : probes) {
        // A probe may happen to be a node of this run, and 0 would select the via list, so neither
        // can be tested for absence.
        if (id == 0 || hasNode(id)) continue;
        VIAPATH_FUZZ_EXPECT(net.nodes().find(id) == kNoNode, "node %d exists unexpectedly", id);
        VIAPATH_FUZZ_EXPECT(engine_.pi(id, 1) == -2 && engine_.pi(id, -1) == -2 &&
                                engine_.pi(id, 0) == -2 && engine_.pv(id, 1) == -1.0 &&
                                engine_.pv(id, 0) == -1.0 && engine_.linkId(id, 1, 1) == -1,
                            "absent node %d answers as present", id);
    }
}

// Proves the results without running a second search. No usable arc may shorten a distance, every
// reached node needs an arc that gives exactly its distance, and every chain of predecessors must
// end at the source. The last condition is needed because nodes joined by zero-length links could
// otherwise justify each other in a circle.
void EngineModel::checkSearch(bool forward) const {
    const Snapshot& s = forward ? forward_ : reverse_;
    const char* name = forward ? "forward" : "reverse";
    const std::int32_t mode = forward ? 1 : -1;
    const std::size_t n = order_.size();
    std::vector<Result> r(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t id = order_[k];
        r[k] = result(id, forward);
        VIAPATH_FUZZ_EXPECT(!std::isnan(r[k].distance), "%s distance of %d is NaN", name, id);
        if (id != 0) {
            const std::int32_t p = engine_.pi(id, mode);
            VIAPATH_FUZZ_EXPECT(p == (r[k].reached ? r[k].pred : -1),
                                "pi(%d, %d) = %d disagrees with the %s graph", id, mode, p, name);
            const double d = engine_.pv(id, mode);
            VIAPATH_FUZZ_EXPECT(sameDouble(d, r[k].distance),
                                "pv(%d, %d) = %a disagrees with the %s graph", id, mode, d, name);
        }
        // Nodes that no search has covered hold distance 0 and no predecessor, unlike nodes a
        // search covered but did not reach, which hold kUnreached.
        if (!s.ran || k >= s.nodes) {
            VIAPATH_FUZZ_EXPECT(!r[k].reached && r[k].distance == 0.0f,
                                "%s: node %d, newer than the last search, holds %a / pred %d",
                                name, id, r[k].distance, r[k].pred);
        } else if (!r[k].reached) {
            VIAPATH_FUZZ_EXPECT(bitsOf(r[k].distance) == bitsOf(kUnreached),
                                "%s: unreached node %d has distance %a", name, id, r[k].distance);
        } else {
            const auto pred = seq_.find(r[k].pred);
            VIAPATH_FUZZ_EXPECT(pred != seq_.end() && pred->second < s.nodes,
                                "%s: predecessor %d of %d is not a node of the searched graph",
                                name, r[k].pred, id);
            VIAPATH_FUZZ_EXPECT(r[k].distance >= 0.0f && r[k].distance < kUnreached,
                                "%s: reached node %d has distance %a", name, id, r[k].distance);
            // Checked both ways: the source must be its own predecessor, and no other node may be.
            VIAPATH_FUZZ_EXPECT((r[k].pred == id) == (id == s.source),
                                "%s: node %d has predecessor %d, source %d", name, id, r[k].pred,
                                s.source);
        }
    }
    // Without a search the snapshot has no source, and the loop above has already checked that
    // every node is still blank.
    if (!s.ran) return;
    const std::size_t src = seq_.at(s.source);
    VIAPATH_FUZZ_EXPECT(r[src].reached && r[src].distance == 0.0f,
                        "%s: source %d has distance %a, reached %d", name, s.source,
                        r[src].distance, r[src].reached);
    // Needs the complete array r, so it cannot be part of the first loop. The walk further down
    // relies on it, because pred means nothing for an unreached node.
    for (std::size_t k = 0; k < s.nodes; ++k)
        if (r[k].reached)
            VIAPATH_FUZZ_EXPECT(r[seq_.at(r[k].pred)].reached, "%s: predecessor %d of %d unreached",
                                name, r[k].pred, order_[k]);

    // Triangle inequality over every usable link of the search, and for each
    // reached node a link from its predecessor that gives its distance.
    std::vector<char> justified(n, 0);
    // The source has distance 0 by definition and needs no arc to explain it.
    justified[src] = 1;
    // Links inserted after the search are left out, since they may well offer shorter routes that
    // the stored results cannot know.
    for (std::size_t i = 0; i < s.links; ++i) {
        const ModelLink& l = links_[i];
        for (const auto& arc : arcsOf(l, forward)) {
            if (!usable(l.length, arc.first, arc.second)) continue;
            const std::size_t u = seq_.at(arc.first), v = seq_.at(arc.second);
            if (!r[u].reached) continue;
            // Added in float so that it can be compared exactly with the stored distance: 16777216
            // plus 1 stays 16777216 here, and a sum in double would not match.
            const float sum = r[u].distance + l.length;
            // An unreached end holds kUnreached, so it passes only if the sum is at least that
            // large; a smaller sum means the search missed the node.
            VIAPATH_FUZZ_EXPECT(r[v].distance <= sum,
                                "%s from %d: link %d (%d -> %d, %a) would shorten %d: %a > %a",
                                name, s.source, l.linkId, arc.first, arc.second, l.length,
                                arc.second, r[v].distance, sum);
            // One matching link is enough, so among parallel links from the same predecessor the
            // longer ones do no harm.
            if (r[v].reached && r[v].pred == arc.first && r[v].distance == sum) justified[v] = 1;
        }
    }
    for (std::size_t k = 0; k < s.nodes; ++k)
        VIAPATH_FUZZ_EXPECT(!r[k].reached || justified[k],
                            "%s from %d: no link from %d gives %d its distance %a", name,
                            s.source, r[k].pred, order_[k], r[k].distance);

    // Following predecessors from any reached node ends at the source.
    std::vector<char> state(n, 0);  // 0 unknown, 1 leads to the source, 2 on the current walk
    state[src] = 1;
    std::vector<std::size_t> walk;
    for (std::size_t k = 0; k < s.nodes; ++k) {
        if (!r[k].reached) continue;
        std::size_t at = k;
        // Stops at a node already known to lead to the source, or at one marked 2 on this same
        // walk, which is a cycle. Marking the whole walk 1 afterwards means that no node is walked
        // twice.
        while (state[at] == 0) {
            state[at] = 2;
            walk.push_back(at);
            at = seq_.at(r[at].pred);
        }
        VIAPATH_FUZZ_EXPECT(state[at] == 1, "%s: the predecessors of %d form a cycle", name,
                            order_[k]);
        for (const std::size_t w : walk) state[w] = 1;
        walk.clear();
    }
}

// Rebuilds every node's list from all recorded links, not only those of the last search, and
// compares it entry by entry with the engine's, order included.
void EngineModel::checkStructure(bool forward) const {
    const Network& net = engine_.network();
    const LinkStore& g = net.forward();  // the reverse graph through the network
    const std::size_t n = order_.size();
    struct Entry {
        std::int32_t linkId;
        std::int32_t to;
        float length;
    };
    // Filled oldest first, whereas the engine lists the newest first; the comparison therefore
    // runs through each of these lists from its end.
    std::vector<std::vector<Entry>> lists(n);
    for (const ModelLink& l : links_)
        for (const auto& arc : arcsOf(l, forward))
            lists[seq_.at(arc.first)].push_back(Entry{l.linkId, arc.second, l.length});
    for (std::size_t k = 0; k < n; ++k) {
        const std::vector<Entry>& want = lists[k];
        std::size_t i = want.size();  // newest first
        std::vector<ListEntry> list;
        const auto keep = [&list](const ListEntry& e) {
            list.push_back(e);
            return true;
        };
        const NodeIndex v = net.nodes().find(order_[k]);
        if (forward)
            g.forEachLink(v, keep);
        else
            net.forEachReverseLink(v, keep);  // with the link ids it derives
        for (const ListEntry& rec : list) {
            // Must come before the decrement below, which would wrap an unsigned 0 to a huge
            // index.
            VIAPATH_FUZZ_EXPECT(i > 0, "node %d has more entries than links", order_[k]);
            const Entry& e = want[--i];
            VIAPATH_FUZZ_EXPECT(rec.to < net.nodes().size(), "entry of %d leads nowhere",
                                order_[k]);
            // Any NaN matches any other, as their bits may differ; all other lengths must agree
            // bit for bit, so a lost sign of -0.0 is noticed.
            const bool sameLength = std::isnan(e.length) ? std::isnan(rec.length)
                                                         : bitsOf(e.length) == bitsOf(rec.length);
            VIAPATH_FUZZ_EXPECT(rec.linkId == e.linkId && net.nodes().id(rec.to) == e.to &&
                                    sameLength,
                                "%s list of %d: entry (%d -> %d, %a), expected (%d -> %d, %a)",
                                forward ? "forward" : "reverse", order_[k], rec.linkId,
                                net.nodes().id(rec.to), rec.length, e.linkId, e.to, e.length);
        }
        // Whatever is left over here are links the engine's list does not contain.
        VIAPATH_FUZZ_EXPECT(i == 0, "node %d lacks %zu entries", order_[k], i);
    }
}

// Works out the via list from the results of both searches: collect the candidates, sort them,
// then drop as many from the front as the route to end has links. With five candidates and the
// route 1 -> 2 -> 3, two are dropped and three remain.
void EngineModel::rebuildExpectedVia(std::int32_t end) {
    via_.clear();
    for (const std::int32_t id : order_) {
        const Result f = result(id, true), r = result(id, false);
        // The reverse predecessor is the next node towards the end, so equal predecessors mean a
        // route that enters and leaves the node through the same neighbour. Such nodes are not
        // listed.
        if (f.reached && r.reached && f.pred != r.pred)
            via_.push_back(ViaEntry{f.distance + r.distance, id});
    }
    // Ascending total; equal totals in ascending id, the order of the walk.
    std::sort(via_.begin(), via_.end(), [](const ViaEntry& x, const ViaEntry& y) {
        // Ids are unique in the list, so no two entries compare equal and the order is fully
        // determined, although std::sort is not stable.
        return x.total < y.total || (x.total == y.total && x.id < y.id);
    });
    std::size_t links = 0;
    for (std::int32_t at = end;; ++links) {
        const Result f = result(at, true);
        if (!f.reached || f.pred == at) break;
        // This runs before checkSearch has ruled out cycles, so the count of steps is what keeps a
        // broken predecessor chain from looping forever.
        VIAPATH_FUZZ_EXPECT(links <= order_.size(), "the route to %d does not end", end);
        at = f.pred;
    }
    // The list can be shorter than the route; the minimum then empties it instead of erasing past
    // its end.
    via_.erase(via_.begin(), via_.begin() + static_cast<std::ptrdiff_t>(std::min(links, via_.size())));
}

void EngineModel::checkViaList() const {
    const std::size_t size = via_.size();
    VIAPATH_FUZZ_EXPECT(engine_.pi(0, 0) == static_cast<std::int32_t>(size),
                        "pi(0, 0) = %d, expected %zu", engine_.pi(0, 0), size);
    double previous = -INFINITY;
    for (std::size_t k = 1; k <= size; ++k) {
        const auto pos = static_cast<std::int32_t>(k);
        const std::int32_t id = engine_.pi(0, pos);
        const double total = engine_.pv(0, pos);
        VIAPATH_FUZZ_EXPECT(id == via_[k - 1].id && sameDouble(total, via_[k - 1].total),
                            "via entry %zu is (%a, %d), expected (%a, %d)", k, total, id,
                            static_cast<double>(via_[k - 1].total), via_[k - 1].id);
        VIAPATH_FUZZ_EXPECT(previous <= total, "via totals descend at entry %zu", k);
        previous = total;
        // Node 0 may be listed, but pi(0, 0) asks for the size of the list, so its position cannot
        // be queried.
        if (id != 0)
            VIAPATH_FUZZ_EXPECT(engine_.pi(id, 0) == pos, "pi(%d, 0) = %d, expected %d", id,
                                engine_.pi(id, 0), pos);
    }
    const auto past = static_cast<std::int32_t>(size + 1);
    VIAPATH_FUZZ_EXPECT(engine_.pi(0, past) == -1 && engine_.pv(0, past) == -1.0 &&
                            engine_.pi(0, -1) == -2 && engine_.pv(0, -1) == -1.0,
                        "via list answers past its end");
    const double last = size ? static_cast<double>(via_.back().total) : -1.0;
    VIAPATH_FUZZ_EXPECT(sameDouble(engine_.pv(0, 0), last), "pv(0, 0) = %a, expected %a",
                        engine_.pv(0, 0), last);
    // Covers the other half of the claim: nodes outside the list, including those inserted since
    // the last stps, must answer -1.
    std::unordered_set<std::int32_t> listed;
    for (const ViaEntry& e : via_) listed.insert(e.id);
    for (const std::int32_t id : order_) {
        if (id == 0) continue;
        if (!listed.count(id))
            VIAPATH_FUZZ_EXPECT(engine_.pi(id, 0) == -1, "pi(%d, 0) = %d for an unlisted node", id,
                                engine_.pi(id, 0));
    }
}

// Changes neither the model nor its expectations, so it can run after any call. The ids come first
// because the later checks look up nodes by them.
void EngineModel::check(bool structure) const {
    checkIds();
    checkSearch(true);
    checkSearch(false);
    checkViaList();
    if (structure) {
        checkStructure(true);
        checkStructure(false);
    }
}

}  // namespace viapath::fuzz
