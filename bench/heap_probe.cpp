// Other queues measured beside the library's, through the library's own
// search loop (viapath::dijkstra): the same visiting order (distance, then
// arrival), so distances and predecessors must come out identical.
//
// FourAryEntryQueue: a 4-ary heap of (key, node) entries, no arrival table.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "binary_arrival_queue.h"
#include "heap_probe.h"
#include "paths/arrival_queue.h"
#include "paths/dijkstra.h"
#include "paths/float_bits.h"

namespace bench {

namespace {

struct KeyedNode {
    std::uint64_t key;
    viapath::NodeIndex node;
};

class FourAryEntryQueue {
public:
    struct Entry {
        viapath::NodeIndex node;
        float distance;
    };
    // The array is borrowed, and push does not check for room: it needs a slot for each entry
    // queued at once.
    explicit FourAryEntryQueue(KeyedNode* heap) : heap_(heap) {}
    bool empty() const { return size_ == 0; }
    void push(viapath::NodeIndex node, float distance) {
        // Distance bits on top and the arrival number below make one comparison settle both: equal
        // distances leave in order of arrival. Distance 1.0 as arrival 5 gives 0x3F80000000000005.
        // This needs distances >= 0, whose bits sort like their values.
        const KeyedNode item{(std::uint64_t{viapath::bitsOf(distance)} << 32) | arrivals_++, node};
        std::size_t at = size_++;
        while (at > 0) {
            // Children of slot p lie at 4p + 1 to 4p + 4, so slots 5 to 8 all lead to parent 1.
            const std::size_t parent = (at - 1) / 4;
            if (heap_[parent].key <= item.key) break;
            heap_[at] = heap_[parent];
            at = parent;
        }
        heap_[at] = item;
    }
    template <class Hint>
    Entry pop(const Hint&) {
        // Needs a non-empty queue, since size_ is decremented unchecked. The last entry is held
        // aside while smaller children move up into the gap, and is written once where it fits.
        const KeyedNode top = heap_[0];
        const KeyedNode last = heap_[--size_];
        std::size_t at = 0;
        for (;;) {
            const std::size_t first = at * 4 + 1;
            if (first >= size_) break;
            std::size_t best = first;
            // The last group may be incomplete: with 7 entries left, slot 1 has only children 5
            // and 6, and end is 7 instead of 9.
            const std::size_t end = std::min(first + 4, size_);
            for (std::size_t c = first + 1; c < end; ++c)
                if (heap_[c].key < heap_[best].key) best = c;
            if (last.key <= heap_[best].key) break;
            heap_[at] = heap_[best];
            at = best;
        }
        // When the entry taken was the only one, there is nothing to put back.
        if (size_ > 0) heap_[at] = last;
        return Entry{top.node, viapath::floatOf(static_cast<std::uint32_t>(top.key >> 32))};
    }
    // The top and its four children.
    std::size_t likelyNextCount() const { return size_ < 5 ? size_ : 5; }
    viapath::NodeIndex likelyNext(std::size_t k) const { return heap_[k].node; }

private:
    KeyedNode* heap_;
    std::size_t size_ = 0;
    std::uint32_t arrivals_ = 0;
};

struct FourAryEntryQueueMemory {
    std::vector<KeyedNode> heap;
    // The vector keeps its storage between searches. Resizing may move it, so a queue opened
    // earlier must not be used afterwards.
    void reserve(std::size_t arrivals) { heap.resize(arrivals); }
    FourAryEntryQueue open(float, const float*) { return FourAryEntryQueue(heap.data()); }
};

// One queue type on the library's arrays and loop.
template <class QueueMemory>
class QueueSearch final : public ProbeSearch {
public:
    explicit QueueSearch(const viapath::SearchGraph& g)
        : graph_(g), distance_(g.nodeCount), predecessor_(g.nodeCount) {
        // Reserved here so that room for one arrival per arc is already present when run is
        // called.
        queue_.reserve(g.arcCount());
    }
    void run(std::uint32_t source) override {
        const viapath::ArrayArcs<false> arcs{graph_.firstOut, graph_.arcs, graph_.typicalArcLength};
        viapath::dijkstra(arcs, graph_.nodeCount, source, distance_.data(), predecessor_.data(), queue_);
    }
    const std::vector<float>& distances() const override { return distance_; }
    const std::vector<std::uint32_t>& predecessors() const override { return predecessor_; }

private:
    // Copies the pointers and not the arrays behind them, so the caller must keep those alive.
    viapath::SearchGraph graph_;
    std::vector<float> distance_;
    std::vector<std::uint32_t> predecessor_;
    QueueMemory queue_;
};

}  // namespace

// The three factories differ only in the queue type; arrays and search loop are the same, so
// differences in time come from the queue.
std::unique_ptr<ProbeSearch> makeLibraryQueueSearch(const viapath::SearchGraph& g) {
    return std::make_unique<QueueSearch<viapath::ArrivalQueueMemory>>(g);
}

std::unique_ptr<ProbeSearch> makeBinaryHeapSearch(const viapath::SearchGraph& g) {
    return std::make_unique<QueueSearch<BinaryArrivalQueueMemory>>(g);
}

std::unique_ptr<ProbeSearch> makeFourAryEntrySearch(const viapath::SearchGraph& g) {
    return std::make_unique<QueueSearch<FourAryEntryQueueMemory>>(g);
}

// The offsets 7 and 9 are the lengths of the two prefixes. Any other argument is taken as a
// network name.
ProbeOptions probeOptions(int argc, char** argv, int defaultRounds) {
    ProbeOptions o;
    o.rounds = defaultRounds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) o.data = argv[i] + 7;
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0) o.rounds = std::atoi(argv[i] + 9);
        else o.names.push_back(argv[i]);
    }
    return o;
}

void forEachProbeNetwork(const ProbeOptions& options,
                         const std::function<void(const NetworkEntry&, const RoadNetwork&,
                                                  const ArcArrays&, const viapath::SearchGraph&)>& visit) {
    // Networks are visited in catalogue order, not in the order named, and with no names given
    // nothing is visited.
    for (const NetworkEntry& entry : catalogue(options.data, 4000000)) {
        if (std::find(options.names.begin(), options.names.end(), entry.name) == options.names.end())
            continue;
        const RoadNetwork net = entry.make();
        const ArcArrays arcs = arcsOf(net);
        std::vector<viapath::Arc> va;
        for (std::size_t e = 0; e < arcs.arcCount(); ++e) va.push_back(viapath::Arc{arcs.head[e], arcs.length[e]});
        // Summed in double because a float total over millions of arcs would lose small lengths.
        // Lengths 2, 4 and 9 give a typical length of 5; no arcs give 0 and avoid dividing by
        // zero.
        double total = 0;
        for (const viapath::Arc& a : va) total += a.length;
        const float typical =
            va.empty() ? 0.0f : static_cast<float>(total / static_cast<double>(va.size()));
        // The graph points into arcs and va, which die at the end of this pass, so visit must not
        // keep it.
        visit(entry, net, arcs,
              viapath::SearchGraph{arcs.firstOut.data(), va.data(), arcs.nodeCount, false, typical});
    }
}

}  // namespace bench
