// A scratch file per fuzzing process, removed at exit, for the tool's readers
// that take a path.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace viapath {
namespace fuzz {

// Left allocated on purpose: the exit handler that removes the files runs
// after static objects are destroyed.
inline const std::string& toolScratchPath() {
    static const std::string* path = [] {
        const char* dir = std::getenv("TMPDIR");
        auto* p = new std::string(std::string(dir && *dir ? dir : "/tmp") + "/viapath_fuzz_tool_" +
                                  std::to_string(::getpid()));
        std::atexit([] {
            std::remove((toolScratchPath() + ".in").c_str());
            std::remove((toolScratchPath() + ".topo").c_str());
        });
        return p;
    }();
    return *path;
}

inline void writeScratch(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

}  // namespace fuzz
}  // namespace viapath
