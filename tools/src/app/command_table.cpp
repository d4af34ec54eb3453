/*
 * Holds the command line's data: for each command, the handler to run together with the usage,
 * description and options that describe it. The parser in Args is built from one such entry, and
 * so is the --help text, so an edit here changes what is accepted as well as what is shown. A
 * handler then reads its options back through Args by the same spelling, which ties the strings
 * here to the names used in the handlers. The entries are plain data built on the first call and
 * shared read-only afterwards; the serve entry comes from its own function instead of being
 * written out here.
 */
#include "app/command_table.h"

#include "app/serve_command.h"
#include "app/shared_options.h"
#include "commands/commands.h"

namespace tool {

// One entry a command, laid out by hand.
// clang-format off
const std::vector<CommandSpec>& commandTable() {
    // Fields are matched by position: name, handler, summary, usage, description, options;
    // swapping two strings still compiles. An option with nullptr as its value is a flag, so
    // --all=1 is refused, while --top takes 5 from --top 5 or --top=5. An option must be both
    // declared here and asked for by its handler: asking for an undeclared one throws
    // std::logic_error, and a declared one that was given but not asked for fails as unknown in
    // positionals(). Leading spaces in a usage string matter: usageLine joins matrix's two strings
    // with one space, but route's two with " | ".
    static const std::vector<CommandSpec> table = {
        {"demo",
         runDemo,
         "build a small street grid, route on it, rank via nodes, write a table",
         {"viapath demo [--table FILE] [--json]"},
         "Builds a 12 x 12 street grid in memory, finds the shortest route between two\n"
         "corners, ranks the via nodes between them and writes the distance table,\n"
         "saying at each step which library function did the work. Needs no files.",
         {{"--table", "FILE", "keep the distance table in FILE (otherwise it is removed)"},
          kJson}},
        {"convert",
         runConvert,
         "turn a DIMACS, PACE, CSV or OpenStreetMap network into a topology file",
         {"viapath convert IN OUT.topo [--sep ,|;] [--coords FILE.co] [--coords-kind KIND]",
          "                       [--coords-out FILE] [--json]",
          "viapath convert MAP.osm.pbf OUT.topo [--profile car|bike|foot]",
          "                       [--weight length|time] [--json]"},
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
         "OUT.topo (other names: OUT.coords appended), for points @X,Y and pictures.\n"
         "OpenStreetMap extracts (.osm.pbf, .osm, .osm.gz, .osm.bz2): the roads the\n"
         "profile takes (default car), one link per stretch between junctions, length\n"
         "in metres (--weight time: seconds from maxspeed or the road's default speed);\n"
         "beside OUT.topo: OUT.coords, OUT.shapes (the roads' shapes) and OUT.osmids\n"
         "(OSM node and way ids). Rules in docs/formats.md.",
         {{"--sep", ",|;", "the CSV field separator, when the header does not show it"},
          {"--coords", "FILE.co",
           "a DIMACS coordinates file: 'v ID X Y', X longitude and\n"
           "Y latitude in millionths of a degree"},
          {"--coords-kind", "KIND",
           "planar (projected, distances in their unit) or lonlat\n"
           "(degrees, great-circle metres); default lonlat for\n"
           "--coords, planar for CSV coordinates"},
          {"--coords-out", "FILE",
           "write the coordinates to FILE instead; needed with\n"
           "--coords when OUT.topo is - (standard output), where\n"
           "a CSV's coordinates are otherwise left out"},
          {"--profile", "P", "OpenStreetMap: car (the default), bike or foot"},
          {"--weight", "W", "OpenStreetMap: length (metres, the default) or time (seconds)"},
          kJson}},
        {"info",
         runInfo,
         "check a topology file: counts, damage, components",
         {"viapath info FILE.topo [--json]   (FILE.topo - reads standard input)",
          "viapath info MAP.osm.pbf [--profile car|bike|foot] [--json]"},
         "Prints the header, the record count, the nodes, the links by direction,\n"
         "self-loops, duplicate links, bad directions, a truncated tail and the\n"
         "strongly connected components. Exit status 1 when the file is damaged\n"
         "(cut short, bad header, bad directions).\n"
         "For an OpenStreetMap extract: what convert would read and keep, the roads\n"
         "left out by reason, the one-way share and the components; nothing written.",
         {{"--profile", "P", "OpenStreetMap: car (the default), bike or foot"},
          {"--weight", "W", "OpenStreetMap: length (the default) or time"},
          kJson}},
        {"route",
         runRoute,
         "shortest route between two nodes, or for every pair of a file",
         {"viapath route FILE.topo A B [--json]",
          "viapath route FILE.topo --pairs PAIRS [--json] [--threads N]"},
         "Loads FILE.topo (- for standard input) and prints the shortest route from\n"
         "node A to node B: its nodes with the link ids between them and the distance\n"
         "from A at each node, its length and number of links (JSON: nodes,\n"
         "distances, link_ids).\n"
         "Exit status 3 when A or B is not in the network, 4 when B cannot be reached,\n"
         "2 for node id 0 (pi and pv reserve it, so no route through it can be read),\n"
         "7 when some pairs of PAIRS failed.",
         {{"--pairs", "PAIRS",
           "one load, one answer per line of PAIRS (A B, A,B or A;B;\n"
           "'#' comments are skipped; a header from,to or\n"
           "source,target, in either order, names the columns), in\n"
           "input order: CSV line,from,to,length,links,nodes,\n"
           "link_ids,error (nodes and link ids separated by\n"
           "spaces), or JSON lines with --json. A bad line is\n"
           "reported with its number on standard error and in its\n"
           "row; the other lines are still answered."},
          {"--threads", "N",
           "threads for --pairs (default 0: every core, or\n"
           "VIAPATH_THREADS); the output is the same whatever N.\n"
           "Searching the network, each thread but the first loads\n"
           "its own copy (one thread per 32 pairs at most). A\n"
           "progress bar shows on a terminal."},
          {"--format", "F", "text (the default), json or geojson; csv or json with --pairs"},
          kJson, kSearch, kMetric, kMaxSnap}},
        {"via",
         runVia,
         "alternative via nodes between two nodes, best first",
         {"viapath via FILE.topo A B [--top K] [--all] [--json]",
          "viapath via FILE.topo --pairs PAIRS [--top K] [--all] [--json]"},
         "Loads FILE.topo and ranks the via nodes from A to B with the library (stps):\n"
         "nodes through which a route from A to B can pass, by the length of the\n"
         "shortest such route (total), with its detour (total - shortest route).\n"
         "By default only alternatives are shown: nodes of the shortest route itself\n"
         "are left out, and nodes whose routes leave the shortest route at the same\n"
         "node, rejoin it at the same node and have the same total count as one\n"
         "alternative, shown by its best-ranked node with the number of listed nodes\n"
         "it stands for (nodes).\n"
         "'leaves at' and 'rejoins at' name those two nodes of the shortest route.\n"
         "Exit status 3 when A or B is missing, 4 when B is unreachable, 7 when some\n"
         "pairs of PAIRS failed.",
         {{"--all", nullptr, "the library's list as it is, route nodes included"},
          {"--top", "K", "show the best K (default 10; 3 per pair with --pairs)"},
          {"--pairs", "PAIRS",
           "as for route; CSV line,from,to,shortest,rank,node,total,\n"
           "detour,leaves,rejoins,nodes,error, one row per shown\n"
           "entry (one row with empty entry fields when there is\n"
           "none), or one JSON line per pair with --json"},
          {"--format", "F", "text (the default), json or geojson; csv or json with --pairs"},
          {"--search", "S",
           "the shortest route's: auto, hierarchy or dijkstra; see\n"
           "viapath help prepare (default auto)"},
          kJson, kMetric, kMaxSnap}},
        {"matrix",
         runMatrix,
         "distances from chosen sources to chosen targets, on all cores",
         {"viapath matrix FILE.topo --sources S --targets T [--format csv|npy|json|bin]",
          "                      [-o OUT] [--threads N] [--metric planar|great-circle]"},
         "Computes the distance from every source to every target (exactly what route\n"
         "gives) on all cores and writes the rows in source order. S and T are files\n"
         "with one node a line, an id or a point X,Y snapped to its nearest node ('#'\n"
         "comments and a header line of words are skipped), or the word all.\n"
         "A progress bar shows on a terminal. Ctrl-C (or SIGTERM, SIGHUP) stops after\n"
         "whole rows: OUT then holds the rows finished so far (npy and bin headers say\n"
         "how many) and the exit status is 5. OUT is written beside itself and renamed\n"
         "when closed; it may not be an input, a link or a directory. Exit status 3\n"
         "when a node of S or T is not in the network, 6 when the matrix would not fit\n"
         "the free disk space.",
         {{"--sources", "S", "the sources: a file of nodes, or all"},
          {"--targets", "T", "the targets: a file of nodes, or all"},
          {"--format", "F",
           "csv: header source,T1,T2,...; one row per source; an\n"
           "unreachable cell is empty (the default)\n"
           "npy: NumPy .npy v1.0, float32, C order, shape (S, T);\n"
           "inf unreachable\n"
           "json: {sources, targets, distances: rows, rows_written,\n"
           "complete}; null unreachable\n"
           "bin: header, ids, float32 rows (docs/formats.md); inf\n"
           "unreachable"},
          {"-o", "OUT", "the output file (default standard output; npy and bin need one)"},
          kThreads, kJson, kSearch, kMetric, kMaxSnap}},
        {"prepare",
         runPrepare,
         "a contraction hierarchy for fast routes and matrices",
         {"viapath prepare FILE.topo [--threads N] [-o FILE.ch]"},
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
         "A progress bar shows on a terminal; Ctrl-C stops (exit status 5, nothing written).",
         {kThreads, {"-o", "FILE.ch", "the hierarchy's file (default FILE.ch beside FILE.topo)"}}},
        {"draw",
         runDraw,
         "picture of a route and its alternatives (SVG, PNG)",
         {"viapath draw FILE.topo A B -o OUT.svg [--alternatives K] [--width PX] [--png]"},
         "Draws the shortest route from A to B (ids or points @X,Y) over the network\n"
         "around it in light grey, and the best K alternatives (default 5) coloured by\n"
         "their detour, green the least, red the most, with a legend and a scale bar.\n"
         "Needs the network's coordinates (OUT.coords of convert). Only links within\n"
         "the routes' box plus a margin are drawn, and very short or too many are\n"
         "thinned out, so large networks stay small. OUT.png, or --png beside OUT.svg,\n"
         "also makes a PNG through rsvg-convert (Debian package librsvg2-bin).",
         {{"-o", "OUT.svg", "the picture (OUT.png: a PNG as well)"},
          {"--alternatives", "K", "the alternatives drawn (default 5)"},
          {"--width", "PX", "the picture's width in pixels, 200 to 20000 (default 1000)"},
          {"--png", nullptr, "a PNG beside OUT.svg too"},
          kJson, kMetric, kMaxSnap}},
        serveCommand(),
        {"reach",
         runReach,
         "every node within a distance (or time) of a node",
         {"viapath reach FILE.topo A --within D [--format csv|json|geojson]"},
         "Lists every node whose shortest distance from A (an id or a point @X,Y) is\n"
         "at most D, in the links' unit (metres, or seconds for a --weight time\n"
         "conversion), nearest first, with the node before it and the link from there.\n"
         "The search stops at D: a small radius in a large network stays fast.",
         {{"--within", "D", "the largest distance from A"},
          {"--format", "F",
           "csv: node,distance,from,link (the default)\n"
           "json: one object; --json is the same\n"
           "geojson: the roads reached as lines (their shapes from\n"
           "OUT.shapes when convert wrote one), A as a point"},
          kJson, kMetric, kMaxSnap}},
        {"table",
         runTable,
         "all-sources table of predecessors or distances",
         {"viapath table FILE.topo OUT [--mode pred|dist] [--dialog] [--json]"},
         "Writes the table of every node's shortest-path results to OUT: one row per\n"
         "source and one cell per node, both in ascending node id. Refuses an OUT that\n"
         "is the input file, and to start when the table would not fit the free disk\n"
         "space (exit status 6). The table is written to a new file beside OUT and\n"
         "becomes OUT only when complete.\n"
         "Shows a progress bar on a terminal; Ctrl-C stops the export (exit status 5):\n"
         "the partial file, named in the message, keeps the whole rows, OUT is as it\n"
         "was. A device or pipe at OUT is written straight through.",
         {{"--mode", "M",
           "pred (the default): int32 predecessor ids (-1 unreached);\n"
           "dist: float64 distances"},
          {"--dialog", nullptr, "(Windows) the library's own progress dialog instead"},
          kJson}},
    };
    // Handing out a reference matters because Args keeps a reference to its CommandSpec and Parser
    // keeps pointers to the OptionEntry items; the static vector is const, so its elements do not
    // move while the program runs. The entries hold bare char pointers, which string literals
    // satisfy; text assembled at run time would need storage that lasts as long. The language
    // makes the first call build the table once even when threads race for it, but serveCommand()
    // runs during that build and so must not call commandTable() itself.
    return table;
}
// clang-format on

}  // namespace tool
