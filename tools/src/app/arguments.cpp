// The only file that includes CLI11.
#include "app/arguments.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

#include "app/cli.h"

namespace tool {
namespace {

// The help: the usage lines first ("usage: viapath COMMAND ..."), then the
// description, then the options.
class HelpFormatter final : public CLI::Formatter {
public:
    explicit HelpFormatter(const CommandSpec& command) : command_(command) { column_width(22); }
    std::string make_usage(const CLI::App*, std::string) const override {
        std::string text;
        for (const char* line : command_.usage)
            text += std::string(text.empty() ? "usage: " : "       ") + line + "\n";
        return text;
    }
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override {
        return make_usage(app, name) + make_description(app) + make_groups(app, mode);
    }

private:
    const CommandSpec& command_;
};

std::string usageLine(const CommandSpec& command) {
    std::string line;
    // A line that starts with spaces continues the one before it.
    for (const std::string usage : command.usage) {
        const std::size_t start = usage.find_first_not_of(' ');
        line += (line.empty() ? "" : start ? " " : " | ") + usage.substr(start);
    }
    return line;
}

// The parser of one command. Values land in strings (the commands check them
// and say what they expect); an option given twice is counted, not taken.
struct Parser {
    CLI::App app;
    std::vector<std::pair<const OptionEntry*, CLI::Option*>> options;
    std::vector<std::string> positionals;

    explicit Parser(const CommandSpec& command)
        : app(command.description, std::string("viapath ") + command.name) {
        app.formatter(std::make_shared<HelpFormatter>(command));
        app.set_help_flag();  // main answers --help before parsing
        app.allow_extras();   // unknown options are reported with our wording
        for (const OptionEntry& entry : command.options) {
            CLI::Option* o = entry.value
                                 ? app.add_option(entry.name, entry.help)
                                       ->type_name(entry.value)
                                       ->expected(1)
                                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                                 : app.add_flag(entry.name, entry.help)
                                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            o->group("options");
            options.emplace_back(&entry, o);
        }
        app.add_option("arguments", positionals)->group("");
    }
};

}  // namespace

std::string commandHelp(const CommandSpec& command) { return Parser(command).app.help(); }

Args::Args(const CommandSpec& command, const std::vector<std::string>& items)
    : command_(command), items_(items) {
    Parser parser(command);
    const std::string seeHelp = std::string("; see viapath ") + command.name + " --help";
    // --flag=VALUE: CLI11 would read the value as true or false; a flag has none.
    for (const std::string& item : items) {
        if (item == "--") break;
        const std::size_t equals = item.find('=');
        if (item.rfind("--", 0) != 0 || equals == std::string::npos) continue;
        for (const OptionEntry& entry : command.options)
            if (!entry.value && item.compare(0, equals, entry.name) == 0)
                fail(kUsage, std::string(entry.name) + " takes no value" + seeHelp);
    }
    try {
        // CLI11 takes the arguments from the back.
        std::vector<std::string> reversed(items.rbegin(), items.rend());
        parser.app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 names the option first: "--top: 1 required K missing".
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        for (const auto& entry : parser.options)
            if (name == entry.first->name) fail(kUsage, name + " needs a value" + seeHelp);
        fail(kUsage, what + seeHelp);
    }
    // CLI11 keeps the -- mark among what it did not take; everything after it is positional.
    for (const std::string& extra : parser.app.remaining()) {
        if (extra == "--") break;
        fail(kUsage, "unknown option " + extra + "; usage: " + usageLine(command));
    }
    for (const auto& [entry, option] : parser.options) {
        if (option->count() == 0) continue;
        if (option->count() > 1) fail(kUsage, std::string(entry->name) + " is given more than once");
        given_[entry->name] = entry->value ? option->results().front() : "";
    }
    positionals_ = parser.positionals;
}

const OptionEntry& Args::declared(const char* name, bool flag) const {
    for (const OptionEntry& entry : command_.options)
        if (name == std::string(entry.name) && (entry.value == nullptr) == flag) return entry;
    // A command that reads an option must declare it in its entry of app/command_table.cpp.
    throw std::logic_error(std::string(flag ? "flag " : "option ") + name +
                           " is not declared for viapath " + command_.name);
}

bool Args::flag(const char* name) {
    asked_.insert(declared(name, true).name);
    return given_.count(name) != 0;
}

std::string Args::option(const char* name, const std::string& fallback) {
    asked_.insert(declared(name, false).name);
    const auto it = given_.find(name);
    return it == given_.end() ? fallback : it->second;
}

const std::vector<std::string>& Args::positionals(std::size_t min, std::size_t max) {
    for (const auto& entry : given_)
        if (asked_.count(entry.first) == 0)
            fail(kUsage, "unknown option " + entry.first + "; usage: " + usageLine(command_));
    if (positionals_.size() < min || positionals_.size() > max)
        fail(kUsage, "wrong number of arguments; usage: " + usageLine(command_));
    return positionals_;
}

}  // namespace tool
