// One host, compiled natively against libviapath.so and as a 32-bit Windows
// program against viapath.dll (run under Wine): loads a topology file through
// InsLink, record by record, and times the library's stp beside a
// breadth-first pass compiled into this same host over the same links (the
// floor: every node and arc touched once, no queue). So each build's ratio is
// to its own floor, and the two builds' stp times compare like for like.
//
//   viapath_floor_host LIBRARY TOPOLOGY_FILE [ROUNDS]
// prints: nodes arcs stp_us bfs_us stp/bfs   (medians over ROUNDS x 16 sources)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host_support.h"

namespace {

using host::bind;
using host::le32;
using host::median;
using host::seconds;

struct Library {
    unsigned char(VIAPATH_HOST_CALL* insLink)(int, int, int, double, int) = nullptr;
    unsigned char(VIAPATH_HOST_CALL* stp)(int) = nullptr;
    double(VIAPATH_HOST_CALL* pv)(int, int) = nullptr;
};

bool openLibrary(const char* path, Library& lib) {
    const host::Handle h = host::openCopy(path);
    return h && bind(h, "InsLink", lib.insLink) && bind(h, "stp", lib.stp) && bind(h, "pv", lib.pv);
}

double le64double(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The links as the floor reads them: ids 1..n, arcs in first-out form.
struct Arcs {
    std::uint32_t nodes = 0;
    std::vector<std::uint32_t> firstOut;
    std::vector<std::uint32_t> head;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIBRARY TOPOLOGY_FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    Library lib;
    if (!openLibrary(argv[1], lib)) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    FILE* f = std::fopen(argv[2], "rb");
    if (!f) return 2;
    unsigned char header[8];
    if (std::fread(header, 1, 8, f) != 8) return 2;
    Arcs a;
    a.nodes = static_cast<std::uint32_t>(le32(header));
    const auto links = static_cast<std::uint32_t>(le32(header + 4));
    std::vector<std::uint32_t> from, to;
    unsigned char rec[24];
    for (std::uint32_t k = 0; k < links && std::fread(rec, 1, 24, f) == 24; ++k) {
        const std::int32_t id = le32(rec), na = le32(rec + 4), nb = le32(rec + 8), dir = le32(rec + 20);
        if (!lib.insLink(id, na, nb, le64double(rec + 12), dir)) return 3;
        if (na < 1 || nb < 1 || static_cast<std::uint32_t>(na) > a.nodes ||
            static_cast<std::uint32_t>(nb) > a.nodes)
            return 4;  // the floor needs ids 1..n
        if (dir >= 0) from.push_back(na - 1), to.push_back(nb - 1);
        if (dir <= 0) from.push_back(nb - 1), to.push_back(na - 1);
    }
    std::fclose(f);
    a.firstOut.assign(a.nodes + 1, 0);
    for (std::uint32_t u : from) ++a.firstOut[u + 1];
    for (std::uint32_t v = 0; v < a.nodes; ++v) a.firstOut[v + 1] += a.firstOut[v];
    a.head.resize(from.size());
    std::vector<std::uint32_t> at(a.firstOut.begin(), a.firstOut.end() - 1);
    for (std::size_t e = 0; e < from.size(); ++e) a.head[at[from[e]]++] = to[e];

    std::vector<std::uint32_t> parent(a.nodes), queue(a.nodes);
    const auto bfs = [&](std::uint32_t source) {
        std::fill(parent.begin(), parent.end(), 0xFFFFFFFFu);
        parent[source] = source;
        queue[0] = source;
        std::size_t headAt = 0, tail = 1;
        while (headAt < tail) {
            const std::uint32_t u = queue[headAt++];
            for (std::uint32_t e = a.firstOut[u]; e < a.firstOut[u + 1]; ++e) {
                const std::uint32_t v = a.head[e];
                if (parent[v] != 0xFFFFFFFFu) continue;
                parent[v] = u;
                queue[tail++] = v;
            }
        }
        return tail;
    };

    const std::vector<std::uint32_t> sources = host::fixedSources(a.nodes, 16);
    // The same reach, so that both passes do the same work.
    if (!lib.stp(static_cast<int>(sources[0] + 1))) return 5;
    std::size_t reached = 0;
    for (std::uint32_t v = 0; v < a.nodes; ++v) reached += lib.pv(static_cast<int>(v + 1), 1) < VIAPATH_UNREACHED;
    if (reached != bfs(sources[0])) {
        std::fprintf(stderr, "reach differs: stp %zu, breadth-first %zu\n", reached, bfs(sources[0]));
        return 6;
    }
    std::vector<double> stpTimes, bfsTimes;
    for (int r = 0; r < rounds; ++r) {
        for (std::uint32_t s : sources) {
            double t0 = seconds();
            lib.stp(static_cast<int>(s + 1));
            stpTimes.push_back(seconds() - t0);
            t0 = seconds();
            bfs(s);
            bfsTimes.push_back(seconds() - t0);
        }
    }
    const double st = median(stpTimes) * 1e6, bt = median(bfsTimes) * 1e6;
    std::printf("%u %zu %.1f %.1f %.2f\n", a.nodes, a.head.size(), st, bt, st / bt);
    return 0;
}
