// A node named on the command line or in a PAIRS file: an id, or a point
// @X,Y that is snapped to the nearest node with coordinates (read from the
// topology file's coordinates sidecar the first time a point is given).
#pragma once

#include <cstdint>
#include <string>

namespace tool {

struct NodeChoice {
    std::int32_t node = 0;
    bool snapped = false;  // given as a point
    double x = 0, y = 0;   // the point as given
    double distance = 0;   // from the point to the node
    std::string metric;    // how `distance` is measured, e.g. "great-circle metres"
};

class NodeArguments {
public:
    // topoPath: the network's topology file, whose sidecar holds the coordinates.
    explicit NodeArguments(std::string topoPath) : topoPath_(std::move(topoPath)) {}
    // which: "A", "B" or a like name for messages. Throws Failure (kUsage).
    NodeChoice resolve(const std::string& text, const char* which);

private:
    NodeChoice snap(const std::string& text, const char* which);
    std::string topoPath_;
    bool coordsLoaded_ = false;
};

// Parses "@X,Y" (the @ included). False when it is not such a point.
bool parsePoint(const std::string& text, double& x, double& y);

}  // namespace tool
