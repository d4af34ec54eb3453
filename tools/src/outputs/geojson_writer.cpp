/*
 * Builds a GeoJSON FeatureCollection piece by piece: routes and alternatives become lines, via
 * nodes become points, each with its properties. The constructor opens the collection and its
 * features array, and each add method appends one complete feature to it. Positions come from a
 * callback, and road shapes, when given, refine the lines between nodes. The text can be asked for
 * at any time, since closing happens on a copy.
 */
#include "outputs/geojson_writer.h"

namespace tool {

// The shapes may be null, which draws straight lines between nodes. Only the pointer is kept, so
// the object must outlive this collection.
GeoJsonCollection::GeoJsonCollection(NodePosition position, const RoadShapes* shapes)
    : position_(std::move(position)), shapes_(shapes) {
    json_.beginObject().field("type", "FeatureCollection").beginArray("features");
}

void GeoJsonCollection::position(std::int32_t node) {
    double x = 0, y = 0;
    position_(node, x, y);
    json_.beginArray().exact(x).exact(y).endArray();
}

// The coordinates of a LineString through `nodes`, along the links' roads
// when the shapes are known.
void GeoJsonCollection::line(const std::vector<std::int32_t>& nodes,
                             const std::vector<std::int32_t>& links) {
    json_.beginObject().field("type", "LineString").beginArray("coordinates");
    // Link k must lead from nodes[k] to nodes[k + 1], so the shapes are used only if there is
    // exactly one node more than links; otherwise the line joins the nodes directly.
    if (shapes_ && shapes_->present() && links.size() + 1 == nodes.size()) {
        std::vector<std::pair<double, double>> points;
        for (std::size_t k = 0; k < links.size(); ++k) {
            std::pair<double, double> a, b;
            position_(nodes[k], a.first, a.second);
            position_(nodes[k + 1], b.first, b.second);
            // Both end positions go along with the link id, and all links add to the same list, so
            // the route becomes one continuous line.
            shapes_->append(links[k], a, b, points);
        }
        // A route from a node to itself has no link to follow: it stays put.
        if (points.empty() && !nodes.empty()) {
            std::pair<double, double> at;
            position_(nodes[0], at.first, at.second);
            points.push_back(at);
        }
        // A route of one node and no links arrives here with a single point, which is written
        // twice to make a valid LineString.
        if (points.size() == 1) points.push_back(points[0]);
        for (const auto& p : points) json_.beginArray().exact(p.first).exact(p.second).endArray();
    } else {
        for (std::int32_t n : nodes) position(n);
        // A LineString needs two positions: a route from a node to itself stays put.
        if (nodes.size() == 1) position(nodes[0]);
    }
    json_.endArray().endObject();
}

void GeoJsonCollection::addRoute(const RouteAnswer& r, const char* role) {
    json_.beginObject().field("type", "Feature").key("geometry");
    line(r.nodes, r.linkIds);
    json_
        .key("properties")
        .beginObject()
        .field("role", role)
        .field("from", r.from)
        .field("to", r.to)
        .fieldNumber("length", r.length)
        .field("links", static_cast<std::int64_t>(r.linkIds.size()));
    json_.beginArray("link_ids");
    for (std::int32_t l : r.linkIds) json_.value(l);
    json_.endArray().beginArray("nodes");
    for (std::int32_t n : r.nodes) json_.value(n);
    json_.endArray().endObject().endObject();
}

void GeoJsonCollection::addVia(const ViaAnswer& v, std::size_t index) {
    // The index is not checked, so it must be below the number of entries.
    const ViaEntry& e = v.entries[index];
    json_.beginObject()
        .field("type", "Feature")
        .key("geometry")
        .beginObject()
        .field("type", "Point");
    json_.key("coordinates");
    position(e.node);
    json_.endObject();
    // The geometry has to be closed before this call, because the properties belong beside it in
    // the feature.
    viaProperties(e, index, "via");
    json_.field("nodes", e.groupSize).endObject().endObject();
}

// Leaves the properties object open, so that each caller can add its own "nodes" field, a group
// size for a via point or a list of ids for an alternative. The caller must then close both the
// properties and the feature.
void GeoJsonCollection::viaProperties(const ViaEntry& e, std::size_t index, const char* role) {
    json_.key("properties")
        .beginObject()
        .field("role", role)
        .field("node", e.node)
        .field("rank", static_cast<std::int64_t>(index + 1))
        .fieldNumber("total", e.total)
        .fieldNumber("detour", e.detour)
        .field("leaves", e.leaves)
        .field("rejoins", e.rejoins);
}

void GeoJsonCollection::addAlternative(const ViaAnswer& v, std::size_t index,
                                       const std::vector<std::int32_t>& nodes,
                                       const std::vector<std::int32_t>& links) {
    const ViaEntry& e = v.entries[index];
    json_.beginObject().field("type", "Feature").key("geometry");
    line(nodes, links);
    viaProperties(e, index, "alternative");
    json_.beginArray("nodes");
    for (std::int32_t n : nodes) json_.value(n);
    json_.endArray().endObject().endObject();
}

std::string GeoJsonCollection::text() {
    // Closing json_ itself would end the features array for good; with a copy, more features can
    // still be added after this call.
    Json copy = json_;
    copy.endArray().endObject();
    return copy.text();
}

}  // namespace tool
