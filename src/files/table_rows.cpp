#include "files/table_rows.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/little_endian.h"
#include "network/network.h"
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
    explicit Scratch(const SearchGraph& form)
        : distance(form.nodeCount), predecessor(form.nodeCount) {
        search.reserve(form);
    }
    ShortestPathSearch search;
    std::vector<float> distance;
    std::vector<NodeIndex> predecessor;
};

// Rows on the calling thread, searching straight into the forward graph's
// own result arrays: the last row leaves the graph holding the search from the last source.
RowsOutcome singleThreaded(const TableInput& in, Graph& forward, RowSink& sink) {
    ShortestPathSearch search;
    search.reserve(in.form);
    std::vector<unsigned char> row(in.rowBytes);
    for (std::size_t r = 0; r < in.n; ++r) {
        if (sink.stopRequested()) return RowsOutcome::kStopped;
        search.run(in.form, (*in.order)[r], forward.distances(), forward.predecessors());
        encodeRow(in, forward.distances(), forward.predecessors(), row.data());
        if (!sink.writeRow(row.data(), row.size())) return RowsOutcome::kFailed;
        sink.rowWritten(r + 1);
    }
    return RowsOutcome::kComplete;
}

// Helpers compute rows into a ring of slots; the calling thread delivers
// them in order. Row r uses slot r % slots, so a helper waits until row
// r - slots has been delivered before it writes its slot.
class ParallelRows {
public:
    ParallelRows(const TableInput& in, std::size_t slotCount) : in_(in), slots_(slotCount) {
        for (Slot& s : slots_) s.bytes.resize(in.rowBytes);
    }

    // Starts up to `helpers` threads, each with the scratch it owns; returns
    // how many run. Memory or thread failures just mean fewer helpers.
    unsigned start(unsigned helpers) {
        try {
            scratch_.reserve(helpers);
            threads_.reserve(helpers);
        } catch (...) {
            return 0;
        }
        for (unsigned t = 0; t < helpers; ++t) {
            try {
                scratch_.push_back(std::make_unique<Scratch>(in_.form));
                Scratch* own = scratch_.back().get();
                threads_.emplace_back([this, own] { compute(*own); });
            } catch (...) {
                if (scratch_.size() > threads_.size()) scratch_.pop_back();
                break;
            }
        }
        return static_cast<unsigned>(threads_.size());
    }

    RowsOutcome deliver(RowSink& sink) {
        for (std::size_t r = 0; r < in_.n; ++r) {
            if (sink.stopRequested()) return RowsOutcome::kStopped;
            Slot& slot = slots_[r % slots_.size()];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                readyCv_.wait(lock, [&] { return slot.ready; });
            }
            if (!sink.writeRow(slot.bytes.data(), slot.bytes.size())) return RowsOutcome::kFailed;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.ready = false;
                delivered_ = r + 1;
            }
            freeCv_.notify_all();
            sink.rowWritten(r + 1);
        }
        return RowsOutcome::kComplete;
    }

    // Stops and joins the helpers; then leaves the results of the search from
    // the last delivered source in the forward graph.
    void finish(Graph& forward) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        freeCv_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        if (delivered_ > 0 && !scratch_.empty())
            scratch_[0]->search.run(in_.form, (*in_.order)[delivered_ - 1], forward.distances(),
                                    forward.predecessors());
    }

private:
    struct Slot {
        std::vector<unsigned char> bytes;
        bool ready = false;
    };

    void compute(Scratch& s) {
        for (;;) {
            std::size_t r;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (stop_ || next_ >= in_.n) return;
                r = next_++;
                freeCv_.wait(lock, [&] { return stop_ || r < delivered_ + slots_.size(); });
                if (stop_) return;
            }
            s.search.run(in_.form, (*in_.order)[r], s.distance.data(), s.predecessor.data());
            Slot& slot = slots_[r % slots_.size()];
            encodeRow(in_, s.distance.data(), s.predecessor.data(), slot.bytes.data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.ready = true;
            }
            readyCv_.notify_one();
        }
    }

    const TableInput& in_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable readyCv_;  // a slot became ready
    std::condition_variable freeCv_;   // a row was delivered, or stop
    std::size_t next_ = 0;             // next row to compute
    std::size_t delivered_ = 0;        // rows handed to the sink
    bool stop_ = false;
};

unsigned threadCount(unsigned requested, std::size_t n) {
    unsigned t = requested;
    if (t == 0) {
        // The delivering thread writes the file: leave it a core of its own,
        // or the helpers wait for it whenever the scheduler puts it aside.
        const unsigned cores = std::thread::hardware_concurrency();
        t = cores > 2 ? cores - 1 : cores;
    }
    if (t == 0) t = 1;
    if (n < t) t = static_cast<unsigned>(n);
    return t;
}

}  // namespace

RowsOutcome writeTableRows(Network& network, CellKind kind, unsigned threads, RowSink& sink) {
    Graph& forward = network.forward();
    TableInput in{};
    try {
        in.form = forward.searchForm();
        in.order = &network.nodes().ascending();
    } catch (...) {
        return RowsOutcome::kFailed;
    }
    in.nodes = &network.nodes();
    in.kind = kind;
    in.n = network.nodes().size();
    in.rowBytes = in.n * cellBytes(kind);

    const unsigned wanted = threadCount(threads, in.n);
    if (wanted > 1) {
        std::unique_ptr<ParallelRows> rows;
        unsigned running = 0;
        try {
            rows = std::make_unique<ParallelRows>(in, std::size_t{2} * wanted);
            running = rows->start(wanted);
        } catch (...) {
            running = 0;
        }
        if (running > 0) {
            const RowsOutcome outcome = rows->deliver(sink);
            rows->finish(forward);
            return outcome;
        }
        if (rows) rows->finish(forward);
    }
    try {
        return singleThreaded(in, forward, sink);
    } catch (...) {
        return RowsOutcome::kFailed;
    }
}

}  // namespace viapath
