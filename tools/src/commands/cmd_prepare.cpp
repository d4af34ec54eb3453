// viapath prepare FILE.topo [--threads N] [-o FILE.ch]: a contraction
// hierarchy of the network, saved beside it for route, matrix and via.
#include <chrono>
#include <cstdio>
#include <string>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "outputs/native_file.h"
#include "outputs/terminal_view.h"
#include "queries/interrupt_catch.h"
#include "queries/search_choice.h"
#include "viapath_ext.h"

namespace tool {
namespace {

// State that reaches the callback through the library's untyped user pointer. drawn starts at
// construction, so no line appears in the first 200 ms unless the build finishes sooner.
struct BuildProgress {
    bool draw = false;
    std::chrono::steady_clock::time_point drawn = std::chrono::steady_clock::now();
};

// Called by the library through a C function pointer, hence the C linkage and the VIAPATH_CALL
// convention. Returning 1 asks the build to stop, and it then reports VIAPATH_E_CANCELLED to
// runPrepare.
extern "C" int VIAPATH_CALL viapathToolPrepareProgress(void* user, std::int32_t done,
                                                       std::int32_t total) {
    BuildProgress& p = *static_cast<BuildProgress*>(user);
    const auto now = std::chrono::steady_clock::now();
    // Redraws are held to one per 200 ms, but the call with done == total gets through so that the
    // line ends at 100%.
    if (p.draw && (done == total || now - p.drawn >= std::chrono::milliseconds(200))) {
        p.drawn = now;
        // The double factor keeps 100 * done from overflowing 32 bits on a large network. A total
        // of 0 counts as finished and avoids the division.
        const int percent = total > 0 ? static_cast<int>(100.0 * done / total) : 100;
        std::fprintf(stderr, "\r[%s] %3d%%  %d of %d nodes contracted  (Ctrl-C stops)  ",
                     progressBar(percent).c_str(), percent, done, total);
    }
    return InterruptCatch::requested() ? 1 : 0;
}

}  // namespace

int runPrepare(Args& args) {
    const std::string threadsText = args.option("--threads", "0");
    std::string out = args.option("-o", "");
    const auto& pos = args.positionals(1, 1);
    std::int32_t threads;
    if (!parseInt32(threadsText, threads) || threads < 0)
        fail(kUsage, "--threads needs a whole number, 0 for all cores");
    const std::string path = pos[0];
    if (out.empty()) out = hierarchyPath(path);
    // Must come before the build, which works on viapath_default_network(). net itself is needed
    // only for the node count in the last message.
    const LoadedNetwork net = loadNetwork("prepare", path);
    BuildProgress progress;
    progress.draw = stderrIsTerminal();
    viapath_hierarchy* h = nullptr;
    const auto start = std::chrono::steady_clock::now();
    int status;
    {
        // The scope ends with the build, because only the build's callback polls for Ctrl-C; the
        // save below runs without the catch.
        const InterruptCatch interrupt;
        status = viapath_hierarchy_build(viapath_default_network(), threads,
                                         viapathToolPrepareProgress, &progress, &h);
    }
    if (progress.draw) std::fprintf(stderr, "\n");
    if (status == VIAPATH_E_CANCELLED) fail(kCancelled, "stopped: nothing was written");
    if (status != VIAPATH_OK) fail(kFailed, "cannot prepare " + path + ": " + viapath_last_error());
    // Taken before the save, so the reported time covers the build but neither loading nor
    // writing.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int exact = viapath_hierarchy_matches_stp(h);
    status = viapath_hierarchy_save(h, out.c_str());
    // The message is copied here so that the hierarchy can be destroyed before either outcome is
    // reported.
    const std::string why = viapath_last_error();
    viapath_hierarchy_destroy(h);
    if (status != VIAPATH_OK) fail(kFailed, why);
    const int used = threads == 0 ? viapath_default_threads() : threads;
    std::printf("wrote %s: %lld nodes, prepared in %.1f s on %d thread%s; distances %s\n",
                out.c_str(), static_cast<long long>(net.report.nodes), seconds, used,
                used == 1 ? "" : "s",
                exact == 1 ? "equal stp's bit for bit"
                           : "exact (stp's float sums may differ; route and matrix use it with "
                             "--search hierarchy)");
    return kOk;
}

}  // namespace tool
