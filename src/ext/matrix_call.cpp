/*
 * Checks a host's matrix request, turns its node ids into dense indices and has the rows computed
 * into a sink that passes them to a callback. The array form is built on the callback form: it
 * supplies a callback of its own, which copies a row to its place in the output. A nonzero answer
 * from a callback is remembered by the sink, and the call then ends as cancelled.
 */
#include "ext/matrix_call.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "ext/guarded_call.h"
#include "ext/network_queries.h"
#include "jobs/thread_count.h"

namespace viapath::ext {
namespace {

// Hands each row to the host; a nonzero answer stops before the next row.
class CallbackSink final : public MatrixSink {
public:
    CallbackSink(viapath_row_fn onRow, void* user) : onRow_(onRow), user_(user) {}
    bool stopRequested() override { return stopped_; }
    void takeRow(std::size_t row, const float* cells) override {
        if (onRow_(user_, static_cast<std::int32_t>(row), cells) != 0) stopped_ = true;
    }
    bool stopped() const { return stopped_; }

private:
    viapath_row_fn onRow_;
    void* user_;
    bool stopped_ = false;
};

// Reaches copyRow through the user pointer. It lives on matrixInto's stack, so it must not be used
// once matrixRows has returned.
struct CopyTarget {
    float* out;
    std::size_t cells;
};

int VIAPATH_CALL copyRow(void* user, std::int32_t row, const float* cells) {
    const auto* target = static_cast<const CopyTarget*>(user);
    // With no targets the output pointer may be null, so memcpy must not be reached. With 3
    // targets, row 2 starts at out + 6.
    if (target->cells != 0)
        std::memcpy(target->out + static_cast<std::size_t>(row) * target->cells, cells,
                    target->cells * sizeof(float));
    return 0;
}

int checkList(const std::int32_t* ids, std::int32_t count, const char* what) {
    if (count < 0) return fail(VIAPATH_E_ARGUMENT, "negative %s count %d", what, count);
    if (ids == nullptr && count > 0) return fail(VIAPATH_E_ARGUMENT, "no %s list", what);
    return VIAPATH_OK;
}

}  // namespace

int matrixRows(Engine& engine, const std::int32_t* sources, std::int32_t sourceCount,
               const std::int32_t* targets, std::int32_t targetCount, int threads,
               viapath_row_fn onRow, void* user) noexcept {
    return guardedCall([&] {
        if (const int s = checkList(sources, sourceCount, "source")) return s;
        if (const int s = checkList(targets, targetCount, "target")) return s;
        if (onRow == nullptr) return fail(VIAPATH_E_ARGUMENT, "no row callback");
        if (threads < 0) return fail(VIAPATH_E_ARGUMENT, "negative thread count %d", threads);
        std::vector<NodeIndex> from, to;
        std::int32_t missing = 0;
        // Sources are resolved first, so an unknown source is the one named when a target is
        // unknown too.
        if (!denseIndices(engine, sources, sourceCount, from, missing) ||
            !denseIndices(engine, targets, targetCount, to, missing))
            return fail(VIAPATH_E_NO_NODE, "node %d is not in the network", missing);
        if (from.empty()) return VIAPATH_OK;
        CallbackSink sink(onRow, user);
        const unsigned helpers = threads > 0 ? static_cast<unsigned>(threads) : defaultThreadCount();
        computeMatrix(engine, from, to, helpers, sink);
        if (sink.stopped()) return fail(VIAPATH_E_CANCELLED, "cancelled by the row callback");
        return VIAPATH_OK;
    });
}

int matrixInto(Engine& engine, const std::int32_t* sources, std::int32_t sourceCount,
               const std::int32_t* targets, std::int32_t targetCount, int threads,
               float* out) noexcept {
    clearLastError();
    if (sourceCount > 0 && targetCount > 0) {
        // The host's array must be addressable as a whole.
        const auto cells = static_cast<unsigned long long>(sourceCount) *
                           static_cast<unsigned long long>(targetCount);
        // The product is taken in 64 bits, where two positive 32-bit counts cannot overflow, and
        // the limit is divided rather than the product multiplied. With a 32-bit size_t, 40000 x
        // 40000 cells exceed the 1073741823 allowed.
        if (cells > std::numeric_limits<std::size_t>::max() / sizeof(float))
            return fail(VIAPATH_E_ARGUMENT, "%d x %d cells do not fit in memory", sourceCount,
                        targetCount);
        if (out == nullptr) return fail(VIAPATH_E_ARGUMENT, "no output array");
    }
    // A negative target count becomes 0 only here; matrixRows still gets the count as given and
    // refuses it.
    CopyTarget target{out, targetCount > 0 ? static_cast<std::size_t>(targetCount) : 0};
    return matrixRows(engine, sources, sourceCount, targets, targetCount, threads, copyRow, &target);
}

}  // namespace viapath::ext
