// viapath: the command-line host of the library.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/command_table.h"
#include "app/run_command.h"
#include "app/tool_main.h"
#include "viapath.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#endif

namespace {

// The command list is read from commandTable(), so a new entry shows up here by itself. Names are
// padded to eight columns; a longer one is printed whole and pushes its summary out of line.
void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: viapath COMMAND [ARGUMENTS] [--json] [--help]\n"
                 "       viapath --version\n\ncommands:\n");
    for (const tool::CommandSpec& c : tool::commandTable())
        std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(to,
                 "\nStart with: viapath demo\n"
                 "Exit status: 0 success, 1 failure (bad input, damaged file), 2 wrong arguments,\n"
                 "3 node not in the network, 4 node unreachable, 5 stopped by the user (table,\n"
                 "matrix), 6 no disk space, 7 some pairs of a batch failed. Under --json every\n"
                 "failure is also one JSON object on standard output: {\"command\", \"error\",\n"
                 "\"status\"}.\n"
                 "viapath COMMAND --help (or viapath help COMMAND) describes each command.\n");
}

// --help or -h before any --: the command's help instead of running it.
bool wantsHelp(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        // Words after -- are plain operands: "route --help" asks for help, while "route -- --help"
        // goes on to run the command.
        if (item == "--") return false;
        if (item == "--help" || item == "-h") return true;
    }
    return false;
}

// Matches the whole name, case included, and gives nullptr for an unknown one. The pointer refers
// to the table's own entry, so it is valid only as long as the table is.
const tool::CommandSpec* commandNamed(const std::string& name) {
    for (const tool::CommandSpec& c : tool::commandTable())
        if (name == c.name) return &c;
    return nullptr;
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
    // Only one known name after help gets that command's text. "help nosuch" or "help route extra"
    // falls through to the next test, which prints the general usage and still returns kOk.
    if (name == "help" && argc == 3 && commandNamed(argv[2])) {
        std::fputs(tool::commandHelp(*commandNamed(argv[2])).c_str(), stdout);
        return tool::kOk;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return tool::kOk;
    }
    if (const tool::CommandSpec* c = commandNamed(name)) {
        // argc is at least 2 here, so the range is valid; it is empty when the command's name
        // stands alone.
        const std::vector<std::string> items(argv + 2, argv + argc);
        // Help is answered before runCommand checks the arguments, so "viapath route --help" works
        // without the file and nodes that route otherwise requires.
        if (wantsHelp(items)) {
            std::fputs(tool::commandHelp(*c).c_str(), stdout);
            return tool::kOk;
        }
        return tool::runCommand(*c, items);
    }
    std::fprintf(stderr, "viapath: unknown command '%s'; run viapath --help for the list\n",
                 name.c_str());
    return tool::kUsage;
}
