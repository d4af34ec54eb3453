// 64-bit file offsets also in 32-bit POSIX builds, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "files/topology_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "base/little_endian.h"
#include "files/topology_format.h"
#include "network/network.h"
#include "platform/file_names.h"

namespace viapath {
namespace {

constexpr std::size_t kBlockRecords = 1 << 16;  // 1.5 MiB per read

class InputFile {
public:
    InputFile(const char* path, NameEncoding encoding)
        : f_(path ? openNamedFile(path, "rb", encoding) : nullptr) {
        error_ = f_ ? 0 : (path ? errno : EINVAL);
    }
    ~InputFile() {
        if (f_) std::fclose(f_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return f_ != nullptr; }
    // The bytes read: fewer at the end of the input or after an error.
    std::size_t read(unsigned char* to, std::size_t bytes) {
        const std::size_t got = std::fread(to, 1, bytes, f_);
        if (got < bytes && std::ferror(f_)) error_ = errno;
        return got;
    }
    // A read failed with an error rather than at the end of the file.
    bool readError() const { return std::ferror(f_) != 0; }
    // errno of the failed open or read, 0 when none failed.
    int systemError() const { return error_; }
    // Bytes from the current position to the end, or -1 when the stream
    // cannot tell (a pipe). Offsets are 64-bit on every platform: `long` is
    // 32 bits on Windows, where a file beyond 4 GiB would wrap.
    long long remaining() {
        const long long here = tell();
        if (here < 0 || seek(0, SEEK_END) != 0) return -1;
        const long long end = tell();
        if (seek(here, SEEK_SET) != 0) return -1;  // cannot happen on a file
        return end < here ? -1 : end - here;
    }

private:
#ifdef _WIN32
    long long tell() { return _ftelli64(f_); }
    int seek(long long offset, int whence) { return _fseeki64(f_, offset, whence); }
#else
    long long tell() { return static_cast<long long>(ftello(f_)); }
    int seek(long long offset, int whence) {
        return fseeko(f_, static_cast<off_t>(offset), whence);
    }
#endif
    std::FILE* f_;
    int error_ = 0;
};

// The links of `count` records in file order, those with a bad direction
// left out. Read in blocks of bounded size into an array that grows with the
// data read, never with the claim, unless the file's size was checked.
// false when the input ends first. `seen` gets the complete records read and
// the bytes of one cut short.
bool readLinks(InputFile& in, std::uint32_t count, bool sizeChecked, std::vector<LinkInput>& out,
               TopologyCounts& seen) {
    if (sizeChecked) out.reserve(count);
    const std::size_t block = std::min<std::size_t>(count, kBlockRecords);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[block * kTopologyRecordBytes]);
    for (std::uint32_t have = 0; have < count;) {
        const std::size_t n = std::min<std::size_t>(count - have, block);
        const std::size_t got = in.read(bytes.get(), n * kTopologyRecordBytes);
        const std::size_t whole = got / kTopologyRecordBytes;
        for (std::size_t i = 0; i < whole; ++i) {
            const TopologyRecord r = decodeTopologyRecord(bytes.get() + i * kTopologyRecordBytes);
            if (!validDirection(r.direction)) continue;
            out.push_back(
                LinkInput{r.linkId, r.nodeA, r.nodeB, storedLength(r.length), r.direction});
        }
        have += static_cast<std::uint32_t>(whole);
        seen.records = have;
        if (whole < n) {
            seen.partialBytes = static_cast<std::int64_t>(got % kTopologyRecordBytes);
            return false;
        }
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

// Makes room for every node of the links (and gives the reverse graph entries
// of its own when one of them is one-way), so that only the bulk insertion's
// own allocation can fail. Throws std::bad_alloc (nothing is stored then,
// only spare capacity may remain).
//
// New ids are counted in the same pass: those from 0 to a few times the
// record count (most files) in a bit set, any others by sorting.
std::size_t reserveFor(Network& net, const std::vector<LinkInput>& links) {
    if (links.empty()) return 0;
    bool oneWay = false;
    std::int32_t smallestId = 0;
    std::int32_t largestId = -1;
    const std::size_t bitLimit = 8 * links.size() + 1024;
    std::vector<std::uint64_t> seen(bitLimit / 64 + 1);
    std::vector<std::int32_t> elsewhere;
    std::size_t created = 0;
    const bool empty = net.nodes().size() == 0;
    for (const LinkInput& r : links) {
        oneWay = oneWay || r.direction != 0;
        smallestId = std::min({smallestId, r.nodeA, r.nodeB});
        largestId = std::max({largestId, r.nodeA, r.nodeB});
        for (const std::int32_t id : {r.nodeA, r.nodeB}) {
            if (!empty && net.nodes().find(id) != kNoNode) continue;
            const auto bit = static_cast<std::uint32_t>(id);
            if (bit >= bitLimit) {
                elsewhere.push_back(id);
                continue;
            }
            std::uint64_t& word = seen[bit / 64];
            const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
            created += (word & mask) == 0;
            word |= mask;
        }
    }
    if (!elsewhere.empty()) created += distinctCount(elsewhere);
    // The entries need no room here: the bulk insertion allocates their own.
    net.reserveRoom(created, 0, smallestId, largestId, oneWay);
    return created;
}

}  // namespace

void storeLinks(Network& network, std::vector<LinkInput>& links, LoadRoom* room) {
    const std::size_t created = reserveFor(network, links);
    if (room != nullptr)
        room->reserve(network.nodes().size() + created,
                      network.forward().entryCount() +
                          network.entriesPerGraphOf(links.data(), links.size()));
    network.insertReservedLinks(links.data(), links.size());
}

TopologyLoad loadTopologyFile(Network& network, const char* path, TopologyCounts* counts,
                              LoadRoom* room, NameEncoding encoding) noexcept {
    TopologyCounts unasked;
    TopologyCounts& c = counts ? *counts : unasked;
    c = TopologyCounts{};
    try {
        InputFile in(path, encoding);
        c.systemError = in.systemError();
        if (!in.isOpen()) return TopologyLoad::kCannotOpen;
        c.opened = true;
        unsigned char header[kTopologyHeaderBytes];
        // Some systems open a directory for reading and fail only on the
        // first read: an error there counts as a file that cannot be opened.
        const std::size_t headerBytes = in.read(header, sizeof header);
        c.systemError = in.systemError();
        if (headerBytes < sizeof header) {
            c.partialBytes = static_cast<std::int64_t>(headerBytes);
            return in.readError() ? TopologyLoad::kCannotOpen : TopologyLoad::kTruncated;
        }
        c.headerComplete = true;
        c.headerNodes = loadLEInt32(header);
        c.headerLinks = loadLEInt32(header + 4);
        const std::int32_t linkCount = c.headerLinks;
        const auto count = static_cast<std::uint32_t>(std::max(linkCount, 0));
        const unsigned long long promisedBytes =
            static_cast<unsigned long long>(count) * kTopologyRecordBytes;

        // The size is asked before the records, also of a file that promises
        // none: its trailing bytes are reported, never read.
        const long long remaining = in.remaining();
        if (remaining >= 0 && static_cast<unsigned long long>(remaining) >= promisedBytes)
            c.trailingBytes = remaining - static_cast<long long>(promisedBytes);
        if (linkCount <= 0) return TopologyLoad::kLoaded;

        if (remaining >= 0 && static_cast<unsigned long long>(remaining) < promisedBytes) {
            c.records = remaining / static_cast<long long>(kTopologyRecordBytes);
            c.partialBytes = remaining % static_cast<long long>(kTopologyRecordBytes);
            c.missingRecords = count - c.records;
            return TopologyLoad::kTruncated;
        }

        std::vector<LinkInput> links;
        if (!readLinks(in, count, remaining >= 0, links, c)) {
            c.missingRecords = count - c.records;
            return TopologyLoad::kTruncated;
        }
        c.badDirection = c.records - static_cast<std::int64_t>(links.size());

        storeLinks(network, links, room);
        c.linksStored = static_cast<std::int64_t>(links.size());
        return TopologyLoad::kLoaded;
    } catch (...) {
        return TopologyLoad::kOutOfMemory;
    }
}

}  // namespace viapath
