// viapath demo: the library at work on a network it builds itself.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "commands/commands.h"
#include "outputs/native_file.h"
#include "queries/route_query.h"
#include "viapath.h"

namespace tool {
namespace {

// Sizes follow from this one number: 12 gives 144 nodes, 264 links (132 across and 132 down) and a
// table of 144 x 144 cells.
constexpr int kSide = 12;  // a kSide x kSide street grid

// Numbers the grid row by row from 1, because pi and pv reserve id 0. Row 0, column 0 is node 1
// and row 11, column 11 is node 144.
int nodeAt(int row, int col) { return row * kSide + col + 1; }

// Block lengths vary a little, so that routes are not all ties; every third
// street runs one way (east on even rows, west on odd ones).
struct Built {
    int links = 0, oneWay = 0;
};
// Puts the links straight into the library's network and returns only the counts. Each node is
// linked to its right and lower neighbours, so no street is entered twice, and link ids run on
// from 1.
Built buildGrid() {
    Built b;
    int id = 1;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            if (c + 1 < kSide) {
                // Lengths run from 80 to 119 and are the same on each run: row 1, column 2 gives
                // (7 + 26) % 40 = 33, so 113.
                const double len = 80 + (r * 7 + c * 13) % 40;
                // True for rows 1, 4, 7 and 10, which makes 44 one-way links. The streets down the
                // grid stay two-way, so each node can still be reached.
                const bool oneWay = r % 3 == 1;
                // 1 allows travel from the first node to the second, -1 only the reverse, 0 both.
                // Rows 4 and 10 therefore run east, rows 1 and 7 west.
                InsLink(id++, nodeAt(r, c), nodeAt(r, c + 1), len,
                        oneWay ? (r % 2 == 0 ? 1 : -1) : 0);
                ++b.links;
                b.oneWay += oneWay;
            }
            if (r + 1 < kSide) {
                InsLink(id++, nodeAt(r, c), nodeAt(r + 1, c), 100 + (r * 11 + c * 5) % 30, 0);
                ++b.links;
            }
        }
    }
    return b;
}

// Reads one 8-byte distance at a byte offset. It returns -1 if the file cannot be opened,
// positioned or read in full; the grid's lengths are positive, so that cannot be taken for a real
// distance.
double readCell(const std::string& path, std::int64_t offset) {
    double v = -1;
    if (std::FILE* f = openFile(path, "rb")) {
        unsigned char b[8];
        if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
            std::fread(b, 1, 8, f) == 8) {
            std::uint64_t bits = 0;
            // The table stores the lowest byte first. Putting the bits together by shifts gives
            // the same number whatever the machine's own byte order.
            for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[i]) << (8 * i);
            std::memcpy(&v, &bits, 8);
        }
        std::fclose(f);
    }
    return v;
}

}  // namespace

// Runs the library's main functions on the built grid and checks them against each other: the
// table's cell for the two corners should repeat the route's length. The results are gathered
// first and printed at the end, as JSON or as text.
int runDemo(Args& args) {
    const bool json = args.flag("--json");
    const std::string keep = args.option("--table", "");
    args.positionals(0, 0);
    const int nodes = kSide * kSide, from = nodeAt(0, 0), to = nodeAt(kSide - 1, kSide - 1);

    const Built built = buildGrid();

    // 1. The shortest route, followed back through the predecessors.
    if (!stp(from)) fail(kFailed, "the library refused a search from node 1; please report this");
    std::vector<int> route{to};
    // Fills `route` from the far corner back to the start, so later code reads it in reverse. The
    // size limit stops the walk if the predecessors never lead to the start.
    for (int n = to; n != from && static_cast<int>(route.size()) <= nodes;)
        route.push_back(n = pi(n, 1));
    // Read now, while the search from the start corner is the latest one; rankVia asks the library
    // for new work.
    const double length = pv(to, 1);

    // 2. The via-node ranking between the same corners, as alternatives off
    // the shortest route (its own nodes lead the library's list).
    const ViaAnswer via = rankVia(nodes, "the demo grid", from, to, 5, false);
    const int listed = via.listed;

    // 3. The distance table of every node to every node.
    namespace fs = std::filesystem;
    std::error_code ec;
    // Without --table the file is temporary, and the clock's count keeps the names of separate
    // runs apart. If no temporary directory is found, the path before the name is empty and the
    // file lands in the current directory.
    const std::string table =
        keep.empty()
            ? (fs::temp_directory_path(ec) /
               ("viapath-demo-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                ".bin"))
                  .string()
            : keep;
#if defined(_WIN32)
    if (!json)
        std::printf(
            "(The library's progress dialog opens for the table: press OK when it is complete.)\n");
    std::fflush(stdout);
#endif
    // Mode 1 writes distances of 8 bytes each, 144 * 144 * 8 = 165888 bytes in all.
    const bool saved = SaveStpFile(table.c_str(), 1) != 0;
    const auto tableBytes = fs::file_size(table, ec);
    // Row of node 1, column of the far corner: the route's length again.
    const double cell = saved ? readCell(table, static_cast<std::int64_t>(to - 1) * 8) : -1;
    // Removed only after its size and cell have been read, but before the failure below is thrown,
    // so a failed save leaves no temporary file behind.
    if (keep.empty()) fs::remove(table, ec);
    if (!saved)
        fail(kFailed,
             "the library could not write the table to " + table + "; check the free space");

    if (json) {
        Json j;
        j.beginObject()
            .field("command", "demo")
            .field("nodes", nodes)
            .field("links", built.links)
            .field("one_way", built.oneWay)
            .field("from", from)
            .field("to", to)
            .fieldNumber("length", length);
        j.beginArray("route");
        for (auto it = route.rbegin(); it != route.rend(); ++it) j.value(*it);
        j.endArray()
            .field("via_listed", listed)
            .field("via_alternatives", via.alternatives)
            .beginArray("via");
        for (const ViaEntry& e : via.entries)
            j.beginObject()
                .field("node", e.node)
                .fieldNumber("total", e.total)
                .fieldNumber("detour", e.detour)
                .field("leaves", e.leaves)
                .field("rejoins", e.rejoins)
                .endObject();
        j.endArray()
            .field("table_bytes", static_cast<std::int64_t>(ec ? 0 : tableBytes))
            .fieldNumber("table_cell", cell);
        if (!keep.empty()) j.field("table", keep);
        j.endObject();
        std::printf("%s\n", j.text().c_str());
        return kOk;
    }
    std::printf(
        "1. Built a %d x %d street grid: %d nodes, %d links (InsLink), %d of them one-way.\n",
        kSide, kSide, nodes, built.links, built.oneWay);
    std::printf("2. Shortest route from corner %d to corner %d (stp, then pi back from %d):\n",
                from, to, to);
    std::printf("   length %s over %zu links:", formatFloat(length).c_str(), route.size() - 1);
    for (auto it = route.rbegin(); it != route.rend(); ++it) std::printf(" %d", *it);
    // `route` is stored backwards, so its last two entries are the first step of the journey and
    // its first two the last step. Each pair is passed in travel direction.
    std::printf("\n   first link %d, last link %d (LinkID)\n",
                LinkID(route[route.size() - 1], route[route.size() - 2], 1),
                LinkID(route[1], route[0], 1));
    std::printf(
        "3. Via nodes between them (stps): %d listed, %lld alternatives off the route; the best "
        "five:\n",
        listed, static_cast<long long>(via.alternatives));
    for (std::size_t k = 0; k < via.entries.size(); ++k) {
        const ViaEntry& e = via.entries[k];
        std::printf(
            "   %zu. node %3d  route through it: %s (+%s), leaving the route at %d, back at %d\n",
            k + 1, e.node, formatFloat(e.total).c_str(), formatFloat(e.detour).c_str(), e.leaves,
            e.rejoins);
    }
    std::printf("4. Wrote the %d x %d distance table (SaveStpFile, %llu bytes)%s%s;\n", nodes,
                nodes, static_cast<unsigned long long>(tableBytes), keep.empty() ? "" : " to ",
                keep.c_str());
    std::printf("   row %d, column %d holds %s: the route's length again.%s\n", from, to,
                formatFloat(cell).c_str(),
                keep.empty() ? " (removed it again; keep it with --table FILE)" : "");
    std::printf(
        "Next: viapath convert your-network.gr net.topo, then viapath route net.topo A B\n");
    return kOk;
}

}  // namespace tool
