// viapath: the command-line host of the library.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/tool_main.h"
#include "commands/commands.h"
#include "inputs/stdin_copy.h"
#include "viapath.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#endif

namespace {

struct Command {
    const char* name;
    int (*run)(tool::Args&);
    const char* summary;
    const char* help;
};

const Command kCommands[] = {
    {"demo", tool::runDemo, "build a small street grid, route on it, rank via nodes, write a table",
     "usage: viapath demo [--table FILE] [--json]\n"
     "Builds a 12 x 12 street grid in memory, finds the shortest route between two\n"
     "corners, ranks the via nodes between them and writes the distance table,\n"
     "saying at each step which library function did the work. Needs no files.\n"
     "  --table FILE  keep the distance table in FILE (otherwise it is removed)\n"
     "  --json        print the results as one JSON object\n"},
    {"convert", tool::runConvert,
     "turn a DIMACS, PACE, CSV or OpenStreetMap network into a topology file",
     "usage: viapath convert IN OUT.topo [--sep ,|;] [--coords FILE.co] [--coords-kind KIND]\n"
     "                       [--coords-out FILE] [--json]\n"
     "       viapath convert MAP.osm.pbf OUT.topo [--profile car|bike|foot]\n"
     "                       [--weight length|time] [--json]\n"
     "Reads IN (a file, or - for standard input; xz or gzip compressed data is\n"
     "unpacked) and writes the topology file OUT.topo (- for standard output). IN\n"
     "may be:\n"
     "  DIMACS shortest-path  'p sp N M' then arcs 'a U V W': one-way links, the\n"
     "                        k-th arc gets link id k\n"
     "  PACE graph            'p tw N M' then edges 'U V': two-way links, link id\n"
     "                        k, length 1 + (h mod 1000) with h = (min*73856093)\n"
     "                        xor (max*19349663), unsigned 32-bit\n"
     "  CSV                   header link_id,node_a,node_b,length,direction or\n"
     "                        link_id,x_a,y_a,x_b,y_b,length,direction (columns in\n"
     "                        any order and any case, other columns ignored;\n"
     "                        coordinates become node ids by PosToID); direction\n"
     "                        1 a to b, -1 b to a, 0 both ways. Fields may be\n"
     "                        quoted (\"a, b\", \"\" for a quote, line breaks\n"
     "                        inside quotes); the separator is , or ; as the\n"
     "                        header shows, or as --sep says\n"
     "Lines starting with 'c' are comments in DIMACS and PACE. A bad line stops the\n"
     "conversion with its line number; OUT.topo is then not written.\n"
     "Node coordinates (CSV x_a,y_a,x_b,y_b, or --coords) go to OUT.coords beside\n"
     "OUT.topo (other names: OUT.coords appended), for points @X,Y and pictures:\n"
     "  --coords FILE.co     a DIMACS coordinates file: 'v ID X Y', X longitude and\n"
     "                       Y latitude in millionths of a degree\n"
     "  --coords-kind KIND   planar (projected, distances in their unit) or lonlat\n"
     "                       (degrees, great-circle metres); default lonlat for\n"
     "                       --coords, planar for CSV coordinates\n"
     "  --coords-out FILE    write the coordinates to FILE instead; needed with\n"
     "                       --coords when OUT.topo is - (standard output), where\n"
     "                       a CSV's coordinates are otherwise left out\n"
     "OpenStreetMap extracts (.osm.pbf, .osm, .osm.gz, .osm.bz2): the roads the\n"
     "profile takes (default car), one link per stretch between junctions, length\n"
     "in metres (--weight time: seconds from maxspeed or the road's default speed);\n"
     "beside OUT.topo: OUT.coords, OUT.shapes (the roads' shapes) and OUT.osmids\n"
     "(OSM node and way ids). Rules in docs/formats.md.\n"},
    {"info", tool::runInfo, "check a topology file: counts, damage, components",
     "usage: viapath info FILE.topo [--json]   (FILE.topo - reads standard input)\n"
     "       viapath info MAP.osm.pbf [--profile car|bike|foot] [--json]\n"
     "Prints the header, the record count, the nodes, the links by direction,\n"
     "self-loops, duplicate links, bad directions, a truncated tail and the\n"
     "strongly connected components. Exit status 1 when the file is damaged\n"
     "(cut short, bad header, bad directions).\n"
     "For an OpenStreetMap extract: what convert would read and keep, the roads\n"
     "left out by reason, the one-way share and the components; nothing written.\n"},
    {"route", tool::runRoute, "shortest route between two nodes, or for every pair of a file",
     "usage: viapath route FILE.topo A B [--json]\n"
     "       viapath route FILE.topo --pairs PAIRS [--json] [--threads N]\n"
     "Loads FILE.topo (- for standard input) and prints the shortest route from\n"
     "node A to node B: its nodes with the link ids between them and the distance\n"
     "from A at each node, its length and number of links (JSON: nodes,\n"
     "distances, link_ids).\n"
     "  --pairs PAIRS  one load, one answer per line of PAIRS (A B, A,B or A;B; '#'\n"
     "                 comments are skipped; a header from,to or source,target, in\n"
     "                 either order, names the columns), in input order:\n"
     "                 CSV line,from,to,length,links,nodes,link_ids,error\n"
     "                 (nodes and link ids separated by spaces), or JSON lines with\n"
     "                 --json. A bad line is reported with its number on standard\n"
     "                 error and in its row; the other lines are still answered.\n"
     "  --threads N    threads for --pairs (default 0: every core, or\n"
     "                 VIAPATH_THREADS); the output is the same whatever N.\n"
     "                 Searching the network, each thread but the first loads its\n"
     "                 own copy (one thread per 32 pairs at most). A progress bar\n"
     "                 shows on a terminal.\n"
     "Exit status 3 when A or B is not in the network, 4 when B cannot be reached,\n"
     "2 for node id 0 (pi and pv reserve it, so no route through it can be read),\n"
     "7 when some pairs of PAIRS failed.\n"
     "  --search auto|hierarchy|dijkstra  see viapath help prepare (default auto)\n"},
    {"via", tool::runVia, "alternative via nodes between two nodes, best first",
     "usage: viapath via FILE.topo A B [--top K] [--all] [--json]\n"
     "       viapath via FILE.topo --pairs PAIRS [--top K] [--all] [--json]\n"
     "Loads FILE.topo and ranks the via nodes from A to B with the library (stps):\n"
     "nodes through which a route from A to B can pass, by the length of the\n"
     "shortest such route (total), with its detour (total - shortest route).\n"
     "By default only alternatives are shown: nodes of the shortest route itself\n"
     "are left out, and nodes whose routes leave the shortest route at the same\n"
     "node, rejoin it at the same node and have the same total count as one\n"
     "alternative, shown by its best-ranked node with the number of listed nodes\n"
     "it stands for (nodes).\n"
     "'leaves at' and 'rejoins at' name those two nodes of the shortest route.\n"
     "  --all          the library's list as it is, route nodes included\n"
     "  --top K        show the best K (default 10; 3 per pair with --pairs)\n"
     "  --pairs PAIRS  as for route; CSV line,from,to,shortest,rank,node,total,\n"
     "                 detour,leaves,rejoins,nodes,error, one row per shown entry\n"
     "                 (one row with empty entry fields when there is none), or\n"
     "                 one JSON line per pair with --json\n"
     "Exit status 3 when A or B is missing, 4 when B is unreachable, 7 when some\n"
     "pairs of PAIRS failed.\n"
     "  --search auto|hierarchy|dijkstra  the shortest route's; see viapath help\n"
     "                 prepare (default auto)\n"},
    {"matrix", tool::runMatrix, "distances from chosen sources to chosen targets, on all cores",
     "usage: viapath matrix FILE.topo --sources S --targets T [--format csv|npy|json|bin]\n"
     "                      [-o OUT] [--threads N] [--metric planar|great-circle]\n"
     "Computes the distance from every source to every target (exactly what route\n"
     "gives) on all cores and writes the rows in source order. S and T are files\n"
     "with one node a line, an id or a point X,Y snapped to its nearest node ('#'\n"
     "comments and a header line of words are skipped), or the word all.\n"
     "  --format csv   header source,T1,T2,...; one row per source; an unreachable\n"
     "                 cell is empty (the default)\n"
     "  --format npy   NumPy .npy v1.0, float32, C order, shape (S, T); inf unreachable\n"
     "  --format json  {sources, targets, distances: rows, rows_written, complete};\n"
     "                 null unreachable\n"
     "  --format bin   header, ids, float32 rows (docs/formats.md); inf unreachable\n"
     "  -o OUT         the output file (default standard output; npy and bin need one)\n"
     "  --threads N    threads (default 0: every core, or VIAPATH_THREADS)\n"
     "A progress bar shows on a terminal. Ctrl-C (or SIGTERM, SIGHUP) stops after\n"
     "whole rows: OUT then holds the rows finished so far (npy and bin headers say\n"
     "how many) and the exit status is 5. OUT is written beside itself and renamed\n"
     "when closed; it may not be an input, a link or a directory. Exit status 3\n"
     "when a node of S or T is not in the network, 6 when the matrix would not fit\n"
     "the free disk space.\n"
     "  --search auto|hierarchy|dijkstra  see viapath help prepare (default auto)\n"},
    {"prepare", tool::runPrepare, "a contraction hierarchy for fast routes and matrices",
     "usage: viapath prepare FILE.topo [--threads N] [-o FILE.ch]\n"
     "Prepares a contraction hierarchy of the network and writes it to FILE.ch\n"
     "beside FILE.topo. route, route --pairs, matrix and via's shortest route then\n"
     "answer from it (hundreds of times faster than searching the network) with\n"
     "--search auto, the default, whenever FILE.ch is current and its exact\n"
     "distances equal the search's float sums (whole lengths, distances below\n"
     "2^24); a note on standard error says when the hierarchy is used or why a\n"
     "FILE.ch is not.\n"
     "--search hierarchy insists on it (exact distances; an error when FILE.ch is\n"
     "missing or out of date), --search dijkstra ignores it. JSON answers say\n"
     "which was used (\"search\"). Equally short routes may differ in their nodes.\n"
     "  --threads N    threads (default 0: every core, or VIAPATH_THREADS)\n"
     "A progress bar shows on a terminal; Ctrl-C stops (exit status 5, nothing written).\n"},
    {"draw", tool::runDraw, "picture of a route and its alternatives (SVG, PNG)",
     "usage: viapath draw FILE.topo A B -o OUT.svg [--alternatives K] [--width PX] [--png]\n"
     "Draws the shortest route from A to B (ids or points @X,Y) over the network\n"
     "around it in light grey, and the best K alternatives (default 5) coloured by\n"
     "their detour, green the least, red the most, with a legend and a scale bar.\n"
     "Needs the network's coordinates (OUT.coords of convert). Only links within\n"
     "the routes' box plus a margin are drawn, and very short or too many are\n"
     "thinned out, so large networks stay small. OUT.png, or --png beside OUT.svg,\n"
     "also makes a PNG through rsvg-convert (Debian package librsvg2-bin).\n"},
    {"serve", tool::runServe, "routing services over HTTP (OSRM-shaped) and a map page",
     "usage: viapath serve FILE.topo [--host H] [--port P] [--threads N] [--weight distance|time]\n"
     "                     [--speed KMH] [--max-snap D] [--max-table N] [--max-route N]\n"
     "                     [--max-alternatives N] [--max-url BYTES] [--max-body BYTES]\n"
     "                     [--timeout S] [--max-wait MS] [--web DIR] [--attribution TEXT]\n"
     "                     [--search hierarchy|dijkstra|auto] [--quiet]\n"
     "Loads FILE.topo and its coordinates (FILE.coords) once and answers\n"
     "  GET /route/v1/{profile}/{x},{y};{x},{y}[;...]   routes, with alternatives\n"
     "  GET /table/v1/{profile}/{x},{y};...             distance and duration tables\n"
     "  GET /nearest/v1/{profile}/{x},{y}               the node a point snaps to\n"
     "in the request and answer shapes of the OSRM HTTP API, and the map page at /\n"
     "(docs/server.md describes every service, option and field).\n"
     "  --host H, --port P   where to listen (default 127.0.0.1:5000; port 0: any free\n"
     "                       one); 'listening on http://H:P/' is printed on standard output\n"
     "  --threads N          requests answered at once (default 4)\n"
     "  --weight W           what link lengths are: distance in metres (the default;\n"
     "                       durations at --speed, default 50 km/h) or time in seconds\n"
     "  --max-snap D         a point further than D from every node is NoSegment\n"
     "                       (default 1000 metres for longitude/latitude, no limit planar)\n"
     "  --max-table N, --max-route N, --max-alternatives N   the most coordinates of a\n"
     "                       table (100) and a route (500), alternatives asked (3): TooBig\n"
     "  --max-url, --max-body  the longest URL (8192, the most) and body (65536)\n"
     "  --timeout S          seconds to read a request and to write its answer (5)\n"
     "  --max-wait MS        the longest a request waits for the router (2000): 503 Busy\n"
     "  --web DIR            the map page's files (default: web/ of the source tree)\n"
     "  --attribution TEXT   the data's credit, shown on the map page (for OpenStreetMap\n"
     "                       data: (c) OpenStreetMap contributors)\n"
     "  --search S           routes and tables from NET.ch (viapath prepare) or by\n"
     "                       searching; auto (default) as for route\n"
     "  --quiet              no log line per request on standard error\n"
     "SIGINT or SIGTERM stops the server after the requests in progress.\n"
     "Linux only: the Windows builds have no server.\n"},
    {"reach", tool::runReach, "every node within a distance (or time) of a node",
     "usage: viapath reach FILE.topo A --within D [--format csv|json|geojson]\n"
     "Lists every node whose shortest distance from A (an id or a point @X,Y) is\n"
     "at most D, in the links' unit (metres, or seconds for a --weight time\n"
     "conversion), nearest first, with the node before it and the link from there.\n"
     "The search stops at D: a small radius in a large network stays fast.\n"
     "  --format csv      node,distance,from,link (the default)\n"
     "  --format json     one object; --json is the same\n"
     "  --format geojson  the roads reached as lines (their shapes from OUT.shapes\n"
     "                    when convert wrote one), A as a point\n"},
    {"table", tool::runTable, "all-sources table of predecessors or distances",
     "usage: viapath table FILE.topo OUT [--mode pred|dist] [--dialog] [--json]\n"
     "Writes the table of every node's shortest-path results to OUT: one row per\n"
     "source and one cell per node, both in ascending node id; --mode pred (the\n"
     "default) writes int32 predecessor ids (-1 unreached), --mode dist float64\n"
     "distances. Refuses an OUT that is the input file, and to start when the\n"
     "table would not fit the free disk space (exit status 6). The table is\n"
     "written to a new file beside OUT and becomes OUT only when complete.\n"
     "Shows a progress bar on a terminal; Ctrl-C stops the export (exit status 5):\n"
     "the partial file, named in the message, keeps the whole rows, OUT is as it\n"
     "was. A device or pipe at OUT is written straight through.\n"
     "--dialog (Windows) shows the library's own progress dialog instead.\n"},
};

void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: viapath COMMAND [ARGUMENTS] [--json] [--help]\n"
                 "       viapath --version\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(to,
                 "\nStart with: viapath demo\n"
                 "Exit status: 0 success, 1 failure (bad input, damaged file), 2 wrong arguments,\n"
                 "3 node not in the network, 4 node unreachable, 5 stopped by the user (table,\n"
                 "matrix), 6 no disk space, 7 some pairs of a batch failed. Under --json every\n"
                 "failure is also one JSON object on standard output: {\"command\", \"error\",\n"
                 "\"status\"}.\n"
                 "viapath COMMAND --help describes each command.\n");
}

// A failure as the commands' JSON output: one object on standard output,
// besides the line on standard error for a person watching, unless the
// command printed its own JSON report (info on a damaged file, a stopped
// table), which already says what went wrong.
bool wantsJson(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) return true;
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc &&
            (std::strcmp(argv[i + 1], "json") == 0 || std::strcmp(argv[i + 1], "geojson") == 0))
            return true;
    }
    return false;
}

int failed(const char* command, int status, const std::string& text, bool json) {
    std::fflush(stdout);
    const std::string message = tool::withInputNames(text);
    std::fprintf(stderr, "viapath %s: %s\n", command, message.c_str());
    if (json && !tool::Json::documentTaken()) {
        tool::Json j;
        j.beginObject()
            .field("command", command)
            .field("error", message)
            .field("status", status)
            .endObject();
        std::printf("%s\n", j.text().c_str());
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

int toolMain(int argc, char** argv) {
#if defined(_WIN32)
    // The library's progress dialog needs the common controls' progress bar
    // class, which the host must register.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
#endif
    if (argc < 2) {
        std::fprintf(stderr,
                     "viapath: no command given; run viapath demo to start, or viapath --help for "
                     "the commands\n");
        return tool::kUsage;
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::printf("viapath %s\n", VIAPATH_VERSION_STRING);
        return tool::kOk;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return tool::kOk;
    }
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::fputs(c.help, stdout);
                return tool::kOk;
            }
        }
        const bool json = wantsJson(argc, argv);
        try {
            tool::Args args(name, argc, argv, 2);
            const int status = c.run(args);
            if (std::fflush(stdout) != 0) {
                return failed(c.name, tool::kFailed, "cannot write the output", json);
            }
            return status;
        } catch (const tool::Failure& f) {
            return failed(c.name, f.status, f.message, json);
        } catch (const std::bad_alloc&) {
            return failed(c.name, tool::kFailed,
                          "out of memory; try a smaller network or free memory", json);
        } catch (const std::exception& e) {
            return failed(c.name, tool::kFailed, e.what(), json);
        }
    }
    std::fprintf(stderr, "viapath: unknown command '%s'; run viapath --help for the list\n",
                 name.c_str());
    return tool::kUsage;
}
