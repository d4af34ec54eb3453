/*
 * Writes the two binary sidecars of an OpenStreetMap network, one with each link's shape points
 * and one with the OSM ids behind nodes and links. Both functions push fields in file order
 * through a small buffering writer, which hands full blocks to an output file. Nothing is finished
 * until commit, which must be the last call.
 */
#include "osm/osm_sidecars.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/cli.h"
#include "base/little_endian.h"
#include "inputs/sidecar_fingerprint.h"
#include "outputs/output_file.h"

namespace tool {
namespace {

// Buffered little-endian writing into an OutputFile.
class Writer {
public:
    explicit Writer(const std::string& path) : out_(path), path_(path) {}
    // The size is tested after the append, so a piece may carry the buffer past 65536 bytes; it is
    // then written whole and never split.
    void bytes(const char* p, std::size_t n) {
        buffer_.append(p, n);
        if (buffer_.size() >= (1u << 16)) flush();
    }
    void u32(std::uint32_t v) {
        unsigned char b[4];
        viapath::storeLE32(b, v);
        bytes(reinterpret_cast<char*>(b), 4);
    }
    void u64(std::uint64_t v) {
        unsigned char b[8];
        viapath::storeLE64(b, v);
        bytes(reinterpret_cast<char*>(b), 8);
    }
    void f64(double v) {
        unsigned char b[8];
        viapath::storeLEDouble(b, v);
        bytes(reinterpret_cast<char*>(b), 8);
    }
    // Flushes first, since up to 65535 bytes may still wait in the buffer and would be missing
    // from the committed file.
    void commit() {
        flush();
        out_.commit();
    }

private:
    void flush() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_.file()) != buffer_.size())
            fail(kFailed, "cannot write " + path_ + ": " + std::strerror(errno) + " (disk full?)");
        buffer_.clear();
    }
    OutputFile out_;
    std::string path_, buffer_;
};

}  // namespace

void writeShapesFile(const std::string& path, const OsmNetwork& net, std::uint64_t fingerprint) {
    Writer w(path);
    w.bytes("VPSHAPES", 8);
    w.u32(1), w.u32(0), w.u64(net.links.size()), w.u64(fingerprint);
    for (std::size_t k = 0; k < net.links.size(); ++k) {
        w.u32(static_cast<std::uint32_t>(net.links[k].linkId));
        // shapeStart must hold one entry more than links, so that the last link has an end: starts
        // 0, 3, 5 give two links of 3 and 2 points.
        w.u32(static_cast<std::uint32_t>(net.shapeStart[k + 1] - net.shapeStart[k]));
        for (std::uint64_t p = net.shapeStart[k]; p < net.shapeStart[k + 1]; ++p)
            w.f64(net.shapeX[p] / 1e7), w.f64(net.shapeY[p] / 1e7);
    }
    w.commit();
}

void writeOsmIdsFile(const std::string& path, const OsmNetwork& net, std::uint64_t fingerprint) {
    Writer w(path);
    w.bytes("VPOSMIDS", 8);
    w.u32(1), w.u32(0), w.u64(net.nodeOsmIds.size()), w.u64(fingerprint);
    // The link count comes after the fingerprint because 8 + 4 + 4 + 8 bytes before it keep the
    // fingerprint at offset 24.
    w.u64(net.linkWayIds.size());
    for (std::int64_t id : net.nodeOsmIds) w.u64(static_cast<std::uint64_t>(id));
    for (std::int64_t id : net.linkWayIds) w.u64(static_cast<std::uint64_t>(id));
    w.commit();
}

}  // namespace tool
