/*
 * Turns a hierarchy into one block of little-endian bytes and back: a fixed header, then rank,
 * firstEdge and the edges. The header carries the sizes, the network's fingerprint and a checksum
 * of the body. Loading goes from cheap tests to costly ones: magic, version, network, sizes,
 * length and checksum, then the structure itself. The node array is not stored, as it is the
 * inverse of rank.
 */
#include "hierarchy/hierarchy_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/little_endian.h"
#include "platform/file_names.h"

namespace viapath {
namespace {

constexpr char kMagic[8] = {'V', 'I', 'A', 'P', 'A', 'T', 'H', 'H'};
constexpr std::uint32_t kVersion = 1;
// The fields end at byte 52 and the checksum takes bytes 56 to 63; the four bytes between stay
// zero.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kEdgeBytes = 16;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// FNV-1a over single bytes, so the result depends on their order as well as their values.
std::uint64_t checksum(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Rank takes 4 bytes a node and firstEdge one entry more than there are nodes: 3 nodes and 5 edges
// make 12 + 16 + 80 = 108 bytes.
std::size_t bodyBytes(std::uint64_t nodes, std::uint64_t edges) {
    return static_cast<std::size_t>(4 * nodes + 4 * (nodes + 1) + kEdgeBytes * edges);
}

// Whether shortcut e, kept at p, stands for two edges at its middle node
// whose lengths add up to its own, each way it leads.
bool halvesThere(const Hierarchy& h, NodeIndex p, const HierarchyEdge& e) {
    // unpackEdge makes the same two lookups and relies on both being found, and on their lengths
    // adding up to the shortcut's.
    const NodeIndex x = e.middle();
    auto pair = [&](NodeIndex from, NodeIndex to) {
        const HierarchyEdge* first = h.findEdge(x, from, HierarchyEdge::kDown);
        const HierarchyEdge* second = h.findEdge(x, to, HierarchyEdge::kUp);
        return first && second && first->length() + second->length() == e.length();
    };
    return (!e.up() || pair(p, e.head)) && (!e.down() || pair(e.head, p));
}

// Everything a query relies on: ranks a permutation, each edge leading up
// from where it is kept, each shortcut's middle below it with both halves.
bool consistent(const Hierarchy& h) {
    const std::size_t n = h.rank.size();
    std::vector<char> seen(n, 0);
    // With n entries, each below n and none repeated, every position is taken once: {2, 0, 2}
    // fails at its third entry.
    for (std::uint32_t p : h.rank) {
        if (p >= n || seen[p]) return false;
        seen[p] = 1;
    }
    if (h.firstEdge[0] != 0 || h.firstEdge[n] != h.edges.size()) return false;
    for (std::size_t p = 0; p < n; ++p) {
        if (h.firstEdge[p] > h.firstEdge[p + 1]) return false;
        for (std::uint32_t i = h.firstEdge[p]; i < h.firstEdge[p + 1]; ++i) {
            const HierarchyEdge& e = h.edges[i];
            if (e.head <= p || e.head >= n || !(e.up() || e.down())) return false;
            // The middle is compared first, so that halvesThere looks up only a position below p.
            // A middle strictly below its keeper also makes unpacking end, since each half is kept
            // lower than the shortcut it came from.
            if (e.shortcut() && (e.middle() >= p || !halvesThere(h, static_cast<NodeIndex>(p), e)))
                return false;
        }
    }
    return true;
}

}  // namespace

HierarchyFileStatus saveHierarchy(const Hierarchy& h, std::uint64_t fingerprint,
                                  const char* path) {
    const std::size_t n = h.nodeCount(), m = h.edges.size();
    // Zero-filled, so that the unused header bytes are the same in each file.
    std::vector<unsigned char> bytes(kHeaderBytes + bodyBytes(n, m), 0);
    unsigned char* p = bytes.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    storeLE32(p + 8, kVersion);
    // A negative exponent keeps its two's complement bits, -3 as 0xFFFFFFFD, and loading casts
    // them back.
    storeLE32(p + 12, static_cast<std::uint32_t>(h.scale.exponent()));
    storeLE64(p + 16, fingerprint);
    storeLE64(p + 24, n);
    storeLE64(p + 32, m);
    storeLE64(p + 40, h.distanceBound);
    storeLE32(p + 48, h.integralLengths ? 1u : 0u);
    unsigned char* at = p + kHeaderBytes;
    for (std::uint32_t r : h.rank) storeLE32(at, r), at += 4;
    for (std::uint32_t f : h.firstEdge) storeLE32(at, f), at += 4;
    for (const HierarchyEdge& e : h.edges) {
        storeLE32(at, e.head);
        storeLE32(at + 4, e.data);
        storeLE64(at + 8, e.bits);
        at += kEdgeBytes;
    }
    // Taken once the body is filled in; it covers no header byte, so it can be kept in the header.
    storeLE64(p + 56, checksum(p + kHeaderBytes, bytes.size() - kHeaderBytes));
    // Opening with "wb" empties an existing file, so the buffer is finished first: running out of
    // memory above leaves the old file as it was.
    std::unique_ptr<std::FILE, FileCloser> f(openNamedFile(path, "wb", NameEncoding::kUtf8));
    if (!f) return HierarchyFileStatus::kIo;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return HierarchyFileStatus::kIo;
    // Closing flushes buffered bytes, so a full disk may show only here. release() keeps the
    // deleter from closing the file a second time.
    if (std::fclose(f.release()) != 0) return HierarchyFileStatus::kIo;
    return HierarchyFileStatus::kOk;
}

// Fills a local hierarchy and moves it to `out` as the last step. `why` is set for kFormat and
// kForeign; kIo leaves it untouched.
HierarchyFileStatus loadHierarchy(const char* path, std::uint64_t fingerprint,
                                  std::size_t nodeCount, Hierarchy& out, std::string& why) {
    std::unique_ptr<std::FILE, FileCloser> f(openNamedFile(path, "rb", NameEncoding::kUtf8));
    if (!f) return HierarchyFileStatus::kIo;
    unsigned char header[kHeaderBytes];
    const std::size_t got = std::fread(header, 1, kHeaderBytes, f.get());
    // A short read is either a failed read or a file smaller than the header; ferror tells them
    // apart.
    if (got != kHeaderBytes && std::ferror(f.get())) return HierarchyFileStatus::kIo;
    if (got != kHeaderBytes || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        why = "not a hierarchy file";
        return HierarchyFileStatus::kFormat;
    }
    if (loadLE32(header + 8) != kVersion) {
        why = "a hierarchy file of another version";
        return HierarchyFileStatus::kFormat;
    }
    const std::uint64_t nodes = loadLE64(header + 24), edges = loadLE64(header + 32);
    // Comes before the size test, so that the sizes below are worked out from the caller's own
    // node count.
    if (loadLE64(header + 16) != fingerprint || nodes != nodeCount) {
        why = "built for another network, or for this one before it changed";
        return HierarchyFileStatus::kForeign;
    }
    // Edge indices are 32 bits wide, and UpwardSearch keeps 0xFFFFFFFF for "no parent". Dividing
    // instead of multiplying avoids overflow in the test itself.
    if (edges >= 0xFFFFFFFFull || edges > (SIZE_MAX - 8 * nodes) / kEdgeBytes / 2) {
        why = "damaged (impossible sizes)";
        return HierarchyFileStatus::kFormat;
    }
    // One byte more than the body should have, to notice a file that goes on: for a body of 108
    // bytes, reading 108 is right, 109 means too long and fewer means cut short.
    std::vector<unsigned char> body(bodyBytes(nodes, edges) + 1);
    const std::size_t read = std::fread(body.data(), 1, body.size(), f.get());
    if (read != body.size() - 1 && std::ferror(f.get())) return HierarchyFileStatus::kIo;
    if (read != body.size() - 1 || checksum(body.data(), read) != loadLE64(header + 56)) {
        why = read < body.size() - 1 ? "cut short" : read == body.size() ? "longer than its sizes"
                                                                          : "damaged (checksum)";
        return HierarchyFileStatus::kFormat;
    }
    Hierarchy h;
    h.scale.setExponent(static_cast<std::int32_t>(loadLE32(header + 12)));
    h.distanceBound = loadLE64(header + 40);
    h.integralLengths = (loadLE32(header + 48) & 1u) != 0;
    const std::size_t n = static_cast<std::size_t>(nodes);
    h.rank.resize(n);
    h.firstEdge.resize(n + 1);
    h.edges.resize(static_cast<std::size_t>(edges));
    const unsigned char* at = body.data();
    for (std::uint32_t& r : h.rank) r = loadLE32(at), at += 4;
    for (std::uint32_t& x : h.firstEdge) x = loadLE32(at), at += 4;
    for (HierarchyEdge& e : h.edges) {
        e = HierarchyEdge{loadLE32(at), loadLE32(at + 4), loadLE64(at + 8)};
        at += kEdgeBytes;
    }
    if (!consistent(h)) {
        why = "damaged (inconsistent edges)";
        return HierarchyFileStatus::kFormat;
    }
    h.node.resize(n);
    // Inverts rank, which must be a permutation for every entry to be filled: rank {2, 0, 1} gives
    // node {1, 2, 0}.
    for (std::size_t v = 0; v < n; ++v) h.node[h.rank[v]] = static_cast<NodeIndex>(v);
    out = std::move(h);
    return HierarchyFileStatus::kOk;
}

}  // namespace viapath
