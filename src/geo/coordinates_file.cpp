/*
 * Parses a coordinates file from an open stream into arrays of node ids, x and y. The header is
 * checked field by field, then the records are decoded chunk by chunk until the stream ends, and
 * their number is compared with the header's count. The result goes to the caller's object only
 * after every check has passed.
 */
#include "geo/coordinates_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/little_endian.h"

namespace viapath {
namespace {

constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kFingerprintedHeaderBytes = 32;
constexpr std::size_t kRecordBytes = 20;
constexpr char kMagic[8] = {'V', 'P', 'C', 'O', 'O', 'R', 'D', 'S'};

// The result keeps only the pointer, so a reason must outlive the call, as string literals do.
CoordinatesFileResult format(const char* reason) { return {GeoStatus::kBadFormat, 0, reason}; }

}  // namespace

CoordinatesFileResult readCoordinatesFile(std::FILE* f, CoordinatesFile& out) {
    // Cleared so that a read error that sets no errno reports 0 instead of a value left by an
    // earlier call.
    errno = 0;
    unsigned char header[kFingerprintedHeaderBytes];
    std::size_t got = std::fread(header, 1, kHeaderBytes, f);
    if (std::ferror(f)) return {GeoStatus::kCannotRead, errno, nullptr};
    if (got < kHeaderBytes) return format("shorter than its header");
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return format("no VPCOORDS magic");
    const std::uint32_t version = loadLE32(header + 8);
    if (version != 1 && version != 2) return format("a version other than 1 and 2");
    // Version 2 adds the fingerprint of the topology it belongs to, which
    // the programs that pair the two files check.
    if (version == 2) {
        // Reading these 8 bytes also moves the stream to byte 32, where the records of version 2
        // begin.
        got = std::fread(header + kHeaderBytes, 1, kFingerprintedHeaderBytes - kHeaderBytes,
                         f);
        if (std::ferror(f)) return {GeoStatus::kCannotRead, errno, nullptr};
        if (got < kFingerprintedHeaderBytes - kHeaderBytes)
            return format("shorter than its header");
    }
    const std::uint32_t kind = loadLE32(header + 12);
    if (kind > 1) return format("a kind other than 0 and 1");
    const std::uint64_t count = loadLE64(header + 16);

    CoordinatesFile read;
    read.kind = static_cast<int>(kind);
    std::vector<unsigned char> buffer(kRecordBytes * 4096);
    unsigned char* const chunk = buffer.data();
    std::size_t carried = 0;  // bytes of a record cut by the end of the chunk
    for (;;) {
        const std::size_t n = std::fread(chunk + carried, 1, buffer.size() - carried, f);
        if (std::ferror(f)) return {GeoStatus::kCannotRead, errno, nullptr};
        const std::size_t bytes = carried + n;
        const std::size_t records = bytes / kRecordBytes;
        // Checked before the records are appended, so a file with too many stops here. Comparing
        // counts rather than byte sizes avoids overflow with a huge claimed count.
        if (read.nodes.size() + records > count) return format("longer than its record count");
        for (std::size_t r = 0; r < records; ++r) {
            const unsigned char* p = chunk + r * kRecordBytes;
            read.nodes.push_back(loadLEInt32(p));
            read.x.push_back(loadLEDouble(p + 4));
            read.y.push_back(loadLEDouble(p + 12));
        }
        // At most 19 bytes carry over: 45 bytes give 2 records and 5 carried. The next read thus
        // always has room, and n is 0 only at the end of the stream.
        carried = bytes - records * kRecordBytes;
        std::memmove(chunk, chunk + records * kRecordBytes, carried);
        if (n == 0) break;
    }
    if (carried != 0) return format("a cut record at its end");
    if (read.nodes.size() != count) return format("shorter than its record count");
    out = std::move(read);
    return {GeoStatus::kOk, 0, nullptr};
}

}  // namespace viapath
