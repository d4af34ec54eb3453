/*
 * Computes a topology's fingerprint, either from links in memory or from the bytes of a file, and
 * compares it with the one a sidecar carries. Both ways feed the same running hash, so they agree
 * when the encoded bytes are the same. checkSidecar goes from magic to version to fingerprint,
 * since the version decides whether there is a fingerprint to read.
 */
#include "inputs/sidecar_fingerprint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/cli.h"
#include "outputs/native_file.h"

namespace tool {
namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Takes the hash so far and returns the next, so data may be fed in blocks of whatever size with
// the same result. The multiplication wraps modulo 2^64, as FNV intends and unsigned arithmetic
// guarantees.
std::uint64_t fnv(std::uint64_t h, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

std::string hex(std::uint64_t v) {
    // 16 digits, zero-padded, and the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

std::uint64_t topologyFingerprint(const std::vector<Link>& links, std::int32_t nodeCount) {
    // Hashes the encoded bytes rather than the structs, whose padding and byte order could differ
    // from the file's. The order of links counts: the same links in another order give another
    // fingerprint.
    unsigned char header[viapath::kTopologyHeaderBytes];
    viapath::encodeTopologyHeader(header, nodeCount >= 0 ? nodeCount : countNodes(links),
                                  static_cast<std::int32_t>(links.size()));
    std::uint64_t h = fnv(kFnvOffset, header, sizeof header);
    unsigned char record[viapath::kTopologyRecordBytes];
    for (const Link& l : links) {
        viapath::encodeTopologyRecord(record, l);
        h = fnv(h, record, sizeof record);
    }
    return h;
}

std::uint64_t topologyFileFingerprint(const std::string& path) {
    std::FILE* f = openFile(path, "rb");
    if (!f) fail(kFailed, "cannot open " + path + ": " + std::strerror(errno));
    std::uint64_t h = kFnvOffset;
    unsigned char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) h = fnv(h, block, n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // has to be asked before the file is closed.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) fail(kFailed, "cannot read " + path + ": " + std::strerror(errno));
    return h;
}

SidecarMatch checkSidecar(const std::string& command, const std::string& sidecarPath,
                          const std::string& topoPath, const char* magic) {
    unsigned char h[32];
    std::FILE* f = openFile(sidecarPath, "rb");
    if (!f) fail(kFailed, "cannot open " + sidecarPath + ": " + std::strerror(errno));
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    // The minimum is 24 rather than 32 because a version 1 .coords has its first record at byte 24
    // and may be that short. The magic is compared and printed by length, so it needs no
    // terminator.
    if (got < 24 || std::memcmp(h, magic, 8) != 0)
        fail(kFailed, sidecarPath + " is not a " + std::string(magic, 8) + " file");
    const std::uint32_t version = viapath::loadLE32(h + 8);
    const bool coords = std::memcmp(magic, "VPCOORDS", 8) == 0;
    // Has to come before the size test below and the read at byte 24, where this version holds
    // record data instead of a fingerprint.
    if (coords && version == 1) {
        std::fprintf(stderr,
                     "viapath%s%s: warning: %s has no fingerprint (an older viapath wrote it), so "
                     "nothing shows it belongs to %s; run viapath convert again to renew it\n",
                     command.empty() ? "" : " ", command.c_str(), sidecarPath.c_str(),
                     topoPath.c_str());
        return SidecarMatch::Unmarked;
    }
    // The current version is 2 for .coords and 1 for the other sidecars. A header cut off before
    // byte 32 is refused here too, as its fingerprint would be incomplete.
    if (got < 32 || version != (coords ? 2u : 1u))
        fail(kFailed, sidecarPath + " has a version this viapath does not read (" +
                          std::to_string(version) + ")");
    if (pathStatus(topoPath, true).kind != FileKind::Regular) return SidecarMatch::Matches;
    const std::uint64_t kept = viapath::loadLE64(h + 24);
    // Reads the whole topology file, so the cost of a check grows with the network.
    const std::uint64_t actual = topologyFileFingerprint(topoPath);
    if (kept != actual)
        fail(kFailed, sidecarPath + " belongs to another network: its fingerprint " + hex(kept) +
                          " is not that of " + topoPath + " (" + hex(actual) +
                          "), so it is stale or foreign; convert the source again to write "
                          "both together");
    return SidecarMatch::Matches;
}

std::string sidecarPathFor(const std::string& topoPath, const char* extension) {
    const std::string ext = ".topo";
    // "net.topo" with ".shapes" gives "net.shapes", while "net.bin" gives "net.bin.shapes". A path
    // that is just ".topo" has no stem and is extended as well. The comparison is case-sensitive.
    if (topoPath.size() > ext.size() &&
        topoPath.compare(topoPath.size() - ext.size(), ext.size(), ext) == 0)
        return topoPath.substr(0, topoPath.size() - ext.size()) + extension;
    return topoPath + extension;
}

}  // namespace tool
