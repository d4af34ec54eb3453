// The server's module: viapath serve as the tool runs a command, on the
// arguments the tool has read already (serve_module.h).
#include "serve/serve_module.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/run_command.h"
#include "app/serve_command.h"
#include "viapath.h"

extern "C" __attribute__((visibility("default"))) ViapathServeMain viapath_serve_main;

int viapath_serve_main(const char* toolVersion, int argc, char** argv) {
    if (std::strcmp(toolVersion, VIAPATH_VERSION_STRING) != 0) return -1;
    try {
        return tool::runCommand(tool::serveCommand(), std::vector<std::string>(argv, argv + argc));
    } catch (...) {
        // runCommand reports what the commands throw; nothing may unwind into the tool.
        std::fprintf(stderr, "viapath serve: unexpected failure\n");
        return tool::kFailed;
    }
}
