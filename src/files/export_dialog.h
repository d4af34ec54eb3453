// The table export behind a progress dialog, as SaveStpFile runs it on
// Windows: the dialog (an ExportView) runs modally on the calling thread and
// starts a worker that runs the job (table_export.h); the job's progress
// moves the bar and the caption, and the dialog's button stops it.
//
// Behaviour settled here:
// - The caller waits for the worker to end before it returns, also after a
//   cancel: no thread works on the network once the call has returned.
// - A file that cannot be created or written leaves the export incomplete:
//   the worker ends the dialog itself, the button never reads "OK" and the
//   result is false.
// - Completion and a press are settled by one atomic step on a byte holding
//   both flags (done, cancelled). The worker marks the table done before the
//   button reads "OK", so a press on "OK" always gives true. A press that
//   lands after the last row but before the worker has marked it done is a
//   cancel: the result is false although the file then holds every row.
// - Only the first "shown" report starts a worker: one export, one worker.
// - A view operation that throws is skipped and the export goes on: the
//   view only shows the export, and no exception ends the worker.
// - Percentages are row × 100 / N, truncated, computed without overflow.
#pragma once

#include "files/export_view.h"

namespace viapath {

class Network;
struct SearchResults;

struct ExportOptions {
    // Threads that compute rows; 0 lets the export choose (see
    // rowThreadCount in jobs/table_rows.h), 1 is the worker alone.
    // The bytes written are the same for every value.
    unsigned threads = 0;
};

// Writes the table (table_export.h) to `path` behind `view`. True only when
// the whole table was written and then accepted with the button. Never
// leaves a thread running.
bool saveStpFileWithView(Network& network, SearchResults& lastRow, const char* path, int mode,
                         ExportView& view, const ExportOptions& options = ExportOptions{}) noexcept;

}  // namespace viapath
