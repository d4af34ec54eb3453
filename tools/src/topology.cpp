/*
 * Writes a list of links to a binary topology file and reads such a file back into a report on its
 * size, its records and its connectivity. The writer fills a neighbouring temporary file and
 * renames it over the target once every record has been written. The inspector loads the whole
 * file, compares the link count in the header with the bytes that follow, then tallies the decoded
 * records and passes them to the component search. A damaged or cut file is described in the
 * report, while failures to open, read or write go to fail.
 */
#include "topology.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "cli.h"
#include "components.h"

namespace tool {
namespace {

constexpr std::size_t kHeader = viapath::kTopologyHeaderBytes;
constexpr std::size_t kRecord = viapath::kTopologyRecordBytes;

struct PairHash {
    std::size_t operator()(std::uint64_t v) const { return std::hash<std::uint64_t>()(v * 0x9E3779B97F4A7C15ull); }
};
// Both ids pass through uint32 so that a negative b cannot sign-extend into the upper half: (1,
// -1) gives 0x00000001FFFFFFFF. The order matters, so (3, 7) and (7, 3) have different keys.
std::uint64_t pairKey(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

}  // namespace

// Judges the length after rounding to float, so a tiny value such as 1e-50 becomes 0 and passes,
// while NaN is refused.
bool usableLength(double length) {
    const float f = static_cast<float>(length);
    return std::isfinite(f) && f >= 0.0f;
}

// Links with an invalid direction add no nodes, and a self loop adds one.
std::int32_t countNodes(const std::vector<Link>& links) {
    std::unordered_set<std::int32_t> ids;
    for (const Link& l : links) {
        if (!validDirection(l.direction)) continue;
        ids.insert(l.nodeA);
        ids.insert(l.nodeB);
    }
    return static_cast<std::int32_t>(ids.size());
}

void writeTopologyFile(const std::string& path, const std::vector<Link>& links) {
    if (links.size() > static_cast<std::size_t>(INT32_MAX))
        fail(kFailed, "too many links for one topology file (at most 2147483647)");
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) fail(kFailed, "cannot create " + temp + ": " + std::strerror(errno));
    unsigned char header[viapath::kTopologyHeaderBytes];
    viapath::encodeTopologyHeader(header, countNodes(links), static_cast<std::int32_t>(links.size()));
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    for (const Link& l : links) {
        if (!ok) break;
        unsigned char rec[viapath::kTopologyRecordBytes];
        viapath::encodeTopologyRecord(rec, l);
        ok = std::fwrite(rec, 1, sizeof rec, f) == sizeof rec;
    }
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        fail(kFailed, "cannot write " + path + " (disk full?); nothing was written");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Windows does not rename over an existing file.
        std::remove(path.c_str());
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            std::remove(temp.c_str());
            fail(kFailed, "cannot replace " + path + ": " + std::strerror(errno));
        }
    }
}

TopologyReport inspectTopologyFile(const std::string& path, std::vector<Link>* out) {
    TopologyReport r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail(kFailed, "cannot open " + path + ": " + std::strerror(errno) + "; check the path");
    std::vector<unsigned char> data;
    {
        unsigned char buf[1 << 16];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + got);
        // fread returns 0 both at the end and on an error; only ferror tells them apart.
        const bool bad = std::ferror(f);
        std::fclose(f);
        if (bad) fail(kFailed, "cannot read " + path + ": " + std::strerror(errno));
    }
    r.fileBytes = data.size();
    // Too short for a header: all bytes count as partial, and out is left untouched.
    if (data.size() < kHeader) {
        r.partialRecordBytes = static_cast<std::int64_t>(data.size());
        return r;
    }
    r.headerComplete = true;
    r.headerNodes = viapath::loadLEInt32(data.data());
    r.headerLinks = viapath::loadLEInt32(data.data() + 4);
    const std::uint64_t body = data.size() - kHeader;
    // A negative count is taken as 0, which makes the whole body trailing bytes.
    const std::int64_t promised = r.headerLinks > 0 ? r.headerLinks : 0;
    const std::int64_t present = static_cast<std::int64_t>(body / kRecord);
    // With 5 links promised and three and a half records present, 3 are read, 2 are missing and
    // the half is partial. With 2 promised, the other one and a half are trailing.
    r.records = present < promised ? present : promised;
    r.missingRecords = promised - r.records;
    if (r.missingRecords > 0) {
        r.partialRecordBytes = static_cast<std::int64_t>(body % kRecord);
    } else {
        r.trailingBytes = body - static_cast<std::uint64_t>(r.records) * kRecord;
    }

    std::vector<Link> local;
    std::vector<Link>& links = out ? *out : local;
    links.clear();
    links.reserve(static_cast<std::size_t>(r.records));
    std::unordered_set<std::uint64_t, PairHash> oneWaySeen, twoWaySeen;
    std::unordered_set<std::int32_t> idsSeen;
    for (std::int64_t k = 0; k < r.records; ++k) {
        const Link l = viapath::decodeTopologyRecord(data.data() + kHeader + kRecord * k);
        links.push_back(l);
        if (!idsSeen.insert(l.linkId).second) ++r.reusedLinkIds;
        // Such a record stays in links and in the link id check, but is left out of the tallies
        // below.
        if (!validDirection(l.direction)) {
            ++r.badDirection;
            continue;
        }
        if (l.direction == 1) ++r.oneWay;
        if (l.direction == -1) ++r.oneWayReversed;
        if (l.direction == 0) ++r.twoWay;
        if (l.nodeA == l.nodeB) ++r.selfLoops;
        if (!usableLength(l.length)) ++r.unusableLengths;
        bool fresh;
        // Two-way links are keyed by smaller id first, so 3-7 equals 7-3. One-way links are keyed
        // by travel direction, so A=5, B=9 reversed equals A=9, B=5 forward. With separate sets, a
        // one-way link never duplicates a two-way one.
        if (l.direction == 0) {
            const std::int32_t lo = l.nodeA < l.nodeB ? l.nodeA : l.nodeB;
            const std::int32_t hi = l.nodeA < l.nodeB ? l.nodeB : l.nodeA;
            fresh = twoWaySeen.insert(pairKey(lo, hi)).second;
        } else {
            const std::int32_t from = l.direction == 1 ? l.nodeA : l.nodeB;
            const std::int32_t to = l.direction == 1 ? l.nodeB : l.nodeA;
            fresh = oneWaySeen.insert(pairKey(from, to)).second;
        }
        if (!fresh) ++r.duplicateLinks;
    }
    const ComponentSummary c = stronglyConnectedComponents(links);
    r.nodes = c.nodes;
    r.hasNodeZero = c.hasNodeZero;
    r.components = c.components;
    r.largestComponent = c.largest;
    r.largestComponentNode = c.largestSmallestId;
    return r;
}

}  // namespace tool
