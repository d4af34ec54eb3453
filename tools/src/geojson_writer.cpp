/*
 * Builds a GeoJSON collection piece by piece in one JSON writer that stays open between calls. The
 * constructor opens the feature array, each added route or via node appends a complete feature,
 * and text closes the brackets on a copy. Coordinates come from the callback given at
 * construction, so a node without a position makes the add call throw.
 */
#include "geojson_writer.h"

namespace tool {

GeoJsonCollection::GeoJsonCollection(NodePosition position) : position_(std::move(position)) {
    json_.beginObject().field("type", "FeatureCollection").beginArray("features");
}

void GeoJsonCollection::position(std::int32_t node) {
    double x = 0, y = 0;
    position_(node, x, y);
    json_.beginArray().exact(x).exact(y).endArray();
}

void GeoJsonCollection::addRoute(const RouteAnswer& r, const char* role) {
    json_.beginObject()
        .field("type", "Feature")
        .key("geometry")
        .beginObject()
        .field("type", "LineString");
    json_.beginArray("coordinates");
    // Positions follow the order of r.nodes, the same order the nodes property lists them in.
    for (std::int32_t n : r.nodes) position(n);
    // A LineString needs two positions: a route from a node to itself stays put.
    if (r.nodes.size() == 1) position(r.nodes[0]);
    json_.endArray()
        .endObject()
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

// The index counts from 0 and must lie within the entries; the rank written counts from 1, so
// index 0 has rank 1.
void GeoJsonCollection::addVia(const ViaAnswer& v, std::size_t index) {
    const ViaEntry& e = v.entries[index];
    json_.beginObject()
        .field("type", "Feature")
        .key("geometry")
        .beginObject()
        .field("type", "Point");
    json_.key("coordinates");
    position(e.node);
    json_.endObject()
        .key("properties")
        .beginObject()
        .field("role", "via")
        .field("node", e.node)
        .field("rank", static_cast<std::int64_t>(index + 1))
        .fieldNumber("total", e.total)
        .fieldNumber("detour", e.detour)
        .field("leaves", e.leaves)
        .field("rejoins", e.rejoins)
        .field("nodes", e.groupSize)
        .endObject()
        .endObject();
}

std::string GeoJsonCollection::text() {
    // Closing a copy leaves json_ inside the feature array, so more features can be added
    // afterwards and text can be called again.
    Json copy = json_;
    copy.endArray().endObject();
    return copy.text();
}

}  // namespace tool
