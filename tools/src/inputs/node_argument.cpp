/*
 * Turns a node text into a node id for the commands. A plain id is parsed and returned; a point
 * goes through loadCoords and then the library's nearest-node search. The member kind_ ties the
 * steps together: -1 at first, then 0 for planar or 1 for great-circle, and it decides the default
 * snap limit and the unit named in messages. That is why coordinates are loaded before the limit
 * is asked for. Failures leave through fail() with a usage or a run-time code.
 */
#include "inputs/node_argument.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "inputs/sidecar_fingerprint.h"
#include "outputs/coords_output.h"
#include "outputs/native_file.h"
#include "viapath_ext.h"

namespace tool {
namespace {

// The kind recorded in a sidecar's header and its first record, read here
// because the library keeps the kind to itself.
bool sidecarHead(const std::string& path, int& kind, std::int32_t& firstId) {
    // 36 bytes cover the larger layout: a 32-byte header of version 2 and the 4-byte id of its
    // first record.
    unsigned char h[36];
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    const std::size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    // 28 is the 24-byte header of version 1 plus one id, so the version at byte 8 and the kind at
    // byte 12 are known to be filled before they are read.
    if (got < 28 || std::memcmp(h, "VPCOORDS", 8) != 0) return false;
    // Version 2 puts the topology's fingerprint before the first record.
    const std::size_t first = viapath::loadLE32(h + 8) == 2 ? 32 : 24;
    // A version 2 file of 28 to 35 bytes passes the test above but ends before its first id is
    // complete. Refusing here leaves both outputs untouched.
    if (got < first + 4) return false;
    kind = static_cast<int>(viapath::loadLE32(h + 12));
    firstId = viapath::loadLEInt32(h + first);
    return true;
}

}  // namespace

NodeArguments::NodeArguments(Args& args, std::string topoPath)
    : topoPath_(std::move(topoPath)), metricOverride_(args.option("--metric", "")) {
    if (!metricOverride_.empty() && metricOverride_ != "planar" &&
        metricOverride_ != "great-circle")
        fail(kUsage, "--metric is planar or great-circle, not " + metricOverride_);
    const std::string maxSnap = args.option("--max-snap", "");
    // Written as !(x >= 0) rather than x < 0 so that a NaN, which compares false with everything,
    // would be refused too. An empty option skips the parse and keeps the -1 of "not given".
    if (!maxSnap.empty() && (!parseDouble(maxSnap, maxSnapOption_) || !(maxSnapOption_ >= 0)))
        fail(kUsage, "--max-snap is a distance of 0 (no limit) or more, not " + maxSnap);
}

double NodeArguments::maxSnap() const {
    // An explicit 0 passes this test, so it lifts the limit even where the default would be 1000.
    if (maxSnapOption_ >= 0) return maxSnapOption_;
    // While kind_ is still -1 this gives 0, no limit, so the answer holds good only once the
    // coordinates are loaded.
    return kind_ == 1 ? 1000 : 0;
}

bool parsePoint(const std::string& text, double& x, double& y) {
    // The shortest point is four characters, as in "@1,2".
    if (text.size() < 4 || text[0] != '@') return false;
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // For "@1.5,2" the comma is at index 4: the three characters from index 1 give "1.5" and the
    // rest from index 5 gives "2". A further comma stays in the Y text. x may already be written
    // when Y fails, so use the outputs only after true.
    return parseDouble(text.substr(1, comma - 1), x) && parseDouble(text.substr(comma + 1), y);
}

NodeChoice NodeArguments::resolve(const std::string& text, const char* which) {
    if (!text.empty() && text[0] == '@') return snap(text, which);
    NodeChoice c;
    if (!parseInt32(text, c.node))
        fail(kUsage, std::string(which) + " '" + text +
                         "' is not a node id (a 32-bit whole number) nor a point @X,Y");
    if (c.node == 0)
        fail(kUsage,
             "node id 0 cannot be asked about through pi and pv; renumber node 0 in the source "
             "data");
    return c;
}

void NodeArguments::check(const std::string& text, const char* which) {
    double x = 0, y = 0;
    if (!text.empty() && text[0] == '@') {
        if (!parsePoint(text, x, y))
            fail(kUsage, std::string(which) + " '" + text + "' is not a point @X,Y (two numbers)");
        return;
    }
    // A point has returned above, so this takes the id path of resolve and cannot start a snap.
    // The choice is dropped; what matters is that a bad id throws.
    resolve(text, which);
}

bool NodeArguments::loadCoords(bool required) {
    if (kind_ >= 0) return true;
    if (topoPath_ == "-") {
        if (!required) return false;
        fail(kUsage, "points need the network's coordinates sidecar, which a network on "
                     "standard input does not have; give node ids, or the network's file");
    }
    const std::string path = coordsPathFor(topoPath_);
    std::int32_t firstId = 0;
    // A sidecar that is missing, too short or under another magic ends up here alike, and is an
    // error only when the caller requires coordinates.
    if (!sidecarHead(path, kind_, firstId)) {
        kind_ = -1;
        if (!required) return false;
        fail(kUsage, "points need the node coordinates in " + path +
                         "; write them with viapath convert (CSV x_a,y_a,x_b,y_b columns, or "
                         "--coords FILE.co)");
    }
    // Runs even when required is false, so a stale sidecar throws instead of counting as absent.
    // The empty command makes a warning start with plain "viapath:".
    checkSidecar("", path, topoPath_, "VPCOORDS");
    if (viapath_load_coords(path.c_str()) != VIAPATH_OK)
        fail(kFailed, "cannot read the coordinates in " + path + ": " + viapath_last_error());
    // The constructor let through just two names, so what is not "planar" here is great-circle,
    // kind 1.
    const int wanted = metricOverride_.empty() ? kind_ : metricOverride_ == "planar" ? 0 : 1;
    if (wanted != kind_) {
        // The kind belongs to all coordinates: setting one node's own again with
        // the other kind switches the distance that snapping measures.
        double x = 0, y = 0;
        if (viapath_node_coords(firstId, &x, &y) != VIAPATH_OK ||
            viapath_set_coords(&firstId, &x, &y, 1, wanted) != VIAPATH_OK)
            fail(kFailed,
                 std::string("cannot switch the distance for snapping: ") + viapath_last_error());
        // Keeps kind_ in step with the library. A planar sidecar under --metric great-circle goes
        // from 0 to 1, and the default limit from none to 1000 metres.
        kind_ = wanted;
    }
    return true;
}

NodeChoice NodeArguments::snap(const std::string& text, const char* which) {
    NodeChoice c;
    if (!parsePoint(text, c.x, c.y))
        fail(kUsage, std::string(which) + " '" + text + "' is not a point @X,Y (two numbers)");
    loadCoords(true);
    c.snapped = true;
    c.metric = kind_ == 1 ? "great-circle metres" : "planar";
    if (viapath_nearest_node(c.x, c.y, &c.node, &c.distance) != VIAPATH_OK)
        fail(kFailed, std::string("cannot snap ") + text + " to a node: " + viapath_last_error());
    const double limit = maxSnap();
    // A node exactly at the limit is accepted: with 1000, a distance of 1000 passes and 1000.5 is
    // refused.
    if (limit > 0 && c.distance > limit)
        fail(kFailed, std::string(which) + " " + text + " is " + formatFloat(c.distance) +
                          (kind_ == 1 ? " m" : " planar units") + " from the nearest node (" +
                          std::to_string(c.node) + "), beyond --max-snap " +
                          formatFloat(limit) + "; give a larger --max-snap, or 0 for no limit");
    if (c.node == 0)
        fail(kUsage, std::string(which) + " " + text +
                         " is nearest to node 0, which pi and pv reserve; renumber node 0 in the "
                         "source data");
    return c;
}

void snapJson(Json& j, const NodeChoice& c) {
    j.beginObject()
        .beginArray("point")
        .exact(c.x)
        .exact(c.y)
        .endArray()
        .field("node", c.node)
        .key("distance")
        .exact(c.distance)
        .field("metric", c.metric)
        .endObject();
}

// Expects a snapped choice: the empty metric of a plain id would be worded as metres.
std::string snapText(const NodeChoice& c) {
    return "@" + formatDouble(c.x) + "," + formatDouble(c.y) + " -> node " +
           std::to_string(c.node) + " (" + formatFloat(c.distance) +
           (c.metric == "planar" ? " planar units" : " m great-circle") + " away)";
}

}  // namespace tool
