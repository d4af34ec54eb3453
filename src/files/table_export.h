// Writing the all-sources table of a network: a plain job on the calling
// thread that reports its rows and asks whether to stop.
//
// File layout: no header; N rows, one per source node in ascending id order,
// each of N cells, one per node in ascending id order; little-endian.
//   mode 0: int32, the predecessor of the node on a shortest route from the
//           source; the source's own id in its own column; -1 unreached.
//   mode 1: float64, the node's float distance from the source widened
//           exactly; 0.0 for the source; VIAPATH_UNREACHED widened when
//           unreached.
//   other:  no cells, an empty file.
// Only the low 16 bits of mode count, read as a signed value (65536 is 0).
//
// Behaviour settled here:
// - The job writes to its own copy of the path and has no thread left when
//   it returns.
// - A file that cannot be created, or a write or close that fails (a full
//   disk, a pipe whose reader has gone), ends the job with that failure. A
//   write into such a pipe never raises SIGPIPE in the host (see
//   broken_pipe_guard.h).
// - The progress is asked before each row and once after the last: a stop
//   asked for after the last row still counts, although the file then holds
//   every row.
// - A node with id 0 gets its own predecessor in the mode-0 table, like any
//   other node.
// - After the job `lastRow` holds the results of the search from the last
//   source written (the highest id, or the last row before a stop); the
//   network does not change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_names.h"

namespace viapath {

class Network;
struct SearchResults;

class TableProgress {
public:
    // Asked before each row and once after the last; true stops the table
    // there (the rows written stay whole).
    virtual bool stopRequested() = 0;
    // `done` rows of `total` are written, counted from 1.
    virtual void rowsDone(std::size_t done, std::size_t total) = 0;

protected:
    ~TableProgress() = default;
};

enum class TableOutcome {
    kComplete,     // every row written and the file closed
    kStopped,      // the progress asked to stop; whole rows in the file
    kCannotCreate, // the file could not be created (or no path)
    kWriteFailed,  // a write or the close failed
    kNoMemory,     // memory for the rows ran out; the rows written are sound
};

struct TableResult {
    TableOutcome outcome;
    int error;  // the errno value of a file failure, 0 when the system gave none
};

// The low 16 bits of `mode`, read as a signed value.
std::int16_t tableMode(int mode);

// Writes the table to `path` (read in `encoding`) on the calling thread, its
// rows computed on `threads` threads (0: the default count, see
// jobs/table_rows.h).
TableResult writeTable(Network& network, SearchResults& lastRow, const char* path, int mode,
                       unsigned threads, TableProgress& progress,
                       NameEncoding encoding = NameEncoding::kSystem) noexcept;

// SaveStpFile: true only when the whole table was written (and, on
// Windows, then accepted with the dialog's button). On Windows the job runs
// behind the progress dialog (files/export_dialog.h); elsewhere nothing is
// shown and nobody stops it: it runs here and the finished table counts.
bool saveStpFile(Network& network, SearchResults& lastRow, const char* path, int mode) noexcept;

}  // namespace viapath
