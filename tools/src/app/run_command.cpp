#include "app/run_command.h"

#include <cstdio>
#include <exception>
#include <new>

#include "app/cli.h"
#include "inputs/stdin_copy.h"

namespace tool {
namespace {

// A failure as the commands' JSON output: one object on standard output,
// besides the line on standard error for a person watching, unless the
// command printed its own JSON report (info on a damaged file, a stopped
// table), which already says what went wrong.
bool wantsJson(const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size() && items[i] != "--"; ++i) {
        const std::string& item = items[i];
        if (item == "--json" || item == "--format=json" || item == "--format=geojson") return true;
        if (item == "--format" && i + 1 < items.size() &&
            (items[i + 1] == "json" || items[i + 1] == "geojson"))
            return true;
    }
    return false;
}

int failed(const char* command, int status, const std::string& text, bool json) {
    std::fflush(stdout);
    const std::string message = withInputNames(text);
    std::fprintf(stderr, "viapath %s: %s\n", command, message.c_str());
    if (json && !Json::documentTaken()) {
        Json j;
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

int runCommand(const CommandSpec& command, const std::vector<std::string>& items) {
    const bool json = wantsJson(items);
    try {
        Args args(command, items);
        const int status = command.run(args);
        if (std::fflush(stdout) != 0) {
            return failed(command.name, kFailed, "cannot write the output", json);
        }
        return status;
    } catch (const Failure& f) {
        return failed(command.name, f.status, f.message, json);
    } catch (const std::bad_alloc&) {
        return failed(command.name, kFailed, "out of memory; try a smaller network or free memory",
                      json);
    } catch (const std::exception& e) {
        return failed(command.name, kFailed, e.what(), json);
    }
}

}  // namespace tool
