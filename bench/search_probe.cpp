// Layouts of the search's per-node data measured beside the library's search,
// on the same arrays, with the same queue order: every variant must give the
// library's distances and predecessors bit for bit, then all are timed in
// turn, round after round (medians), beside the breadth-first floor.
//
//   viapath_bench_search_probe [--data=DIR] [--rounds=N] NETWORK...
//
// Variants: "sep" the library's arrays (distance, predecessor, first-out
// apart); "df" one record of distance and first-out offset; "dp" one record
// of distance and predecessor; "+settle" the predecessor written when a node
// is settled, from the arrival's source in the arrival table; "+aheadK" the
// record of the target K arcs ahead fetched in the arc loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "paths/arrival_queue.h"
#include "paths/dijkstra.h"
#include "paths/float_bits.h"
#include "heap_probe.h"

namespace {

using viapath::NodeIndex;
using viapath::bitsOf;
using viapath::floatOf;

// The library's heap with a payload per arrival instead of the bare node.
template <class Payload>
class Queue {
public:
    // The caller owns both arrays. heap needs one slot more than the number of pushes, as slot 0
    // stays unused so that entry i has the children 2i and 2i + 1; of needs one slot per push.
    Queue(std::uint64_t* heap, Payload* of) : heap_(heap), of_(of) {}
    bool empty() const { return size_ == 0; }
    void push(Payload p, float distance) {
        of_[arrivals_] = p;
        // The distance's bits fill the high half and the arrival number the low half. Bits of
        // non-negative floats sort like the floats (1.0 is 0x3F800000, 2.0 is 0x40000000), so one
        // integer comparison orders by distance and, on a tie, by earlier arrival.
        const std::uint64_t key = (std::uint64_t{bitsOf(distance)} << 32) | arrivals_++;
        std::size_t at = ++size_;
        // Moves larger parents down and writes the key once, into the gap that remains.
        for (; at > 1 && heap_[at / 2] > key; at /= 2) heap_[at] = heap_[at / 2];
        heap_[at] = key;
    }
    // The queue must not be empty. Only the key leaves the heap; its payload stays in of_, since
    // arrival numbers are not reused, so of(key) still works after the pop.
    std::uint64_t pop() {
        const std::uint64_t top = heap_[1];
        const std::uint64_t last = heap_[size_--];
        std::size_t at = 1;
        for (;;) {
            std::size_t child = at * 2;
            // size_ is already the reduced count. With two children the comparison adds 0 or 1 to
            // pick the smaller; child == size_ is a lone left child, and anything beyond means a
            // leaf.
            if (child < size_) child += heap_[child + 1] < heap_[child];
            else if (child > size_) break;
            if (last <= heap_[child]) break;
            heap_[at] = heap_[child];
            at = child;
        }
        heap_[at] = last;
        return top;
    }
    const Payload& of(std::uint64_t key) const { return of_[static_cast<std::uint32_t>(key)]; }
    // Slot 1 is the next to pop if nothing smaller arrives, and the one after it sits in slot 2 or
    // 3.
    std::size_t likelyNextCount() const { return size_ < 3 ? size_ : 3; }
    const Payload& likelyNext(std::size_t k) const { return of(heap_[k + 1]); }

private:
    std::uint64_t* heap_;
    Payload* of_;
    std::size_t size_ = 0;
    std::uint32_t arrivals_ = 0;
};

struct FromTo {
    NodeIndex node, from;
};
struct DistFirst {
    float distance;
    std::uint32_t first;
};
struct DistPred {
    float distance;
    NodeIndex predecessor;
};


// Working memory that the variants share, allocated once per network so that timing a search
// includes no allocation. With non-negative lengths each arc is scanned at most once, when its
// source settles, and pushes at most once, so one payload per arc suffices.
struct Scratch {
    std::vector<std::uint64_t> heap;
    std::vector<FromTo> fromTo;
    std::vector<NodeIndex> nodeOf;
    // One record more than there are nodes: the last supplies the end offset of the final node's
    // arcs.
    std::vector<DistFirst> df;
    std::vector<DistPred> dp;
    std::vector<float> distance;
    std::vector<NodeIndex> predecessor;
    Scratch(std::size_t n, std::size_t arcs)
        : heap(arcs + 1), fromTo(arcs), nodeOf(arcs), df(n + 1), dp(n), distance(n), predecessor(n) {}
};

template <bool kSettle>
using PayloadOf = std::conditional_t<kSettle, FromTo, NodeIndex>;
inline NodeIndex nodeOf(NodeIndex p) { return p; }
inline NodeIndex nodeOf(const FromTo& p) { return p.node; }
template <bool kSettle>
Queue<PayloadOf<kSettle>> openQueue(Scratch& s) {
    if constexpr (kSettle) return Queue<FromTo>(s.heap.data(), s.fromTo.data());
    else return Queue<NodeIndex>(s.heap.data(), s.nodeOf.data());
}

template <int kAhead>
inline void fetchAhead(const viapath::Arc* arc, const viapath::Arc* last, const void* base,
                       std::size_t stride) {
    // Near the end of the list the fetch clamps to the last arc: 2 ahead from the third of four
    // arcs fetches the fourth's target. last must therefore point at a real arc, which holds
    // because the callers are inside a loop over a non-empty range.
    if (kAhead > 0) {
        const viapath::Arc* a = arc + kAhead < last ? arc + kAhead : last;
        __builtin_prefetch(static_cast<const char*>(base) + a->to * stride);
    }
}

// Separate arrays; the predecessor on improvement or on settling.
template <bool kSettle, int kAhead>
void searchSeparate(const viapath::SearchGraph& g, NodeIndex source, Scratch& s) {
    const std::size_t n = g.nodeCount;
    float* distance = s.distance.data();
    NodeIndex* predecessor = s.predecessor.data();
    // Every run starts with a full reset, which is part of the time measured.
    std::fill(distance, distance + n, viapath::kUnreachedDistance);
    std::fill(predecessor, predecessor + n, viapath::kNoNode);
    distance[source] = 0.0f;
    predecessor[source] = source;
    using Payload = PayloadOf<kSettle>;
    auto queue = openQueue<kSettle>(s);
    // The source is settled without going through the queue. After that, each turn scans the arcs
    // of one node and then pops until the next node to settle turns up.
    for (NodeIndex settled = source;;) {
        const float base = distance[settled];
        const viapath::Arc* const end = g.arcs + g.firstOut[settled + 1];
        for (const viapath::Arc* arc = g.arcs + g.firstOut[settled]; arc != end; ++arc) {
            fetchAhead<kAhead>(arc, end - 1, distance, sizeof(float));
            const NodeIndex target = arc->to;
            const float candidate = base + arc->length;
            // Strict, so that on equal distance the first arrival keeps the node. This fixes the
            // predecessor among ties, and a node never has two queue entries with the same
            // distance.
            if (!(candidate < distance[target])) continue;
            distance[target] = candidate;
            if constexpr (kSettle) {
                queue.push(FromTo{target, settled}, candidate);
            } else {
                predecessor[target] = settled;
                queue.push(target, candidate);
            }
            __builtin_prefetch(g.firstOut + target);
        }
        for (;;) {
            if (queue.empty()) return;
            const std::uint64_t key = queue.pop();
            const Payload& p = queue.of(key);
            const NodeIndex v = nodeOf(p);
            // Improved nodes leave their older entries in the queue. An entry counts only if its
            // distance bits are still the node's: pushed at 9 and then at 7, the node settles on 7
            // and the entry for 9 is skipped later.
            if (bitsOf(distance[v]) == static_cast<std::uint32_t>(key >> 32)) {
                // The matching entry came from the last improvement, so its from is the same
                // predecessor that the other mode writes during the scan.
                if constexpr (kSettle) predecessor[v] = p.from;
                settled = v;
                break;
            }
        }
        // Fetches for the coming pops: the distance for the staleness check, the arcs for the
        // scan. These are hints and do not change the result.
        const std::size_t likely = queue.likelyNextCount();
        if (likely > 0) __builtin_prefetch(distance + nodeOf(queue.likelyNext(0)));
        for (std::size_t k = 0; k < likely; ++k)
            __builtin_prefetch(g.arcs + g.firstOut[nodeOf(queue.likelyNext(k))]);
    }
}

// One record of distance and first-out offset per node; the predecessor apart.
template <bool kSettle, int kAhead>
void searchDistFirst(const viapath::SearchGraph& g, NodeIndex source, Scratch& s) {
    const std::size_t n = g.nodeCount;
    DistFirst* rec = s.df.data();
    NodeIndex* predecessor = s.predecessor.data();
    // Offsets are copied in on each run along with the reset. The loop includes n, whose record
    // ends the arcs of node n - 1.
    for (std::size_t v = 0; v <= n; ++v) rec[v] = DistFirst{viapath::kUnreachedDistance, g.firstOut[v]};
    std::fill(predecessor, predecessor + n, viapath::kNoNode);
    rec[source].distance = 0.0f;
    predecessor[source] = source;
    using Payload = PayloadOf<kSettle>;
    auto queue = openQueue<kSettle>(s);
    for (NodeIndex settled = source;;) {
        const float base = rec[settled].distance;
        const viapath::Arc* const end = g.arcs + rec[settled + 1].first;
        for (const viapath::Arc* arc = g.arcs + rec[settled].first; arc != end; ++arc) {
            fetchAhead<kAhead>(arc, end - 1, rec, sizeof(DistFirst));
            const NodeIndex target = arc->to;
            const float candidate = base + arc->length;
            if (!(candidate < rec[target].distance)) continue;
            rec[target].distance = candidate;
            if constexpr (kSettle) {
                queue.push(FromTo{target, settled}, candidate);
            } else {
                predecessor[target] = settled;
                queue.push(target, candidate);
            }
        }
        for (;;) {
            if (queue.empty()) {
                // main compares s.distance, so the result is copied out of the records; the copy
                // falls within the timed run.
                float* distance = s.distance.data();
                for (std::size_t v = 0; v < n; ++v) distance[v] = rec[v].distance;
                return;
            }
            const std::uint64_t key = queue.pop();
            const Payload& p = queue.of(key);
            const NodeIndex v = nodeOf(p);
            if (bitsOf(rec[v].distance) == static_cast<std::uint32_t>(key >> 32)) {
                if constexpr (kSettle) predecessor[v] = p.from;
                settled = v;
                break;
            }
        }
        const std::size_t likely = queue.likelyNextCount();
        // Reading first loads the record itself, so the distance needs no fetch of its own.
        for (std::size_t k = 0; k < likely; ++k)
            __builtin_prefetch(g.arcs + rec[nodeOf(queue.likelyNext(k))].first);
    }
}

// One record of distance and predecessor per node; first-out apart.
template <int kAhead>
void searchDistPred(const viapath::SearchGraph& g, NodeIndex source, Scratch& s) {
    const std::size_t n = g.nodeCount;
    DistPred* rec = s.dp.data();
    std::fill(rec, rec + n, DistPred{viapath::kUnreachedDistance, viapath::kNoNode});
    rec[source] = DistPred{0.0f, source};
    Queue<NodeIndex> queue(s.heap.data(), s.nodeOf.data());
    for (NodeIndex settled = source;;) {
        const float base = rec[settled].distance;
        const viapath::Arc* const end = g.arcs + g.firstOut[settled + 1];
        for (const viapath::Arc* arc = g.arcs + g.firstOut[settled]; arc != end; ++arc) {
            fetchAhead<kAhead>(arc, end - 1, rec, sizeof(DistPred));
            const NodeIndex target = arc->to;
            const float candidate = base + arc->length;
            if (!(candidate < rec[target].distance)) continue;
            // Distance and predecessor share a record, so an improvement writes both in one place.
            rec[target] = DistPred{candidate, settled};
            queue.push(target, candidate);
            __builtin_prefetch(g.firstOut + target);
        }
        for (;;) {
            if (queue.empty()) {
                // Both results are unpacked into the separate arrays that main compares.
                for (std::size_t v = 0; v < n; ++v) {
                    s.distance[v] = rec[v].distance;
                    s.predecessor[v] = rec[v].predecessor;
                }
                return;
            }
            const std::uint64_t key = queue.pop();
            const NodeIndex v = queue.of(key);
            if (bitsOf(rec[v].distance) == static_cast<std::uint32_t>(key >> 32)) {
                settled = v;
                break;
            }
        }
        const std::size_t likely = queue.likelyNextCount();
        if (likely > 0) __builtin_prefetch(rec + queue.likelyNext(0));
        for (std::size_t k = 0; k < likely; ++k) __builtin_prefetch(g.arcs + g.firstOut[queue.likelyNext(k)]);
    }
}

struct Variant {
    std::string name;
    std::function<void(const viapath::SearchGraph&, NodeIndex, Scratch&)> run;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace bench;
    const ProbeOptions options = probeOptions(argc, argv, 11);
    const std::vector<Variant> variants = {
        {"sep", searchSeparate<false, 0>},          {"sep+settle", searchSeparate<true, 0>},
        {"sep+ahead1", searchSeparate<false, 1>},   {"sep+ahead2", searchSeparate<false, 2>},
        {"df", searchDistFirst<false, 0>},          {"df+settle", searchDistFirst<true, 0>},
        {"df+ahead1", searchDistFirst<false, 1>},   {"df+settle+ahead1", searchDistFirst<true, 1>},
        {"dp", searchDistPred<0>},                  {"dp+ahead1", searchDistPred<1>},
    };
    int status = 0;
    forEachProbeNetwork(options, [&](const NetworkEntry& entry, const RoadNetwork& net, const ArcArrays& arcs,
                                     const viapath::SearchGraph& g) {
        const std::size_t n = arcs.nodeCount;
        Scratch s(n, arcs.arcCount());
        viapath::ArrivalQueueMemory libraryQueue;
        libraryQueue.reserve(arcs.arcCount());
        std::vector<float> dist(n);
        std::vector<NodeIndex> pred(n);
        auto library = [&](NodeIndex src) {
            viapath::dijkstra(viapath::ArrayArcs<false>{g.firstOut, g.arcs, g.typicalArcLength}, n, src, dist.data(),
                              pred.data(), libraryQueue);
        };
        const auto floor = makeBfsFloor(arcs);
        const auto sources = pickSources(net, 16, 4242);
        std::size_t differ = 0;
        // Agreement is checked before any timing. Each variant overwrites s, so its arrays are
        // compared right after the run. A node can add 2 to differ, one for the distance and one
        // for the predecessor.
        for (std::int32_t id : sources) {
            const auto src = static_cast<NodeIndex>(id - 1);
            library(src);
            for (const Variant& v : variants) {
                v.run(g, src, s);
                for (std::size_t k = 0; k < n; ++k)
                    differ += (bitsOf(s.distance[k]) != bitsOf(dist[k])) + (s.predecessor[k] != pred[k]);
            }
        }
        // Slot 0 is the library, slot 1 the floor and slot k + 2 variant k.
        std::vector<std::vector<double>> times(variants.size() + 2);
        // Adds one sample: the mean microseconds per search over the whole set of sources.
        auto timeOne = [&](std::vector<double>& into, auto&& one) {
            const auto t0 = std::chrono::steady_clock::now();
            for (std::int32_t id : sources) one(static_cast<NodeIndex>(id - 1));
            into.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                           static_cast<double>(sources.size()));
        };
        // Each round times every contender once, so a slow drift in machine speed is spread over
        // them instead of hitting one.
        for (int r = 0; r < options.rounds; ++r) {
            timeOne(times[0], library);
            timeOne(times[1], [&](NodeIndex src) { floor->run(src); });
            for (std::size_t k = 0; k < variants.size(); ++k)
                timeOne(times[k + 2], [&](NodeIndex src) { variants[k].run(g, src, s); });
        }
        // Takes a copy, so sorting leaves the samples as they were; v must not be empty. For an
        // even count it returns the upper middle, such as index 2 of 4.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double lib = median(times[0]), bfs = median(times[1]);
        std::printf("%s: differing %zu; library %.0f us (%.2f x floor %.0f us)\n", entry.name.c_str(), differ,
                    lib, lib / bfs, bfs);
        // A library ratio below 1 means the variant was faster than the library.
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const double t = median(times[k + 2]);
            std::printf("  %-18s %8.0f us  / library %.3f  / floor %.2f\n", variants[k].name.c_str(), t,
                        t / lib, t / bfs);
        }
        // One disagreement on any network makes the exit status nonzero; timings have no effect on
        // it.
        status |= differ != 0;
    });
    return status;
}
