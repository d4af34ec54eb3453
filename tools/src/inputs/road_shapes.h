// The roads' shapes for pictures and GeoJSON: X.shapes beside X.topo (layout
// in docs/formats.md) gives each link the points of its road; without it a
// link is the straight line between its two nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tool {

using LinkShapes = std::map<std::int32_t, std::vector<std::pair<double, double>>>;

// The shapes by link id, read from the sidecar after checking it belongs to
// `topoPath` (sidecar_fingerprint.h). Throws Failure.
LinkShapes readShapesFile(const std::string& command, const std::string& path,
                          const std::string& topoPath);

class RoadShapes {
public:
    // Reads X.shapes when there is one (refusing a stale one).
    RoadShapes(const std::string& command, const std::string& topoPath);
    bool present() const { return !shapes_.empty(); }
    // The shape of `link` from its node a to its node b; nullptr when unknown.
    const std::vector<std::pair<double, double>>* find(std::int32_t link) const;
    // Appends the line of `link` travelled from a node at `from` to one at
    // `to` (their coordinates) to `points`, without repeating the point it
    // starts at when `points` already ends there.
    void append(std::int32_t link, std::pair<double, double> from, std::pair<double, double> to,
                std::vector<std::pair<double, double>>& points) const;

private:
    LinkShapes shapes_;
};

}  // namespace tool
