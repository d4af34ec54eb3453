// The rows of the all-sources table: one shortest-path search per source node
// in ascending id order, each row one cell per node in ascending id order.
//
// Rows are computed on several threads, each with its own search scratch and
// result arrays, and handed to the sink strictly in row order, so the bytes
// are the same for any number of threads. At most two rows per thread are in
// flight, never the whole table. The sink is asked whether to go on before
// each row; a row that has begun is always delivered whole.
//
// Afterwards `lastRow` holds the results of the search from the last source
// delivered, as after a plain search from that node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jobs/rows_outcome.h"

namespace viapath {

class Network;
struct SearchResults;

enum class CellKind {
    kPredecessor,  // int32: id of the node before, the source's own id, -1 unreached
    kDistance,     // float64: the float distance widened exactly
};

inline std::size_t cellBytes(CellKind kind) { return kind == CellKind::kPredecessor ? 4 : 8; }

class RowSink {
public:
    // Asked before each row starts; true stops the table there.
    virtual bool stopRequested() = 0;
    // One complete row of cellBytes × N bytes; false stops with a failure.
    virtual bool writeRow(const unsigned char* bytes, std::size_t size) = 0;
    // Row `rowNumber` (counted from 1) has been written.
    virtual void rowWritten(std::size_t rowNumber) = 0;

protected:
    ~RowSink() = default;
};

// threads: how many threads compute rows, as rowThreadCount() settles it; 1
// computes them on the calling thread alone. kFailed when memory runs out
// before the first row or the sink refuses a row.
RowsOutcome writeTableRows(Network& network, SearchResults& lastRow, CellKind kind,
                           unsigned threads, RowSink& sink);

// At most this many bytes of scratch for all row helpers together: a
// sixteenth of a 32-bit address space (256 MiB), where the network and the
// host need the rest; in a 64-bit process, a limit that no table reaches.
constexpr std::size_t kRowHelperScratchBudget =
    sizeof(void*) >= 8 ? (std::size_t{1} << 40) : (std::size_t{1} << 28);

// How many threads compute the rows of a table over `nodes` nodes and
// `arcs` arcs: `requested` when it is not 0, else defaultThreadCount()
// (jobs/thread_count.h). Never more than there are rows, nor more helpers
// than fit their scratch (about 23 bytes per arc and 8 per node each, plus
// two rows and 17 KiB) into kRowHelperScratchBudget: a large network in a 32-bit process
// gets fewer, down to the calling thread alone.
unsigned rowThreadCount(unsigned requested, std::size_t nodes, std::size_t arcs, CellKind kind);

}  // namespace viapath
