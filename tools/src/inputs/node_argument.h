// A node named on the command line or in a file: an id, or a point @X,Y that
// is snapped to the nearest node with coordinates (from the topology file's
// coordinates sidecar, loaded into the library the first time a point is
// given). The distance is measured as the sidecar's kind says (planar, or
// great-circle metres for longitude/latitude) unless --metric overrides it.
#pragma once

#include <cstdint>
#include <string>

#include "app/cli.h"

namespace tool {

struct NodeChoice {
    std::int32_t node = 0;
    bool snapped = false;  // given as a point
    double x = 0, y = 0;   // the point as given
    double distance = 0;   // from the point to the node
    std::string metric;    // "planar" or "great-circle metres"
};

class NodeArguments {
public:
    // Takes --metric planar|great-circle and --max-snap D from args.
    NodeArguments(Args& args, std::string topoPath);
    void setTopology(const std::string& topoPath) { topoPath_ = topoPath; }
    // which: "A", "B" or a like name for messages. Throws Failure.
    NodeChoice resolve(const std::string& text, const char* which);
    // Refuses (as resolve does) what is neither an id nor a point, without
    // snapping: arguments are checked before the network is read.
    void check(const std::string& text, const char* which);
    // Loads the coordinates (once); false when the network has no sidecar.
    bool loadCoords(bool required);
    bool lonLat() const { return kind_ == 1; }
    // The farthest a point may snap, in the snapping distance's unit; 0 is no
    // limit. Unless --max-snap says otherwise: 1000 for great-circle metres,
    // none for planar units (their scale is the data's own). After loadCoords.
    double maxSnap() const;

private:
    NodeChoice snap(const std::string& text, const char* which);
    std::string topoPath_;
    std::string metricOverride_;
    double maxSnapOption_ = -1;  // -1 not given
    int kind_ = -1;  // -1 not loaded yet
};

// Parses "@X,Y" (the @ included). False when it is not such a point.
bool parsePoint(const std::string& text, double& x, double& y);

// {"point": [x, y], "node": n, "distance": d, "metric": m} of a snapped node.
void snapJson(Json& j, const NodeChoice& c);
// "@X,Y -> node N (D planar units away)"
std::string snapText(const NodeChoice& c);

}  // namespace tool
