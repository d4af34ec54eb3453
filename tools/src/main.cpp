// viapath: the command-line host of the library.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "commands.h"
#include "viapath.h"

#if defined(_WIN32)
#include <windows.h>
#include <commctrl.h>
#endif

namespace {

// One row of the command table. run does the work and returns the exit status of the program; a
// Failure it throws is turned into one by main. summary appears in the list from printUsage, and
// help is printed word for word by COMMAND --help.
struct Command {
    const char* name;
    int (*run)(tool::Args&);
    const char* summary;
    const char* help;
};

// main finds a command by comparing names in this order and printUsage lists them in the same
// order, so a new row is enough for both. The exit statuses and defaults named in the help texts
// are plain text and must be kept in step with the code by hand.
const Command kCommands[] = {
    {"demo", tool::runDemo, "build a small street grid, route on it, rank via nodes, write a table",
     "usage: viapath demo [--table FILE] [--json]\n"
     "Builds a 12 x 12 street grid in memory, finds the shortest route between two\n"
     "corners, ranks the via nodes between them and writes the distance table,\n"
     "saying at each step which library function did the work. Needs no files.\n"
     "  --table FILE  keep the distance table in FILE (otherwise it is removed)\n"
     "  --json        print the results as one JSON object\n"},
    {"convert", tool::runConvert, "turn a DIMACS, PACE or CSV network into a topology file",
     "usage: viapath convert IN OUT.topo [--json]\n"
     "Reads IN (a file, or - for standard input; xz or gzip compressed data is\n"
     "unpacked) and writes the topology file OUT.topo. IN may be:\n"
     "  DIMACS shortest-path  'p sp N M' then arcs 'a U V W': one-way links, the\n"
     "                        k-th arc gets link id k\n"
     "  PACE graph            'p tw N M' then edges 'U V': two-way links, link id\n"
     "                        k, length 1 + (h mod 1000) with h = (min*73856093)\n"
     "                        xor (max*19349663), unsigned 32-bit\n"
     "  CSV                   header link_id,node_a,node_b,length,direction or\n"
     "                        link_id,x_a,y_a,x_b,y_b,length,direction (columns in\n"
     "                        any order; coordinates become node ids by PosToID);\n"
     "                        direction 1 a to b, -1 b to a, 0 both ways\n"
     "Lines starting with 'c' are comments in DIMACS and PACE. A bad line stops the\n"
     "conversion with its line number; OUT.topo is then not written.\n"},
    {"info", tool::runInfo, "check a topology file: counts, damage, components",
     "usage: viapath info FILE.topo [--json]\n"
     "Prints the header, the record count, the nodes, the links by direction,\n"
     "self-loops, duplicate links, bad directions, a truncated tail and the\n"
     "strongly connected components. Exit status 1 when the file is damaged\n"
     "(cut short, bad header, bad directions).\n"},
    {"route", tool::runRoute, "shortest route between two nodes",
     "usage: viapath route FILE.topo A B [--json]\n"
     "Loads FILE.topo and prints the shortest route from node A to node B: its\n"
     "nodes with the link ids between them, its length and number of links.\n"
     "Exit status 3 when A or B is not in the network, 4 when B cannot be reached,\n"
     "2 for node id 0 (pi and pv reserve it, so no route through it can be read).\n"},
    {"via", tool::runVia, "via nodes between two nodes, best first",
     "usage: viapath via FILE.topo A B [--top K] [--json]\n"
     "Loads FILE.topo and prints the via-node ranking from A to B: nodes through\n"
     "which a route from A to B can pass, by the length of the shortest such\n"
     "route, with the detour over the shortest route (the library drops as many\n"
     "front entries as the shortest route has links). --top K shows the best K\n"
     "(default 10). Exit status 3 when A or B is missing, 4 when B is unreachable.\n"},
    {"table", tool::runTable, "all-sources table of predecessors or distances",
     "usage: viapath table FILE.topo OUT [--mode pred|dist] [--json]\n"
     "Writes the table of every node's shortest-path results to OUT: one row per\n"
     "source and one cell per node, both in ascending node id; --mode pred (the\n"
     "default) writes int32 predecessor ids (-1 unreached), --mode dist float64\n"
     "distances. Refuses to start when the table would not fit the free disk\n"
     "space (exit status 6). Shows a progress bar on a terminal; Ctrl-C stops the\n"
     "export, OUT then holds the complete rows written so far (exit status 5).\n"
     "On Windows the library's own progress dialog is shown instead.\n"},
};

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: viapath COMMAND [ARGUMENTS] [--json] [--help]\n"
                     "       viapath --version\n\ncommands:\n");
    // The names are padded to eight columns to line up the summaries; a longer name would push its
    // own summary to the right.
    for (const Command& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(to,
                 "\nStart with: viapath demo\n"
                 "Exit status: 0 success, 1 failure (bad input, damaged file), 2 wrong arguments,\n"
                 "3 node not in the network, 4 node unreachable, 5 table stopped, 6 no disk space.\n"
                 "viapath COMMAND --help describes each command.\n");
}

}  // namespace

// Settles the options that stand alone, then looks the first argument up in kCommands and runs
// that row. Error messages from here go to standard error, so output that is piped on stays free
// of them. Failures inside a command arrive as exceptions and become a message with the command's
// name and an exit status.
int main(int argc, char** argv) {
#if defined(_WIN32)
    // The library's progress dialog needs the common controls' progress bar
    // class, which the host must register.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
#endif
    // Must come before argv[1] is read, which is null when no argument was given.
    if (argc < 2) {
        std::fprintf(stderr, "viapath: no command given; run viapath demo to start, or viapath --help for the commands\n");
        return tool::kUsage;
    }
    // A std::string, so that the comparisons below compare text and not pointers.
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
        // Help is looked for in all arguments before any are parsed, so viapath route --help works
        // without a file or node ids. It also means that no argument of a command can be spelled
        // --help or -h.
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::fputs(c.help, stdout);
                return tool::kOk;
            }
        }
        try {
            // Built inside the try block, so a failure over wrong arguments is reported like one
            // from the command itself.
            tool::Args args(name, argc, argv, 2);
            const int status = c.run(args);
            // Output is buffered, so a full disk may show only at this flush. The command's status
            // is then replaced, as a success with lost output would mislead a script.
            if (std::fflush(stdout) != 0) {
                std::fprintf(stderr, "viapath %s: cannot write the output\n", c.name);
                return tool::kFailed;
            }
            return status;
        } catch (const tool::Failure& f) {
            // Sends out what the command printed before it failed, so that it comes ahead of the
            // message when both streams go to one place.
            std::fflush(stdout);
            std::fprintf(stderr, "viapath %s: %s\n", c.name, f.message.c_str());
            return f.status;
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base class, which would otherwise take it and
            // print only what().
            std::fprintf(stderr, "viapath %s: out of memory; try a smaller network or free memory\n", c.name);
            return tool::kFailed;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "viapath %s: %s\n", c.name, e.what());
            return tool::kFailed;
        }
    }
    // Reached only when no row matched, since a matching row never goes on to the next one.
    std::fprintf(stderr, "viapath: unknown command '%s'; run viapath --help for the list\n", name.c_str());
    return tool::kUsage;
}
