/*
 * Loads the road points of links from a sidecar and strings them into longer lines. The reader
 * takes the whole file into memory and checks sizes before decoding, so a count in the file cannot
 * lead it past the end. RoadShapes holds the result, and append falls back to a straight line
 * where find has no usable shape.
 */
#include "inputs/road_shapes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/cli.h"
#include "base/little_endian.h"
#include "inputs/sidecar_fingerprint.h"
#include "outputs/native_file.h"

namespace tool {

LinkShapes readShapesFile(const std::string& command, const std::string& path,
                          const std::string& topoPath) {
    // Settles magic, version and fingerprint first, so the decoding below can assume a single
    // layout.
    checkSidecar(command, path, topoPath, "VPSHAPES");
    std::FILE* f = openFile(path, "rb");
    if (!f) fail(kFailed, "cannot open " + path + ": " + std::strerror(errno));
    std::vector<unsigned char> all;
    unsigned char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) all.insert(all.end(), block, block + n);
    std::fclose(f);
    const auto damaged = [&]() { fail(kFailed, path + " is damaged (cut short or bad counts)"); };
    if (all.size() < 32) damaged();
    const std::uint64_t count = viapath::loadLE64(&all[16]);
    LinkShapes shapes;
    std::size_t at = 32;
    for (std::uint64_t k = 0; k < count; ++k) {
        // at does not pass all.size(), so this unsigned subtraction cannot wrap; the checks here
        // and below keep it so.
        if (all.size() - at < 8) damaged();
        const std::int32_t id = viapath::loadLEInt32(&all[at]);
        const std::uint64_t points = viapath::loadLE32(&all[at + 4]);
        at += 8;
        // A point is two 8-byte doubles. With 40 bytes left, 40 / 16 allows 2 points, and a record
        // claiming 3 is refused before its points are read.
        if ((all.size() - at) / 16 < points) damaged();
        auto& line = shapes[id];
        for (std::uint64_t p = 0; p < points; ++p, at += 16)
            line.emplace_back(viapath::loadLEDouble(&all[at]), viapath::loadLEDouble(&all[at + 8]));
    }
    // Bytes left over mean the record count and the contents disagree.
    if (at != all.size()) damaged();
    return shapes;
}

RoadShapes::RoadShapes(const std::string& command, const std::string& topoPath) {
    const std::string path = sidecarPathFor(topoPath, ".shapes");
    if (pathStatus(path, true).kind == FileKind::Missing) return;
    shapes_ = readShapesFile(command, path, topoPath);
}

const std::vector<std::pair<double, double>>* RoadShapes::find(std::int32_t link) const {
    const auto it = shapes_.find(link);
    // Fewer than two points make no line, so such a shape counts as unknown. The pointer leads
    // into shapes_ and must not outlive this object.
    return it == shapes_.end() || it->second.size() < 2 ? nullptr : &it->second;
}

void RoadShapes::append(std::int32_t link, std::pair<double, double> from,
                        std::pair<double, double> to,
                        std::vector<std::pair<double, double>>& points) const {
    const std::vector<std::pair<double, double>>* shape = find(link);
    std::vector<std::pair<double, double>> line;
    if (!shape) {
        line = {from, to};
    } else {
        // Copied because the stored shape is const and may have to be reversed.
        line = *shape;
        // The shape runs from the link's node a; travelled from b, reverse it.
        if (line.front() != from && line.back() == from) std::reverse(line.begin(), line.end());
    }
    // Also drops equal neighbours inside the shape. If points ends at (1,1), the line (1,1),(2,2)
    // adds just (2,2).
    for (const auto& p : line)
        if (points.empty() || points.back() != p) points.push_back(p);
}

}  // namespace tool
