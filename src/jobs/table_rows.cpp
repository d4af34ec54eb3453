#include "jobs/table_rows.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "base/little_endian.h"
#include "jobs/ordered_rows.h"
#include "jobs/thread_count.h"
#include "network/network.h"
#include "paths/arrival_queue.h"
#include "paths/search.h"

namespace viapath {
namespace {

// What every row needs and nobody changes while rows are computed.
struct TableInput {
    SearchGraph form;
    const std::vector<NodeIndex>* order;  // dense indices in ascending id order
    const NodeIds* nodes;
    CellKind kind;
    std::size_t n;
    std::size_t rowBytes;
};

void encodeRow(const TableInput& in, const float* distance, const NodeIndex* predecessor,
               unsigned char* out) {
    const std::vector<NodeIndex>& order = *in.order;
    if (in.kind == CellKind::kPredecessor) {
        for (std::size_t c = 0; c < in.n; ++c, out += 4) {
            const NodeIndex before = predecessor[order[c]];
            storeLEInt32(out, before == kNoNode ? -1 : in.nodes->id(before));
        }
    } else {
        for (std::size_t c = 0; c < in.n; ++c, out += 8)
            storeLEDouble(out, static_cast<double>(distance[order[c]]));
    }
}

// One computing thread's own search state.
struct Scratch {
    explicit Scratch(const TableInput& input)
        : in(input), distance(input.form.nodeCount), predecessor(input.form.nodeCount) {
        search.reserve(in.form.nodeCount, in.form.arcCount());
    }
    void compute(std::size_t row, unsigned char* out) {
        search.run(in.form, (*in.order)[row], distance.data(), predecessor.data());
        encodeRow(in, distance.data(), predecessor.data(), out);
    }
    const TableInput& in;
    ShortestPathSearch search;
    std::vector<float> distance;
    std::vector<NodeIndex> predecessor;
};

// Rows on the calling thread, searching straight into `lastRow`: the last
// row leaves it holding the search from the last source.
RowsOutcome singleThreaded(const TableInput& in, SearchResults& lastRow, RowSink& sink) {
    ShortestPathSearch search;
    search.reserve(in.form.nodeCount, in.form.arcCount());
    lastRow.reserve(in.n);
    std::vector<unsigned char> row(in.rowBytes);
    for (std::size_t r = 0; r < in.n; ++r) {
        if (sink.stopRequested()) return RowsOutcome::kStopped;
        search.run(in.form, (*in.order)[r], lastRow);
        encodeRow(in, lastRow.distance.data(), lastRow.predecessor.data(), row.data());
        if (!sink.writeRow(row.data(), row.size())) return RowsOutcome::kFailed;
        sink.rowWritten(r + 1);
    }
    return RowsOutcome::kComplete;
}

using ParallelRows = OrderedRows<Scratch, unsigned char>;

// Leaves the results of the search from the last delivered source in
// `lastRow`, as after a plain search from that node: in a worker's arrays,
// which need no allocation.
void finish(ParallelRows& rows, const TableInput& in, SearchResults& lastRow) {
    rows.finish();
    if (rows.delivered() > 0 && rows.hasWorker()) {
        Scratch& worker = rows.firstWorker();
        std::swap(lastRow.distance, worker.distance);
        std::swap(lastRow.predecessor, worker.predecessor);
        worker.search.run(in.form, (*in.order)[rows.delivered() - 1], lastRow);
    }
}

// What one helper allocates of its own: its Scratch (the queue's bucket ring,
// 16 KiB, lives in it), the search's queue (20 bytes per arrival it has room
// for, and the eighth more that its reserve() takes), its two result arrays
// (8 bytes per node) and its two row slots.
std::size_t helperScratchBytes(std::size_t nodes, std::size_t arcs, CellKind kind) {
    const std::size_t most = std::numeric_limits<std::size_t>::max() / 4;
    constexpr std::size_t perArrival = ArrivalQueueMemory::kBytesPerArrival;
    const std::size_t arrivals = ArrivalQueueMemory::arrivalsFor(nodes, arcs);
    const std::size_t arcBytes = arrivals > most / (2 * perArrival)
                                     ? most
                                     : perArrival * (arrivals + arrivals / 8 + 1);
    const std::size_t nodeBytes = nodes > most / 24 ? most : (8 + 2 * cellBytes(kind)) * nodes;
    return sizeof(Scratch) + arcBytes + nodeBytes;
}

}  // namespace

unsigned rowThreadCount(unsigned requested, std::size_t nodes, std::size_t arcs, CellKind kind) {
    unsigned t = requested != 0 ? requested : defaultThreadCount();
    t = std::min(t, kMostThreads);
    if (nodes < t) t = nodes == 0 ? 1 : static_cast<unsigned>(nodes);
    if (t > 1) {
        const std::size_t fit = kRowHelperScratchBudget / helperScratchBytes(nodes, arcs, kind);
        if (fit < t) t = fit < 2 ? 1 : static_cast<unsigned>(fit);
    }
    return t;
}

RowsOutcome writeTableRows(Network& network, SearchResults& lastRow, CellKind kind,
                           unsigned threads, RowSink& sink) {
    TableInput in{};
    try {
        in.form = network.forward().searchForm();
        in.order = &network.nodes().ascending();
    } catch (...) {
        return RowsOutcome::kFailed;
    }
    in.nodes = &network.nodes();
    in.kind = kind;
    in.n = network.nodes().size();
    in.rowBytes = in.n * cellBytes(kind);

    const unsigned wanted = rowThreadCount(threads, in.n, in.form.arcCount(), kind);
    if (wanted > 1) {
        std::unique_ptr<ParallelRows> rows;
        unsigned running = 0;
        try {
            rows = std::make_unique<ParallelRows>(in.n, in.rowBytes, std::size_t{2} * wanted);
            running = rows->start(wanted, [&in] { return std::make_unique<Scratch>(in); });
        } catch (...) {
            running = 0;
        }
        if (running > 0) {
            const RowsOutcome outcome = rows->deliver(sink);
            finish(*rows, in, lastRow);
            return outcome;
        }
        if (rows) finish(*rows, in, lastRow);
    }
    try {
        return singleThreaded(in, lastRow, sink);
    } catch (...) {
        return RowsOutcome::kFailed;
    }
}

}  // namespace viapath
