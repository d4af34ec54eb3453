// viapath table FILE.topo OUT [--mode pred|dist]
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "network_load.h"
#include "viapath.h"

#if !defined(_WIN32)
#include <unistd.h>

#include "engine/engine.h"
#include "engine/process_engine.h"
#include "files/table_export.h"
#include "terminal_view.h"
#endif

namespace tool {
namespace {

// Counts in steps of 1000, not 1024: 999 gives "999 bytes" and 1234567 is divided twice to give
// "1.2 MB". The limit on u keeps the index inside the array, so larger sizes stay in PB.
std::string bytesText(double bytes) {
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
    int u = 0;
    while (bytes >= 1000 && u < 5) {
        bytes /= 1000;
        ++u;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return buf;
}

// Refuses, before anything is computed, a table that would not fit on the
// disk that will hold it (an existing file of that name is replaced).
void checkDiskSpace(const std::string& out, double tableBytes) {
    namespace fs = std::filesystem;
    // With an error_code the filesystem calls report failure here instead of throwing, which lets
    // a missing OUT pass as normal below.
    std::error_code ec;
    fs::path target(out);
    // A bare file name has an empty parent path, which names no directory to ask about; "." stands
    // for the current one.
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::space_info space = fs::space(dir, ec);
    if (ec) fail(kFailed, "cannot find the free space of " + dir.string() + ": " + ec.message() + "; check the path of OUT");
    double available = static_cast<double>(space.available);
    // With 10 GB free and an 8 GB file already at OUT, a table of up to 18 GB is accepted. If
    // there is no such file, ec is set and nothing is added.
    const auto existing = fs::file_size(target, ec);
    if (!ec) available += static_cast<double>(existing);
    if (tableBytes > available)
        fail(kNoSpace, "the table needs " + bytesText(tableBytes) + " but only " + bytesText(available) +
                           " is free for " + out + "; free some space or write it to another disk");
}

}  // namespace

// Writes one row per node with one cell per node. How far it got is judged afterwards from the
// size of the file, so a stopped run can still say how many rows are usable.
int runTable(Args& args) {
    const bool json = args.flag("--json");
    const std::string modeText = args.option("--mode", "pred");
    const auto& pos = args.positionals(2, 2, "viapath table FILE.topo OUT [--mode pred|dist] [--json]");
    int mode;
    if (modeText == "pred") mode = 0;
    else if (modeText == "dist") mode = 1;
    else fail(kUsage, "--mode is pred (predecessor ids) or dist (distances), not " + modeText);
    const std::string path = pos[0], out = pos[1];
    const LoadedNetwork net = loadNetwork("table", path);
    const std::int64_t n = net.report.nodes;
    // A predecessor is a 4-byte id and a distance an 8-byte double. For 1000 nodes the table takes
    // 4 MB in pred mode and 8 MB in dist mode.
    const double cell = mode == 0 ? 4.0 : 8.0;
    // Reckoned in double because the size grows with the square of the node count, and an integer
    // product could overflow for a huge network.
    const double rowBytes = cell * static_cast<double>(n);
    checkDiskSpace(out, rowBytes * static_cast<double>(n));

    bool complete;
    bool interrupted = false;
#if defined(_WIN32)
    // The library shows its own progress dialog, with its Cancel button.
    complete = SaveStpFile(out.c_str(), mode) != 0;
    interrupted = !complete;
#else
    {
        // Descriptor 2 is standard error. The live view is wanted only when a person watches it
        // there and has not asked for JSON; the enclosing braces end the view before any result is
        // printed.
        TerminalView view(n, !json && isatty(2));
        complete = viapath::saveStpFileWithView(viapath::processEngine().network(), out.c_str(), mode, view);
        interrupted = view.interrupted();
    }
#endif
    std::error_code ec;
    const double written = static_cast<double>(std::filesystem::file_size(out, ec));
    // The cast drops a row that was only partly written: in pred mode with 1000 nodes a row is
    // 4000 bytes, so 10000 bytes count as 2 rows. ec is tested first because file_size gives no
    // usable number on failure, and an empty network would divide by zero.
    const std::int64_t rows = ec || rowBytes == 0 ? 0 : static_cast<std::int64_t>(written / rowBytes);
    // Printed before the failures below are thrown, so a stopped or failed table still reports its
    // row count. runCommand then adds no second JSON object.
    if (json) {
        Json j;
        j.beginObject().field("command", "table").field("file", path).field("output", out)
            .field("mode", modeText).field("nodes", n).field("rows_written", rows)
            .fieldBool("complete", complete).fieldBool("cancelled", !complete && interrupted).endObject();
        std::printf("%s\n", j.text().c_str());
    }
    // Tested before the general failure, since a stopped run is also incomplete and would
    // otherwise be reported as a write error.
    if (!complete && interrupted)
        fail(kCancelled, "stopped: " + out + " holds the first " + std::to_string(rows) + " of " +
                             std::to_string(n) + " rows, each complete; run again for the whole table");
    if (!complete)
        fail(kFailed, "could not write " + out + " (disk full or not writable?); check the path and free space");
    if (!json)
        std::printf("wrote %s: %lld x %lld %s (%s)\n", out.c_str(), static_cast<long long>(n),
                    static_cast<long long>(n), mode == 0 ? "predecessor ids (int32)" : "distances (float64)",
                    bytesText(written).c_str());
    return kOk;
}

}  // namespace tool
