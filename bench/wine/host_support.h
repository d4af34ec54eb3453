// What the hosts that time the library through its C functions share: the
// calling convention, opening a build of the library and finding its
// functions, the fixed sources, the topology file's node count, the clock
// and the median. Header only: the floor host is also compiled on its own
// for 32-bit Windows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

// For its named values (the unreached distance); the functions are bound below.
#include "viapath.h"

#ifdef _WIN32
#include <windows.h>
#define VIAPATH_HOST_CALL __cdecl
#else
#include <dlfcn.h>
#define VIAPATH_HOST_CALL
#endif

namespace host {

#ifdef _WIN32
using Handle = HMODULE;
// A full path: a copy per file.
inline Handle openCopy(const char* path) { return LoadLibraryA(path); }
inline void* symbol(Handle h, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(h, name));
}
#else
using Handle = void*;
// Local and deep: each copy's calls stay within that copy.
inline Handle openCopy(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
}
inline void* symbol(Handle h, const char* name) { return dlsym(h, name); }
#endif

// Points fn at the function `name` of h; false when it has none.
template <class Fn>
bool bind(Handle h, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(symbol(h, name));
    return fn != nullptr;
}

// `count` node indexes below `nodes` from a fixed seed, the same in every host.
inline std::vector<std::uint32_t> fixedSources(std::uint32_t nodes, int count) {
    std::vector<std::uint32_t> sources;
    std::uint64_t x = 4242;
    for (int i = 0; i < count; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        sources.push_back(static_cast<std::uint32_t>((x >> 33) % nodes));
    }
    return sources;
}

inline std::int32_t le32(const unsigned char* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

// The node count at the head of a topology file, or -1 when it cannot be read.
inline std::int32_t topologyNodeCount(const char* path) {
    FILE* f = std::fopen(path, "rb");
    unsigned char header[4];
    const bool read = f && std::fread(header, 1, 4, f) == 4;
    if (f) std::fclose(f);
    return read ? le32(header) : -1;
}

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace host
