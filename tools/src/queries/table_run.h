// How `viapath table` has the library write the table, and what came of it:
// with the terminal's progress bar (the extended interface's export, which
// says why a file failed), or behind the library's own progress dialog.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

struct TableRun {
    enum Outcome { kComplete, kStopped, kFailed } outcome = kFailed;
    std::int64_t rowsDone = -1;  // whole rows written; -1 when not known
    std::string reason;          // kFailed: what went wrong
};

// The export with the progress bar on standard error when `draw`; Ctrl-C stops it.
TableRun runTerminalExport(const std::string& path, int mode, bool draw);

// The export behind the library's progress dialog (SaveStpFile). Throws
// Failure, saying why, when the dialog cannot be shown.
TableRun runDialogExport(const std::string& path, int mode);

}  // namespace tool
