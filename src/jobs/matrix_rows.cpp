#include "jobs/matrix_rows.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "jobs/ordered_rows.h"
#include "jobs/target_search.h"
#include "network/network.h"

namespace viapath {
namespace {

struct MatrixInput {
    SearchGraph form;
    const std::vector<NodeIndex>& sources;
    const std::vector<NodeIndex>& targets;
    TargetSet targetSet;
};

// One helper's own search state: distances only, and each row's search ends
// once every target is settled.
struct MatrixWorker {
    explicit MatrixWorker(const MatrixInput& input) : in(input), distance(input.form.nodeCount) {
        search.reserve(in.form.nodeCount, in.form.arcCount());
    }
    void compute(std::size_t row, float* out) {
        if (in.targets.empty()) return;
        search.run(in.form, in.sources[row], in.targetSet, distance.data());
        // A reached node is always below kUnreachedDistance: the search only
        // accepts a strictly smaller candidate.
        for (const NodeIndex t : in.targets) {
            const float d = distance[t];
            *out++ = d == kUnreachedDistance ? std::numeric_limits<float>::infinity() : d;
        }
    }
    const MatrixInput& in;
    TargetSearch search;
    std::vector<float> distance;
};

// The sink's view of the rows, counted by position.
class Delivery {
public:
    explicit Delivery(MatrixSink& sink) : sink_(sink) {}
    bool stopRequested() { return sink_.stopRequested(); }
    bool writeRow(const float* cells, std::size_t) {
        sink_.takeRow(row_++, cells);
        return true;
    }
    void rowWritten(std::size_t) {}

private:
    MatrixSink& sink_;
    std::size_t row_ = 0;
};

RowsOutcome onCallingThread(const MatrixInput& in, MatrixSink& sink) {
    MatrixWorker worker(in);
    // Never empty, so that a row of no targets still has a valid address.
    std::vector<float> row(std::max<std::size_t>(in.targets.size(), 1));
    for (std::size_t r = 0; r < in.sources.size(); ++r) {
        if (sink.stopRequested()) return RowsOutcome::kStopped;
        worker.compute(r, row.data());
        sink.takeRow(r, row.data());
    }
    return RowsOutcome::kComplete;
}

}  // namespace

RowsOutcome computeMatrixRows(Network& network, const std::vector<NodeIndex>& sources,
                              const std::vector<NodeIndex>& targets, unsigned threads,
                              MatrixSink& sink) {
    const SearchGraph form = network.forward().searchForm();
    const MatrixInput in{form, sources, targets, TargetSet(form.nodeCount, targets)};
    const unsigned wanted =
        static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), sources.size()));
    if (wanted > 1) {
        using Rows = OrderedRows<MatrixWorker, float>;
        Rows rows(sources.size(), std::max<std::size_t>(targets.size(), 1),
                  std::size_t{2} * wanted);
        if (rows.start(wanted, [&in] { return std::make_unique<MatrixWorker>(in); }) > 0) {
            Delivery delivery(sink);
            return rows.deliver(delivery);
        }
    }
    return onCallingThread(in, sink);
}

}  // namespace viapath
