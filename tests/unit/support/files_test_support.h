// Helpers shared by the tests of the topology reader and the table export.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/engine.h"
#include "unit/support/network_dump.h"

namespace viapath::testing_files {

// A file name in the temporary directory, removed when the object dies.
class TempPath {
public:
    explicit TempPath(const std::string& stem) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/viapath_" + stem + "_" +
                std::to_string(::getpid()) + "_" + std::to_string(counter()++);
        std::remove(path_.c_str());
    }
    ~TempPath() { std::remove(path_.c_str()); }
    const char* c_str() const { return path_.c_str(); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string path_;
};

// A file that lives in memory and is reached by a path (/proc/self/fd/N),
// rewritten in place for each use: for tests that load thousands of small
// files, where creating and removing each on disk costs far more than the
// load itself. Where the system has no memory files, a TempPath on disk.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& stem) : disk_(stem) {
        fd_ = ::memfd_create(("viapath_" + stem).c_str(), MFD_CLOEXEC);
        if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* c_str() const { return fd_ >= 0 ? path_.c_str() : disk_.c_str(); }

    // The file's whole content from now on: exactly `bytes`.
    void write(const std::vector<unsigned char>& bytes);

private:
    TempPath disk_;  // never created while the memory file serves
    int fd_ = -1;
    std::string path_;
};

inline std::vector<unsigned char> readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

inline void writeBytes(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void MemoryFile::write(const std::vector<unsigned char>& bytes) {
    if (fd_ < 0) {
        writeBytes(disk_.c_str(), bytes);
        return;
    }
    // Written over the old content, then cut to the new size: the file's pages
    // are kept, not freed and taken again on every write.
    bool whole = true;
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(done));
        whole = n > 0;
        if (whole) done += static_cast<std::size_t>(n);
    }
    whole = whole && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0;
    if (!whole) {  // a test file that is not what the test wrote
        std::perror("MemoryFile::write");
        std::abort();
    }
}

// Little-endian byte builders, independent of the library's own.
inline void putInt32(std::vector<unsigned char>& v, std::int32_t x) {
    const auto u = static_cast<std::uint32_t>(x);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
inline void putDouble(std::vector<unsigned char>& v, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
inline std::int32_t int32At(const std::vector<unsigned char>& v, std::size_t cell) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{v.at(cell * 4 + i)} << (8 * i);
    return static_cast<std::int32_t>(u);
}
inline double doubleAt(const std::vector<unsigned char>& v, std::size_t cell) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= std::uint64_t{v.at(cell * 8 + i)} << (8 * i);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

struct Link {
    std::int32_t linkId, nodeA, nodeB;
    double length;
    std::int32_t direction;
};

// A topology file of `links` whose header claims `claimed` records.
inline std::vector<unsigned char> topologyBytes(const std::vector<Link>& links,
                                                std::int32_t claimed, std::int32_t nodeCount = 0) {
    std::vector<unsigned char> v;
    putInt32(v, nodeCount);
    putInt32(v, claimed);
    for (const Link& l : links) {
        putInt32(v, l.linkId);
        putInt32(v, l.nodeA);
        putInt32(v, l.nodeB);
        putDouble(v, l.length);
        putInt32(v, l.direction);
    }
    return v;
}

// A random network with ties (small integer lengths), parallel links,
// self-loops and negative ids; no node 0.
inline Engine randomNetwork(unsigned seed, int nodes, int links) {
    Engine e;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(-nodes / 2, nodes - nodes / 2);
    std::uniform_int_distribution<int> len(0, 4), dir(-1, 1);
    for (int i = 0; i < links; ++i) {
        int a = node(rng), b = node(rng);
        if (a == 0) a = nodes + 1;
        if (b == 0) b = nodes + 2;
        e.insLink(i, a, b, len(rng), dir(rng));
    }
    return e;
}

inline void insertAll(Engine& e, const std::vector<Link>& links) {
    for (const Link& l : links) e.insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
}

}  // namespace viapath::testing_files
