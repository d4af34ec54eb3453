#include "files/topology_reader.h"

#include <algorithm>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "files/little_endian.h"

namespace viapath {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kRecordBytes = 24;
constexpr std::size_t kBlockRecords = 1 << 16;  // 1.5 MiB per read

struct TopologyRecord {
    double length;
    std::int32_t linkId;
    std::int32_t nodeA;
    std::int32_t nodeB;
    std::int32_t direction;
};

bool validDirection(std::int32_t d) { return d == 1 || d == -1 || d == 0; }

class InputFile {
public:
    explicit InputFile(const char* path) : f_(path ? std::fopen(path, "rb") : nullptr) {}
    ~InputFile() {
        if (f_) std::fclose(f_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return f_ != nullptr; }
    bool readExactly(unsigned char* to, std::size_t bytes) {
        return std::fread(to, 1, bytes, f_) == bytes;
    }
    // A read failed with an error rather than at the end of the file.
    bool readError() const { return std::ferror(f_) != 0; }
    // Bytes from the current position to the end, or -1 when the stream
    // cannot tell (a pipe, or a size beyond what ftell reports).
    long long remaining() {
        const long here = std::ftell(f_);
        if (here < 0 || std::fseek(f_, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(f_);
        if (std::fseek(f_, here, SEEK_SET) != 0) return -1;  // cannot happen on a file
        return end < here ? -1 : static_cast<long long>(end - here);
    }

private:
    std::FILE* f_;
};

// Reads `count` records in bounded blocks. false when the file ends first.
bool readRecords(InputFile& in, std::uint32_t count, std::vector<TopologyRecord>& out) {
    std::vector<unsigned char> block(std::min<std::size_t>(count, kBlockRecords) * kRecordBytes);
    std::uint32_t left = count;
    while (left > 0) {
        const std::size_t n = std::min<std::size_t>(left, kBlockRecords);
        if (!in.readExactly(block.data(), n * kRecordBytes)) return false;
        out.reserve(out.size() + n);  // grows with the data read, never with the claim
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char* r = block.data() + i * kRecordBytes;
            out.push_back(TopologyRecord{loadLEDouble(r + 12), loadLEInt32(r), loadLEInt32(r + 4),
                                         loadLEInt32(r + 8), loadLEInt32(r + 20)});
        }
        left -= static_cast<std::uint32_t>(n);
    }
    return true;
}

// The number of distinct values, by a radix sort (three passes of 11 bits):
// a file of millions of records would spend most of its loading time in a
// comparison sort.
std::size_t distinctCount(std::vector<std::int32_t>& values) {
    const std::size_t n = values.size();
    std::vector<std::uint32_t> keys(n), spare(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<std::uint32_t>(values[i]);
    std::vector<std::uint32_t> count(std::size_t{1} << 11);
    for (int shift = 0; shift < 32; shift += 11) {
        std::fill(count.begin(), count.end(), 0u);
        for (const std::uint32_t k : keys) ++count[(k >> shift) & 0x7FF];
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) sum += std::exchange(c, sum);
        for (const std::uint32_t k : keys) spare[count[(k >> shift) & 0x7FF]++] = k;
        keys.swap(spare);
    }
    return static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// Makes room for every node and link of `records`, so that the insertions
// that follow cannot run out of memory. Throws std::bad_alloc (nothing is
// stored then, only spare capacity may remain).
void reserveFor(Network& net, const std::vector<TopologyRecord>& records) {
    std::size_t perGraph = 0;
    std::int32_t largestId = -1;
    std::vector<std::int32_t> fresh;
    for (const TopologyRecord& r : records) {
        if (!validDirection(r.direction)) continue;
        perGraph += r.direction == 0 ? 2 : 1;
        largestId = std::max({largestId, r.nodeA, r.nodeB});
        if (net.nodes().find(r.nodeA) == kNoNode) fresh.push_back(r.nodeA);
        if (net.nodes().find(r.nodeB) == kNoNode) fresh.push_back(r.nodeB);
    }
    const std::size_t newNodes = distinctCount(fresh);
    std::vector<std::int32_t>().swap(fresh);
    net.reserveRoom(newNodes, perGraph, largestId);
}

}  // namespace

TopologyLoad loadTopologyFile(Engine& engine, const char* path) noexcept {
    try {
        InputFile in(path);
        if (!in.isOpen()) return TopologyLoad::kCannotOpen;
        unsigned char header[kHeaderBytes];
        // Some systems open a directory for reading and fail only on the
        // first read: an error there counts as a file that cannot be opened.
        if (!in.readExactly(header, sizeof header))
            return in.readError() ? TopologyLoad::kCannotOpen : TopologyLoad::kTruncated;
        const std::int32_t linkCount = loadLEInt32(header + 4);
        if (linkCount <= 0) return TopologyLoad::kLoaded;
        const auto count = static_cast<std::uint32_t>(linkCount);

        const long long remaining = in.remaining();
        if (remaining >= 0 && static_cast<unsigned long long>(remaining) <
                                  static_cast<unsigned long long>(count) * kRecordBytes)
            return TopologyLoad::kTruncated;

        std::vector<TopologyRecord> records;
        if (!readRecords(in, count, records)) return TopologyLoad::kTruncated;

        Network& net = engine.network();
        reserveFor(net, records);
        for (const TopologyRecord& r : records) {
            if (!validDirection(r.direction)) continue;
            net.insertReservedLink(r.linkId, r.nodeA, r.nodeB, r.length, r.direction);
        }
        return TopologyLoad::kLoaded;
    } catch (...) {
        return TopologyLoad::kOutOfMemory;
    }
}

}  // namespace viapath
