/*
 * Writes link records to a topology file in blocks and reads such a file back into a report of
 * counts and damage. Reading checks the kind of file, then the header, then decodes records block
 * by block while collecting ids and travel keys, and last reduces those to counts through the two
 * repeats overloads, which also leave their vector sorted and distinct. Writing uses the same
 * reduction to count nodes when the caller gives no count. A damaged report can go on to
 * notTopologyHint, which judges the file by its header bytes alone.
 */
#include "inputs/topology.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/cli.h"
#include "outputs/native_file.h"
#include "outputs/output_file.h"
#include "queries/components.h"

namespace tool {
namespace {

constexpr std::size_t kHeader = viapath::kTopologyHeaderBytes;
constexpr std::size_t kRecord = viapath::kTopologyRecordBytes;
constexpr std::size_t kBlockRecords = 1 << 15;                // 768 KiB a read
constexpr std::size_t kTrailingProbe = std::size_t{1} << 16;  // read from a pipe past the records

// Removes repeats from `values` and says how many there were. Sorting, not
// hashing: crafted input cannot make it slow.
template <class T>
std::int64_t repeats(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    const std::size_t distinct =
        static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
    const std::int64_t n = static_cast<std::int64_t>(values.size() - distinct);
    values.resize(distinct);
    return n;
}

// Node and link ids mostly lie close together: one bit for each id of their
// range leaves the same sorted distinct ids in linear time. A range sparser
// than 64 ids a value is sorted instead, so the bits never outweigh the ids.
std::int64_t repeats(std::vector<std::int32_t>& values) {
    if (values.empty()) return 0;
    const auto range = std::minmax_element(values.begin(), values.end());
    // Held in 64 bits so that the subtractions below cannot overflow: ids from INT32_MIN to
    // INT32_MAX give a span of 2^32.
    const std::int64_t low = *range.first;
    const std::uint64_t span = static_cast<std::uint64_t>(*range.second - low) + 1;
    // The explicit template argument picks the sorting version; a plain call would choose this
    // overload again and never end.
    if (span / 64 > values.size()) return repeats<std::int32_t>(values);
    std::vector<std::uint64_t> bits(static_cast<std::size_t>((span + 63) / 64));
    for (const std::int32_t v : values) {
        const std::uint64_t at = static_cast<std::uint64_t>(v - low);
        bits[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    std::size_t distinct = 0;
    // Each turn takes the lowest set bit and clears it, so ids come out ascending; overwriting is
    // fine as the bits already hold all of them. The values 12, 10, 12 set bits 0 and 2 above low
    // 10, come back as 10, 12, and leave one repeat.
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
            values[distinct++] =
                static_cast<std::int32_t>(low + static_cast<std::int64_t>(w * 64) +
                                          __builtin_ctzll(word));
    const std::int64_t n = static_cast<std::int64_t>(values.size() - distinct);
    values.resize(distinct);
    return n;
}

// Closes the stream on every way out, including the exceptions that fail throws; the stream must
// not be null.
class FileCloser {
public:
    explicit FileCloser(std::FILE* f) : f_(f) {}
    ~FileCloser() { std::fclose(f_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* f_;
};

std::size_t readSome(std::FILE* f, unsigned char* to, std::size_t bytes, const std::string& path) {
    const std::size_t got = std::fread(to, 1, bytes, f);
    if (got < bytes && std::ferror(f))
        fail(kFailed, "cannot read " + path + ": " + std::strerror(errno));
    return got;
}

}  // namespace

bool usableLength(double length) { return viapath::usableLength(viapath::storedLength(length)); }

std::int32_t countNodes(const std::vector<Link>& links) {
    std::vector<std::int32_t> ids;
    ids.reserve(2 * links.size());
    for (const Link& l : links) {
        if (!validDirection(l.direction)) continue;
        ids.push_back(l.nodeA);
        ids.push_back(l.nodeB);
    }
    repeats(ids);
    return static_cast<std::int32_t>(ids.size());
}

void writeTopologyFile(OutputFile& out, const std::vector<Link>& links, std::int32_t nodeCount) {
    // The header holds the count as a 32-bit signed number, so this must come before the cast and
    // before a byte is written.
    if (links.size() > static_cast<std::size_t>(INT32_MAX))
        fail(kFailed, "too many links for one topology file (at most 2147483647)");
    unsigned char header[kHeader];
    viapath::encodeTopologyHeader(header, nodeCount >= 0 ? nodeCount : countNodes(links),
                                  static_cast<std::int32_t>(links.size()));
    bool ok = std::fwrite(header, 1, sizeof header, out.file()) == sizeof header;
    std::vector<unsigned char> block(kBlockRecords * kRecord);
    // The first short write ends the loop, so errno is still that write's when the message is
    // made. 40000 links go out as blocks of 32768 and 7232 records.
    for (std::size_t first = 0; ok && first < links.size(); first += kBlockRecords) {
        const std::size_t n = std::min(kBlockRecords, links.size() - first);
        for (std::size_t i = 0; i < n; ++i)
            viapath::encodeTopologyRecord(&block[i * kRecord], links[first + i]);
        ok = std::fwrite(block.data(), kRecord, n, out.file()) == n;
    }
    if (!ok)
        fail(kFailed, "cannot write " + out.name() + ": " + std::strerror(errno) + " (disk full?)");
    out.commit();
}

TopologyReport inspectTopologyFile(const std::string& path, std::vector<Link>* out,
                                   Inspection depth, std::vector<std::int32_t>* nodeIds) {
    TopologyReport r;
    std::FILE* f = openFile(path, "rb");
    if (!f) fail(kFailed, "cannot open " + path + ": " + std::strerror(errno) + "; check the path");
    FileCloser closer(f);
    const FileStatus status = openFileStatus(f);
    if (status.kind == FileKind::Directory)
        fail(kFailed, path + " is a directory, not a topology file");
    if (status.kind == FileKind::Device)
        fail(kFailed, path + " is a device, not a topology file; give the path of a file");
    const bool sized = status.kind == FileKind::Regular;

    unsigned char header[kHeader];
    const std::size_t headerBytes = readSome(f, header, kHeader, path);
    r.fileBytes = sized ? status.size : headerBytes;
    if (headerBytes < kHeader) {
        r.partialRecordBytes = static_cast<std::int64_t>(headerBytes);
        return r;
    }
    r.headerComplete = true;
    r.headerNodes = viapath::loadLEInt32(header);
    r.headerLinks = viapath::loadLEInt32(header + 4);
    // A negative count promises no records, so the read loop is skipped and damaged() goes by the
    // sign.
    const std::int64_t promised = r.headerLinks > 0 ? r.headerLinks : 0;
    // Room by what the file can hold, never by the header's claim alone.
    std::int64_t expected = promised;
    // A 248-byte file has room for (248 - 8) / 24 = 10 records, so a header that claims a million
    // reserves for only 10. A pipe reserves for one block at most and the vectors grow from there.
    if (sized)
        expected = std::min<std::int64_t>(
            promised, static_cast<std::int64_t>((status.size - kHeader) / kRecord));
    else
        expected = std::min<std::int64_t>(promised, static_cast<std::int64_t>(kBlockRecords));

    std::vector<Link> local;
    std::vector<Link>& links = out ? *out : local;
    links.clear();
    if (out) links.reserve(static_cast<std::size_t>(expected));
    const bool full = depth == Inspection::Full;
    std::vector<std::uint64_t> oneWay, twoWay;  // travel keys, for duplicates and components
    std::vector<std::int32_t> ids, endpoints;
    if (full) {
        oneWay.reserve(static_cast<std::size_t>(expected));
        ids.reserve(static_cast<std::size_t>(expected));
    } else {
        endpoints.reserve(2 * static_cast<std::size_t>(expected));
    }

    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockRecords * kRecord]);
    std::size_t partial = 0;
    bool ended = false;
    while (r.records < promised && !ended) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kBlockRecords), promised - r.records));
        const std::size_t got = readSome(f, block.get(), want * kRecord, path);
        // A short read is the end of the data. Without this flag a truncated file would give zero
        // bytes again and again and the loop would not end.
        ended = got < want * kRecord;
        const std::size_t whole = got / kRecord;
        partial = got % kRecord;
        for (std::size_t i = 0; i < whole; ++i) {
            const Link l = viapath::decodeTopologyRecord(block.get() + i * kRecord);
            if (out) links.push_back(l);
            // Taken before the direction check, so a record with a bad direction still counts for
            // reused link ids though its nodes and keys are left out.
            if (full) ids.push_back(l.linkId);
            if (!validDirection(l.direction)) {
                ++r.badDirection;
                continue;
            }
            if (l.direction == 1) ++r.oneWay;
            if (l.direction == -1) ++r.oneWayReversed;
            if (l.direction == 0) ++r.twoWay;
            if (l.nodeA == l.nodeB) ++r.selfLoops;
            if (!usableLength(l.length)) ++r.unusableLengths;
            if (!full) {
                endpoints.push_back(l.nodeA);
                endpoints.push_back(l.nodeB);
            } else if (l.direction == 0) {
                // The smaller id goes first, so two-way links 3-7 and 7-3 get one key. Two-way
                // keys stay apart from one-way ones, so a two-way link is no duplicate of a
                // one-way link between the same nodes.
                twoWay.push_back(arcKey(std::min(l.nodeA, l.nodeB), std::max(l.nodeA, l.nodeB)));
            } else {
                // Keyed by the way of travel: nodes 5, 9 with direction -1 and nodes 9, 5 with
                // direction 1 are the same trip from 9 to 5 and count as duplicates.
                oneWay.push_back(l.direction == 1 ? arcKey(l.nodeA, l.nodeB)
                                                  : arcKey(l.nodeB, l.nodeA));
            }
        }
        r.records += static_cast<std::int64_t>(whole);
    }
    r.missingRecords = promised - r.records;
    const std::uint64_t used = kHeader + static_cast<std::uint64_t>(r.records) * kRecord;
    if (r.missingRecords > 0) {
        r.partialRecordBytes = static_cast<std::int64_t>(partial);
        if (!sized) r.fileBytes = used + partial;
    } else if (sized) {
        r.trailingBytes = status.size > used ? status.size - used : 0;
    } else {
        // A pipe tells no size: look a bounded way past the records.
        r.trailingBytes = readSome(f, block.get(), kTrailingProbe, path);
        // A completely filled probe cannot tell whether more follows; a shorter one has met the
        // end.
        r.trailingOpenEnded = r.trailingBytes == kTrailingProbe;
        r.fileBytes = used + r.trailingBytes;
    }

    if (full) {
        r.reusedLinkIds = repeats(ids);
        // Swapping with an empty vector gives the memory back before the component search; clear()
        // would keep it.
        std::vector<std::int32_t>().swap(ids);
        r.duplicateLinks = repeats(oneWay) + repeats(twoWay);
        const ComponentSummary c = stronglyConnectedComponents(oneWay, twoWay);
        r.nodes = c.nodes;
        r.hasNodeZero = c.hasNodeZero;
        r.components = c.components;
        r.largestComponent = c.largest;
        r.largestComponentNode = c.largestSmallestId;
    } else {
        repeats(endpoints);
        r.nodes = static_cast<std::int64_t>(endpoints.size());
        r.hasNodeZero = std::binary_search(endpoints.begin(), endpoints.end(), 0);
        if (nodeIds)
            nodeIds->assign(endpoints.begin(),
                            endpoints.end());  // sized to the nodes, not the links
    }
    return r;
}

std::string notTopologyHint(const std::string& path, const TopologyReport& r) {
    if (!r.headerComplete || !r.damaged()) return "";
    unsigned char h[kHeader];
    // Storing the two numbers again yields the file's first 8 bytes without reopening it. The text
    // "p sp 3 2" reads as 840971040 links, far more than a small file holds, hence the damage.
    viapath::storeLEInt32(h, r.headerNodes);
    viapath::storeLEInt32(h + 4, r.headerLinks);
    const std::string convert = "; make a topology file of it with viapath convert " + path +
                                " OUT.topo";
    if ((h[0] == 0x1F && h[1] == 0x8B) || std::memcmp(h, "\xFD" "7zXZ", 5) == 0)
        return path + " holds xz or gzip compressed data, not a topology file" + convert;
    std::string shown;
    const std::size_t first = std::memcmp(h, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;  // a byte order mark
    // One byte that is neither printable ASCII nor a tab or line end rules out text, and such a
    // header gets no hint.
    for (std::size_t i = first; i < kHeader; ++i) {
        const unsigned char c = h[i];
        if (c == '\n' || c == '\r' || c == '\t')
            shown += ' ';
        else if (c >= 0x20 && c < 0x7F)
            shown += static_cast<char>(c);
        else
            return "";
    }
    return path + " looks like text (it begins \"" + shown +
           "\"), not a topology file: a DIMACS, PACE or CSV network" + convert;
}

}  // namespace tool
