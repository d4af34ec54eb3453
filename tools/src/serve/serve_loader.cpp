// viapath serve in the tool (Linux): loads the server's module and hands it
// the arguments (serve_module.h). The module's place is fixed relative to the
// tool's own file, never taken from the environment or the working directory,
// so that no one else's file is loaded: VIAPATH_SERVE_MODULE is that path from
// the tool's folder, the same in the build tree and in the installed one.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "serve/serve_module.h"
#include "viapath.h"

namespace tool {
namespace {

// The folder of the running tool: /proc/self/exe names its file, with every
// symbolic link on the way resolved.
std::string toolFolder() {
    std::vector<char> path(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            fail(kFailed, std::string("cannot find the server module: /proc/self/exe: ") +
                              std::strerror(errno));
        if (static_cast<std::size_t>(n) < path.size()) {
            const std::string file(path.data(), static_cast<std::size_t>(n));
            return file.substr(0, file.rfind('/'));
        }
        path.resize(path.size() * 2);
    }
}

// `folder`/`relative` with each "name/.." dropped: `folder` has no symbolic
// links left, so each such pair is the folder itself.
std::string joined(std::string folder, const std::string& relative) {
    std::size_t at = 0;
    while (relative.compare(at, 3, "../") == 0 && folder.rfind('/') != std::string::npos &&
           folder.rfind('/') > 0) {
        folder.erase(folder.rfind('/'));
        at += 3;
    }
    return folder + "/" + relative.substr(at);
}

}  // namespace

int runServe(Args& args) {
    const std::string module = joined(toolFolder(), VIAPATH_SERVE_MODULE);
    const std::string reinstall =
        "; the server is a module installed with the tool: reinstall viapath";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        fail(kFailed, std::string("cannot load the server module (") + dlerror() + ")" + reinstall);
    auto* serveMain = reinterpret_cast<ViapathServeMain*>(dlsym(handle, kServeMainSymbol));
    if (serveMain == nullptr) fail(kFailed, module + " is not viapath's server module" + reinstall);
    std::vector<char*> argv;
    for (const std::string& item : args.items()) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    const int status =
        serveMain(VIAPATH_VERSION_STRING, static_cast<int>(argv.size() - 1), argv.data());
    if (status < 0)
        fail(kFailed, module + " is the server module of another version of viapath than " +
                          VIAPATH_VERSION_STRING + reinstall);
    // The module stays loaded: its threads and static objects live until the exit.
    return status;
}

}  // namespace tool
