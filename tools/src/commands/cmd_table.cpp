// viapath table FILE.topo OUT [--mode pred|dist] [--dialog]
#include <cstdio>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "outputs/disk_space.h"
#include "outputs/native_file.h"
#include "queries/table_run.h"
#include "queries/table_target.h"

namespace tool {
namespace {

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again: "a" to "aa" turns "aba" into "aabaa". An empty from would match everywhere and is left
// alone.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int runTable(Args& args) {
    const bool json = args.flag("--json");
    const bool dialog = args.flag("--dialog");
    const std::string modeText = args.option("--mode", "pred");
    const auto& pos = args.positionals(2, 2);
    // This number is what both exports take, and it also decides the size of an entry below.
    int mode;
    if (modeText == "pred")
        mode = 0;
    else if (modeText == "dist")
        mode = 1;
    else
        fail(kUsage, "--mode is pred (predecessor ids) or dist (distances), not " + modeText);
    const std::string path = pos[0], out = pos[1];
    TableTarget target(out, path);
    const LoadedNetwork net = loadNetwork("table", path);
    const std::int64_t n = net.report.nodes;
    // Predecessors are 4-byte integers and distances 8-byte doubles: 1000 nodes give rows of 4000
    // or 8000 bytes. The sizes are doubles because entries times n squared could overflow an
    // integer.
    const double rowBytes = (mode == 0 ? 4.0 : 8.0) * static_cast<double>(n);
    const double tableBytes = rowBytes * static_cast<double>(n);
    // A streamed table leaves no file whose space could be checked beforehand or measured
    // afterwards.
    if (!target.streams())
        checkDiskSpace("the table", target.directory(), out, tableBytes, target.replaces());

    // The dialog's SaveStpFile takes a narrow name; viapath_save_table UTF-8.
    const std::string written = dialog ? target.narrowWritePath() : target.writePath();
    // Progress is drawn only on a terminal and not with --json. The outcome in run decides below
    // whether the target is committed, kept or left.
    TableRun run = dialog ? runDialogExport(written, mode)
                          : runTerminalExport(written, mode, !json && stderrIsTerminal());
    // Whole rows as the file holds them, whatever the export believes.
    std::int64_t rows = run.rowsDone;
    // The cast drops an unfinished row: 10500 bytes at 4000 a row count as 2. An empty network has
    // rowBytes 0 and must not reach the division.
    if (!target.streams() && rowBytes > 0)
        rows = static_cast<std::int64_t>(target.bytesWritten() / rowBytes);
    if (run.outcome == TableRun::kComplete) rows = n;
    // SaveStpFile's false is Cancel or a failed write; a full disk is the write.
    if (dialog && run.outcome == TableRun::kStopped && !target.streams() &&
        freeBytes(target.directory()) < rowBytes) {
        // Free space below one row is taken as the sign of a failed write. Changing the outcome
        // here, before commit and keep, also sends it to the failure message.
        run.outcome = TableRun::kFailed;
        run.reason = "the disk is full";
    }
    // Only a complete table is committed, and only a stopped one is kept as a partial file; a
    // failed run does neither.
    if (run.outcome == TableRun::kComplete) target.commit();
    const std::string kept = run.outcome == TableRun::kStopped ? target.keep() : "";

    // Printed before the fail calls below, so a stopped or failed run still leaves its JSON on
    // stdout.
    if (json) {
        Json j;
        j.beginObject()
            .field("command", "table")
            .field("file", path)
            .field("output", out)
            .field("mode", modeText)
            .field("nodes", n)
            .field("rows_written", rows)
            .fieldBool("complete", run.outcome == TableRun::kComplete)
            .fieldBool("cancelled", run.outcome == TableRun::kStopped);
        if (!kept.empty() && !target.streams()) j.field("partial", kept);
        std::printf("%s\n", j.endObject().text().c_str());
    }
    const std::string ofRows =
        std::to_string(rows) + " of " + std::to_string(n) + " rows, each complete";
    // SaveStpFile does not say whether its false was Cancel or a write.
    const std::string stopped =
        dialog ? "ended before the table was complete (Cancel, or a write that failed): "
               : "stopped: ";
    // A stream has no partial file to name, so this case is handled before the general one. A
    // negative row count means no number can be given.
    if (run.outcome == TableRun::kStopped && target.streams())
        fail(kCancelled,
             stopped + out + " got " + (rows >= 0 ? "the first " + ofRows : "whole rows only"));
    if (run.outcome == TableRun::kStopped)
        fail(kCancelled, stopped + kept + " holds the first " + ofRows + "; " + out +
                             (target.replaces() ? " is unchanged" : " was not created") +
                             "; run again for the whole table");
    // The reason may mention the path actually written to, which is swapped for the name the user
    // should see.
    if (run.outcome == TableRun::kFailed)
        fail(kFailed, "could not write the table for " + out + ": " +
                          replaceAll(run.reason, written, target.shownName()) + "; " +
                          out + (target.replaces() ? " is unchanged" : " was not created"));
    if (!json)
        std::printf("wrote %s: %lld x %lld %s (%s)\n", out.c_str(), static_cast<long long>(n),
                    static_cast<long long>(n),
                    mode == 0 ? "predecessor ids (int32)" : "distances (float64)",
                    bytesText(tableBytes).c_str());
    return kOk;
}

}  // namespace tool
