// The via ranking against one search, through the C functions: loads a topology file into
// each given build of the library (each its own copy in this process), checks that every
// build answers the via searches alike, then times stp(a) and stps(a, b) of each build in
// turn, round after round, so that a slow spell of the machine falls on all of them. Built
// natively against libviapath.so, and for 32-bit Windows against viapath.dll (run under Wine).
//
//   viapath_bench_stps_host TOPOLOGY_FILE ROUNDS LIBRARY...
// prints per library: stp_us stps_us stps/stp   (medians over ROUNDS x 8 pairs)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wine/host_support.h"

namespace {

using host::bind;
using host::median;
using host::seconds;

struct Library {
    const char* path = nullptr;
    unsigned char(VIAPATH_HOST_CALL* readTopoFile)(const char*) = nullptr;
    unsigned char(VIAPATH_HOST_CALL* stp)(int) = nullptr;
    unsigned char(VIAPATH_HOST_CALL* stps)(int, int) = nullptr;
    int(VIAPATH_HOST_CALL* pi)(int, int) = nullptr;
    double(VIAPATH_HOST_CALL* pv)(int, int) = nullptr;
    std::vector<double> stpTimes, stpsTimes;
};

bool openLibrary(const char* path, Library& lib) {
    const host::Handle h = host::openCopy(path);
    if (!h) return false;
    lib.path = path;
    return bind(h, "ReadTopoFile", lib.readTopoFile) && bind(h, "stp", lib.stp) &&
           bind(h, "stps", lib.stps) && bind(h, "pi", lib.pi) && bind(h, "pv", lib.pv);
}

std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Every answer a host can read after stps(a, b), in one sequence.
std::vector<std::uint64_t> answers(const Library& lib, int nodes) {
    std::vector<std::uint64_t> out;
    const int size = lib.pi(0, 0);
    out.push_back(static_cast<std::uint64_t>(size));
    for (int k = 1; k <= size; ++k) {
        out.push_back(static_cast<std::uint32_t>(lib.pi(0, k)));
        out.push_back(bitsOf(lib.pv(0, k)));
    }
    for (int v = 1; v <= nodes; ++v)
        for (int mode : {-1, 0, 1}) {
            out.push_back(static_cast<std::uint32_t>(lib.pi(v, mode)));
            out.push_back(bitsOf(lib.pv(v, mode)));
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TOPOLOGY_FILE ROUNDS LIBRARY...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[2]);
    std::vector<Library> libs(static_cast<std::size_t>(argc - 3));
    for (std::size_t i = 0; i < libs.size(); ++i) {
        if (!openLibrary(argv[3 + i], libs[i])) {
            std::fprintf(stderr, "cannot load %s\n", argv[3 + i]);
            return 2;
        }
        if (!libs[i].readTopoFile(argv[1])) return 3;
    }
    const int nodes = host::topologyNodeCount(argv[1]);
    if (nodes <= 0) return 3;
    std::vector<int> ends;
    for (const std::uint32_t v : host::fixedSources(static_cast<std::uint32_t>(nodes), 16))
        ends.push_back(static_cast<int>(v) + 1);
    // Alike on the first pairs, then an stp of another source and the via answers again:
    // they must still be the via search's.
    std::vector<std::uint64_t> expected;
    for (int pair = 0; pair < 2; ++pair)
        for (Library& lib : libs) {
            if (!lib.stps(ends[2 * pair], ends[2 * pair + 1])) return 5;
            std::vector<std::uint64_t> got = answers(lib, nodes);
            if (&lib == &libs[0]) expected = got;
            if (got != expected) {
                std::fprintf(stderr, "%s answers pair %d differently\n", lib.path, pair);
                return 6;
            }
        }
    for (Library& lib : libs) {
        lib.stp(ends[5]);
        std::vector<std::uint64_t> got = answers(lib, nodes);
        if (&lib == &libs[0]) expected = got;
        if (got != expected) {
            std::fprintf(stderr, "%s answers after stp differently\n", lib.path);
            return 6;
        }
    }
    for (int r = 0; r < rounds; ++r)
        for (int pair = 0; pair < 8; ++pair)
            for (std::size_t i = 0; i < libs.size(); ++i) {
                Library& lib = libs[(i + static_cast<std::size_t>(r + pair)) % libs.size()];
                const int a = ends[2 * pair], b = ends[2 * pair + 1];
                double t0 = seconds();
                lib.stp(a);
                lib.stpTimes.push_back(seconds() - t0);
                t0 = seconds();
                lib.stps(a, b);
                lib.stpsTimes.push_back(seconds() - t0);
            }
    for (const Library& lib : libs) {
        const double p = median(lib.stpTimes) * 1e6, s = median(lib.stpsTimes) * 1e6;
        std::printf("%s %.1f %.1f %.3f\n", lib.path, p, s, s / p);
    }
    return 0;
}
