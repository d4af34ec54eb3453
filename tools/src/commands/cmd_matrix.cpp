// viapath matrix FILE.topo --sources S --targets T [--format csv|npy|json|bin] [-o OUT]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "inputs/node_argument.h"
#include "inputs/text_input.h"
#include "outputs/coords_output.h"
#include "outputs/disk_space.h"
#include "outputs/matrix_output.h"
#include "outputs/native_file.h"
#include "outputs/output_file.h"
#include "outputs/terminal_view.h"
#include "queries/interrupt_catch.h"
#include "queries/search_choice.h"
#include "viapath_ext.h"

namespace tool {
namespace {

// One node a line: an id, or a point X,Y (or @X,Y) snapped to its nearest
// node. Blank lines, '#' comments and a first line of words are skipped.
std::vector<std::int32_t> readNodeList(const std::string& option, const std::string& path,
                                       NodeArguments& nodes, const std::vector<std::int32_t>& all) {
    // The binary search needs the ids in ascending order. They are there only because runMatrix
    // loads with Keep::NodeIds when either list is "all".
    if (path == "all") {
        // Node 0 cannot be asked about (pi and pv reserve it), so no command
        // answers for it, and `all` leaves it out.
        if (!std::binary_search(all.begin(), all.end(), 0)) return all;
        std::fprintf(stderr,
                     "viapath matrix: warning: %s all leaves out node 0, which pi and pv reserve; "
                     "renumber it to have its row or column\n",
                     option.c_str());
        std::vector<std::int32_t> ids;
        for (std::int32_t id : all)
            if (id != 0) ids.push_back(id);
        return ids;
    }
    // The file's order is kept, and so are repeats: the n-th node named becomes the n-th row or
    // column.
    std::vector<std::int32_t> ids;
    TextInput in(path);
    std::string line;
    bool first = true;
    while (in.readLine(line)) {
        // A line of blanks only finds no such character, and erasing up to npos empties it. The
        // next line also removes the \r of Windows line ends, and on an empty string it erases
        // nothing.
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#') continue;
        // Only the first line that is neither blank nor a comment can be a header: "node_id" there
        // is skipped, but further down it goes to resolve as a node. The cast is needed because
        // isalpha is undefined for negative char values.
        const bool header = first && std::isalpha(static_cast<unsigned char>(line[0]));
        first = false;
        if (header) continue;
        // "4.9,52.4" becomes "@4.9,52.4", so that both spellings of a point reach resolve in the
        // same form.
        const std::string text =
            line.find(',') != std::string::npos && line[0] != '@' ? "@" + line : line;
        try {
            const NodeChoice c = nodes.resolve(text, option.c_str());
            if (!viapath_has_node(c.node))
                fail(kNoSuchNode, "node " + std::to_string(c.node) + " is not in the network");
            ids.push_back(c.node);
        } catch (Failure& f) {
            // Puts the file and line in front of the message. The catch is by reference and the
            // bare throw passes on the same object, so its exit code is kept.
            f.message = path + " line " + std::to_string(in.lineNumber()) + ": " + f.message;
            throw;
        }
    }
    // A file with nothing but comments, blanks or a header is a usage error rather than an empty
    // matrix.
    if (ids.empty()) fail(kUsage, option + " " + path + " names no node");
    return ids;
}

// The state shared by the row callback's calls, passed through the library as a plain pointer. It
// owns neither the output nor the source list, so both must outlive the computation.
struct RowSink {
    MatrixOutput* out;
    const std::vector<std::int32_t>* sources;
    std::int32_t done = 0;
    bool draw = false;
    // drawn begins equal to start, so the first progress line appears after 200 milliseconds and a
    // quick matrix shows just the last one.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), drawn = start;
};

void drawProgress(RowSink& s, bool last) {
    const auto now = std::chrono::steady_clock::now();
    // At most about five redraws a second, however fast rows arrive; the last call always draws,
    // so the final count is shown.
    if (!last && now - s.drawn < std::chrono::milliseconds(200)) return;
    s.drawn = now;
    const double total = static_cast<double>(s.sources->size());
    const int percent = static_cast<int>(100.0 * s.done / total);
    const double seconds = std::chrono::duration<double>(now - s.start).count();
    // The \r goes back to the start of the same line, and the blanks at the end cover what a
    // slightly longer earlier text left there.
    std::fprintf(stderr, "\r[%s] %3d%%  %d of %.0f rows  %.0f rows/s  (Ctrl-C stops)  ",
                 progressBar(percent).c_str(), percent, s.done, total,
                 seconds > 0 ? s.done / seconds : 0.0);
    if (last) std::fprintf(stderr, "\n");
}

// Called once per finished row, where row is an index into the sources and not a node id. It
// returns 0 to go on, 1 after an interrupt and 2 after a write error. No exception may leave it,
// since its caller can be the library behind a C interface.
extern "C" int VIAPATH_CALL viapathToolMatrixRow(void* user, std::int32_t row,
                                                 const float* distances) {
    RowSink& s = *static_cast<RowSink*>(user);
    try {
        s.out->row((*s.sources)[static_cast<std::size_t>(row)], distances);
    } catch (...) {
        return 2;  // a write error: stop; finish() reports it
    }
    // Reached only after the row was written, so a row that failed is not counted.
    ++s.done;
    if (s.draw) drawProgress(s, false);
    // Asked after the row is out, which is why an interrupt stops between rows and never inside
    // one.
    return InterruptCatch::requested() ? 1 : 0;
}

// Why the matrix stopped after `done` of `total` rows.
Failure matrixFailure(int status, const std::string& out, std::size_t done, std::size_t total) {
    const std::string rows = std::to_string(done) + " of " + std::to_string(total) + " rows";
    // Both an interrupt and a write error arrive as a cancelled status. The interrupt is tested
    // first, and a cancellation without one is put down to writing.
    if (status == VIAPATH_E_CANCELLED && InterruptCatch::requested())
        return {kCancelled, "stopped: " + (out == "-" ? std::string("the output") : out) +
                                " holds the first " + rows +
                                ", each complete; run again for the whole matrix"};
    if (status == VIAPATH_E_CANCELLED)
        return {kFailed, "cannot write " + out + " (disk full or not writable?)"};
    if (status == VIAPATH_E_MEMORY)
        return {kFailed, "out of memory for the matrix; try fewer --threads"};
    return {kFailed,
            std::string("the library could not compute the matrix: ") + viapath_last_error()};
}

// The matrix from the hierarchy, a block of rows at a time (each block on
// all threads), handed to the same row callback as the search's rows.
int hierarchyRows(viapath_hierarchy* h, const std::vector<std::int32_t>& sources,
                  const std::vector<std::int32_t>& targets, std::int32_t threads, RowSink& sink) {
    // 600 sources are done as blocks of 256, 256 and 88. The buffer holds one block, so its size
    // depends on the number of targets and not on the number of sources.
    const std::size_t block = 256;
    std::vector<double> cells(block * targets.size());
    std::vector<float> row(targets.size());
    for (std::size_t first = 0; first < sources.size(); first += block) {
        const std::size_t rows = std::min(block, sources.size() - first);
        const int status = viapath_hierarchy_matrix(
            h, sources.data() + first, static_cast<std::int32_t>(rows), targets.data(),
            static_cast<std::int32_t>(targets.size()), threads, cells.data());
        if (status != VIAPATH_OK) return status;
        for (std::size_t r = 0; r < rows; ++r) {
            // Row r of the block starts at r * targets.size(). The cells are narrowed to float
            // because the callback takes the same type as viapath_matrix_rows delivers.
            for (std::size_t t = 0; t < targets.size(); ++t)
                row[t] = static_cast<float>(cells[r * targets.size() + t]);
            // first + r turns the place in the block into the place in sources: row 3 of the
            // second block is 259. Either stop code becomes a cancelled status, so matrixFailure
            // treats both ways of computing alike.
            if (viapathToolMatrixRow(&sink, static_cast<std::int32_t>(first + r), row.data()) != 0)
                return VIAPATH_E_CANCELLED;
        }
    }
    return VIAPATH_OK;
}

}  // namespace

// Settles options and refuses bad output paths before loading, reads the node lists against the
// loaded network, then streams rows to the output as they are computed. On failure the output is
// still finished before the error is thrown.
int runMatrix(Args& args) {
    const std::string sourcesPath = args.option("--sources", ""),
                      targetsPath = args.option("--targets", "");
    // --json: the report as JSON. On standard output the matrix is the
    // report (--format json); written to OUT, a summary object follows it.
    const bool json = args.flag("--json");
    const std::string out = args.option("-o", "-");
    const std::string format = args.option("--format", json && out == "-" ? "json" : "csv");
    if (json && out == "-" && format != "json")
        fail(kUsage, "--json with the matrix on standard output is --format json; give -o OUT "
                     "for a " + format + " file and a JSON summary");
    const std::string threadsText = args.option("--threads", "0");
    SearchChoice search(args);
    NodeArguments nodes(args, "");
    const auto& pos = args.positionals(1, 1);
    if (sourcesPath.empty() || targetsPath.empty())
        fail(kUsage,
             "matrix needs --sources S and --targets T (files of node ids or X,Y points, or all)");
    std::int32_t threads;
    if (!parseInt32(threadsText, threads) || threads < 0)
        fail(kUsage, "--threads needs a whole number, 0 for all cores");
    const std::string path = pos[0];
    nodes.setTopology(path);
    // The network, its sidecar and the node lists are never written over.
    for (const std::string& input : {path, coordsPathFor(path), sourcesPath, targetsPath})
        if (input != "all") refuseOverwritingInput(input, out);
    // The list of node ids is kept in memory only when "all" needs it; lists from files are
    // checked against the library instead.
    const bool wantsAll = sourcesPath == "all" || targetsPath == "all";
    const LoadedNetwork net = loadNetwork("matrix", path, wantsAll ? Keep::NodeIds : Keep::Nothing);
    const std::vector<std::int32_t> sources =
        readNodeList("--sources", sourcesPath, nodes, net.nodeIds);
    const std::vector<std::int32_t> targets =
        readNodeList("--targets", targetsPath, nodes, net.nodeIds);

    search.choose("matrix", path);
    if (out != "-") {
        // A bare name such as "out.csv" has no parent path, so the current directory is the one
        // checked for space.
        const auto dir = std::filesystem::u8path(out).parent_path();
        checkDiskSpace("the matrix", dir.empty() ? "." : dir.u8string(), out,
                       matrixBytesAtLeast(format, sources.size(), targets.size()),
                       pathStatus(out).kind == FileKind::Regular);
    }
    // Caught from before the temporary exists until OUT is complete: a signal
    // at any moment stops after whole rows, never leaving a temporary behind.
    std::optional<InterruptCatch> interrupt(std::in_place);
    std::unique_ptr<MatrixOutput> output = openMatrixOutput(format, out, sources, targets);
    RowSink sink{output.get(), &sources};
    sink.draw = stderrIsTerminal();
    // Both ways give the same kind of status and feed the same callback, so all that follows is
    // independent of which one ran.
    const int status =
        search.hierarchy() != nullptr
            ? hierarchyRows(search.hierarchy(), sources, targets, threads, sink)
            : viapath_matrix_rows(sources.data(), static_cast<std::int32_t>(sources.size()),
                                  targets.data(), static_cast<std::int32_t>(targets.size()),
                                  threads, viapathToolMatrixRow, &sink);
    // Draws the final count whatever the time since the last redraw, and ends the line so that
    // later messages start on a fresh one.
    if (sink.draw) drawProgress(sink, true);
    const bool complete = status == VIAPATH_OK;
    // Built while the interrupt catch is still in place, because matrixFailure asks it whether a
    // signal came.
    const Failure failure =
        complete ? Failure{kOk, ""}
                 : matrixFailure(status, out, output->rowsWritten(), sources.size());
    // Runs for a complete and for a stopped matrix alike, and before the catch is released, so a
    // signal during this step is still caught.
    output->finish(complete, failure);
    interrupt.reset();
    if (!complete) throw failure;
    // Printed only when the matrix went to a file; on standard output it would be mixed in with
    // the matrix. "complete" can be a plain true, since an incomplete matrix has thrown by now.
    if (out != "-" && json) {
        Json j;
        j.beginObject()
            .field("command", "matrix")
            .field("file", path)
            .field("output", out)
            .field("format", format)
            .field("sources", static_cast<std::int64_t>(sources.size()))
            .field("targets", static_cast<std::int64_t>(targets.size()))
            .field("rows_written", static_cast<std::int64_t>(output->rowsWritten()))
            .fieldBool("complete", true)
            .endObject();
        std::printf("%s\n", j.text().c_str());
    } else if (out != "-") {
        std::fprintf(stderr, "wrote %s: %zu x %zu distances (%s)\n", out.c_str(), sources.size(),
                     targets.size(), format.c_str());
    }
    return kOk;
}

}  // namespace tool
