// Writing the all-sources table of a network behind a progress view.
//
// File layout: no header; N rows, one per source node in ascending id order,
// each of N cells, one per node in ascending id order; little-endian.
//   mode 0: int32, the predecessor of the node on a shortest route from the
//           source; the source's own id in its own column; -1 unreached.
//   mode 1: float64, the node's float distance from the source widened
//           exactly; 0.0 for the source; 1e38f widened when unreached.
//   other:  no cells, an empty file.
// Only the low 16 bits of mode count, read as a signed value (65536 is 0).
//
// Behaviour settled here:
// - The caller waits for the worker to end before it returns, also after a
//   cancel, and the worker writes to its own copy of the path: no thread
//   works on the network once the call has returned.
// - A file that cannot be created, or a write or close that fails (a full
//   disk, a pipe whose reader has gone), leaves the export incomplete: the
//   worker ends the dialog itself, the button never reads "OK" and the
//   result is false. A write into such a pipe never raises SIGPIPE in the
//   host (see broken_pipe_guard.h).
// - Completion and a press are settled by one atomic step on a byte holding
//   both flags (done, cancelled). The worker marks the table done before the
//   button reads "OK", so a press on "OK" always gives true. A press that
//   lands after the last row but before the worker has marked it done is a
//   cancel: the result is false although the file then holds every row.
// - Only the first "shown" report starts a worker: one export, one worker.
// - A view operation that throws is skipped and the export goes on: the
//   view only shows the export, and no exception ends the worker.
// - A node with id 0 gets its own predecessor in the mode-0 table, like any
//   other node.
// - After the export `lastRow` holds the results of the search from the last
//   source written (the highest id, or the last row before a cancel); the
//   network does not change.
// - Percentages are row × 100 / N, truncated, computed without overflow.
#pragma once

#include "files/export_view.h"

namespace viapath {

class Network;
struct SearchResults;

struct ExportOptions {
    // Threads that compute rows; 0 lets the export choose (see
    // rowThreadCount in table_rows.h), 1 is the worker alone.
    // The bytes written are the same for every value.
    unsigned threads = 0;
};

// Writes the table of every node's search results (rows and columns in
// ascending node id) to `path`. mode's low 16 bits, as a signed value: 0
// predecessor ids (int32 cells), 1 distances (float64 cells), any other an
// empty file. True only when the whole table was written and then accepted
// with the button. Never leaves a thread running. `lastRow` is left with the
// search from the last source written, as after a plain search from it.
bool saveStpFileWithView(Network& network, SearchResults& lastRow, const char* path, int mode,
                         ExportView& view, const ExportOptions& options = ExportOptions{}) noexcept;

// SaveStpFile as every host sees it: saveStpFileWithView behind the
// platform's own view (the progress dialog on Windows, a view that accepts
// the finished table by itself elsewhere).
bool saveStpFile(Network& network, SearchResults& lastRow, const char* path, int mode) noexcept;

}  // namespace viapath
