// Shared by the tool's fuzz targets: a scratch file per fuzzing process,
// removed at exit, for readers that take a path, and the check that stops
// the run on a broken invariant.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define TOOL_FUZZ_EXPECT(condition, what)                                              \
    do {                                                                     \
        if (!(condition)) {                                                  \
            std::fprintf(stderr, "invariant violated: %s\n", what);          \
            std::abort();                                                    \
        }                                                                    \
    } while (0)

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
