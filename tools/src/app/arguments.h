// The arguments after a command's name, read by CLI11 against the command's
// declared options: --name, --name VALUE, --name=VALUE, -o VALUE, and -- after
// which everything is positional (a node id or a file name that starts with '-').
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tool {

class Args;

// One option of a command: `value` names its value in the help (nullptr for a
// flag), `help` describes it (lines after the first are indented under it).
struct OptionEntry {
    const char* name;
    const char* value;
    const char* help;
};

// A command as the help shows it and the parser reads it: the one source of
// its usage lines, its description and its options.
struct CommandSpec {
    const char* name;
    int (*run)(Args&);
    const char* summary;
    std::vector<const char*> usage;  // "viapath route FILE.topo A B [--json]", ...
    const char* description;
    std::vector<OptionEntry> options;
};

// The command's --help text.
std::string commandHelp(const CommandSpec& command);

class Args {
public:
    // Reads `items` against `command`'s options; a usage failure (kUsage) for
    // an unknown option, a value missing, or an option given twice.
    Args(const CommandSpec& command, const std::vector<std::string>& items);
    // True if the flag --name was given.
    bool flag(const char* name);
    // The value given to --name, or `fallback`.
    std::string option(const char* name, const std::string& fallback);
    // Between min and max positionals, else a usage failure with the usage lines.
    // Asked for after the options: one given that the command did not ask for
    // (--threads of a single route) is unknown to it.
    const std::vector<std::string>& positionals(std::size_t min, std::size_t max);
    // The arguments as given, for a command that hands them on (serve, to its module).
    const std::vector<std::string>& items() const { return items_; }

private:
    const OptionEntry& declared(const char* name, bool flag) const;

    const CommandSpec& command_;
    std::vector<std::string> items_;
    std::map<std::string, std::string> given_;  // option or flag -> its value ("" for a flag)
    std::set<std::string> asked_;
    std::vector<std::string> positionals_;
};

}  // namespace tool
