/*
 * Produces the benchmark's networks and converts them for the programs under test. Two readers
 * parse graph files and a generator lays out a grid; each yields a list of link records with ids
 * counting up from 1. From such a list come the arc arrays grouped by source, the random source
 * ids and the topology file. Random numbers start from fixed or given seeds, so the same input
 * gives the same network and queries.
 */
#include "road_networks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A stream from popen must be closed with pclose, which also waits for the child process.
struct PipeCloser {
    void operator()(FILE* f) const { pclose(f); }
};
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Reads "p KIND N M" and the edge or arc lines through `onLine`, which gets
// the numbers of each non-comment line after its letter.
template <class OnLine>
void readLines(FILE* in, const std::string& what, RoadNetwork& net, OnLine onLine) {
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        if (line[0] == 'c' || line[0] == '\n') continue;
        if (line[0] == 'p') {
            char kind[16];
            long n = 0, m = 0;
            if (std::sscanf(line, "p %15s %ld %ld", kind, &n, &m) != 3)
                throw std::runtime_error("bad problem line in " + what);
            // n fixes the node count, while m is only a capacity hint and is not compared with the
            // links read.
            net.nodeCount = static_cast<std::int32_t>(n);
            net.links.reserve(static_cast<std::size_t>(m));
            continue;
        }
        // The whole line goes over, letter included: readDimacs skips the letter with line + 1,
        // while readPaceXz parses from the start.
        onLine(line);
    }
    // Also catches a command that started but printed nothing, which popen does not report.
    if (net.nodeCount == 0 || net.links.empty()) throw std::runtime_error("no network in " + what);
}

}  // namespace

double edgeLength(std::int32_t u, std::int32_t v) {
    // Ordering the ends first makes the length the same in both directions. The products wrap
    // modulo 2^32. For nodes 1 and 2 the hash is 103314787, so the length is 1 + 787 = 788.
    const auto a = static_cast<std::uint32_t>(u < v ? u : v);
    const auto b = static_cast<std::uint32_t>(u < v ? v : u);
    const std::uint32_t h = (a * 73856093u) ^ (b * 19349663u);
    return 1.0 + static_cast<double>(h % 1000u);
}

RoadNetwork readDimacs(const std::string& path, const std::string& name) {
    std::unique_ptr<FILE, FileCloser> in(std::fopen(path.c_str(), "r"));
    if (!in) throw std::runtime_error("cannot open " + path);
    RoadNetwork net;
    net.name = name;
    readLines(in.get(), path, net, [&](const char* line) {
        if (line[0] != 'a') return;
        char* p = nullptr;
        const long u = std::strtol(line + 1, &p, 10);
        const long v = std::strtol(p, &p, 10);
        const double w = std::strtod(p, &p);
        const auto k = static_cast<std::int32_t>(net.links.size() + 1);
        net.links.push_back(LinkCall{k, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v), w, 1});
    });
    return net;
}

RoadNetwork readPaceXz(const std::string& path, const std::string& name) {
    const std::string command = "xz -dc '" + path + "'";
    std::unique_ptr<FILE, PipeCloser> in(popen(command.c_str(), "r"));
    if (!in) throw std::runtime_error("cannot run " + command);
    RoadNetwork net;
    net.name = name;
    readLines(in.get(), path, net, [&](const char* line) {
        char* p = nullptr;
        const auto u = static_cast<std::int32_t>(std::strtol(line, &p, 10));
        const auto v = static_cast<std::int32_t>(std::strtol(p, &p, 10));
        const auto k = static_cast<std::int32_t>(net.links.size() + 1);
        net.links.push_back(LinkCall{k, u, v, edgeLength(u, v), 0});
    });
    return net;
}

RoadNetwork makeGrid(std::int32_t width, std::int32_t height, double verticalShare,
                     const std::string& name) {
    RoadNetwork net;
    net.name = name;
    net.nodeCount = width * height;
    net.links.reserve(static_cast<std::size_t>(net.nodeCount) * 2);
    std::uint64_t state = 20160917u;
    // Scales the share to the 64-bit range of splitMix: with 0.38, about 38 of 100 draws fall
    // below the threshold.
    const auto threshold = static_cast<std::uint64_t>(verticalShare * 18446744073709551615.0);
    auto add = [&](std::int32_t u, std::int32_t v) {
        const auto k = static_cast<std::int32_t>(net.links.size() + 1);
        net.links.push_back(LinkCall{k, u, v, edgeLength(u, v), 0});
    };
    for (std::int32_t r = 0; r < height; ++r) {
        for (std::int32_t c = 0; c < width; ++c) {
            const std::int32_t id = r * width + c + 1;
            if (c + 1 < width) add(id, id + 1);
            // The row test comes first, so a bottom-row node draws no random number.
            if (r + 1 < height && splitMix(state) < threshold) add(id, id + width);
        }
    }
    return net;
}

// A counting sort in two passes over the links. With 3 nodes, link 1-2 both ways and link 1->3 one
// way, the counts are {0, 2, 1, 0}, the running sums {0, 2, 3, 3} and head becomes {1, 2, 0}.
ArcArrays arcsOf(const RoadNetwork& net) {
    ArcArrays g;
    g.nodeCount = static_cast<std::uint32_t>(net.nodeCount);
    g.firstOut.assign(g.nodeCount + 1, 0);
    auto each = [&](auto&& visit) {
        for (const LinkCall& l : net.links) {
            if (l.direction == 1 || l.direction == 0) visit(l.nodeA, l.nodeB, l.length);
            if (l.direction == -1 || l.direction == 0) visit(l.nodeB, l.nodeA, l.length);
        }
    };
    // An id is its index + 1, so the count lands one slot to the right, where the running sum
    // turns it into the end offset.
    each([&](std::int32_t from, std::int32_t, double) { ++g.firstOut[from]; });
    for (std::uint32_t v = 0; v < g.nodeCount; ++v) g.firstOut[v + 1] += g.firstOut[v];
    g.head.resize(g.firstOut[g.nodeCount]);
    g.length.resize(g.firstOut[g.nodeCount]);
    // The next free slot of each source, kept in a copy because firstOut must keep the starts.
    std::vector<std::uint32_t> cursor(g.firstOut.begin(), g.firstOut.end() - 1);
    each([&](std::int32_t from, std::int32_t to, double w) {
        const std::uint32_t at = cursor[from - 1]++;
        g.head[at] = static_cast<std::uint32_t>(to - 1);
        g.length[at] = static_cast<float>(w);
    });
    return g;
}

std::vector<std::int32_t> pickSources(const RoadNetwork& net, std::size_t count,
                                      std::uint64_t seed) {
    std::vector<std::int32_t> ids;
    // Draws are independent, so an id can occur twice. The network must have at least one node, as
    // its count is the divisor.
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(static_cast<std::int32_t>(splitMix(seed) % static_cast<std::uint64_t>(net.nodeCount)) + 1);
    return ids;
}

bool writeTopologyFile(const RoadNetwork& net, const std::string& path) {
    std::unique_ptr<FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out) return false;
    unsigned char header[viapath::kTopologyHeaderBytes];
    viapath::encodeTopologyHeader(header, static_cast<std::int32_t>(net.nodeCount),
                                  static_cast<std::int32_t>(net.links.size()));
    if (std::fwrite(header, 1, sizeof header, out.get()) != sizeof header) return false;
    for (const LinkCall& l : net.links) {
        unsigned char rec[viapath::kTopologyRecordBytes];
        viapath::encodeTopologyRecord(rec, l);
        if (std::fwrite(rec, 1, sizeof rec, out.get()) != sizeof rec) return false;
    }
    // fwrite may only have filled the buffer; flushing here brings a late write error, such as a
    // full disk, into the result.
    return std::fflush(out.get()) == 0;
}

}  // namespace bench
