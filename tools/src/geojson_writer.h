// Routes and via nodes as GeoJSON (RFC 7946): a FeatureCollection with a
// LineString per route and a Point per via node; positions are [x, y], which
// for longitude/latitude coordinates is longitude first, as the RFC demands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli.h"
#include "route_query.h"

namespace tool {

// The coordinates of a node; throws Failure when it has none.
using NodePosition = std::function<void(std::int32_t node, double& x, double& y)>;

class GeoJsonCollection {
public:
    explicit GeoJsonCollection(NodePosition position);
    // properties: length, links (count), link_ids, nodes, from, to, role.
    void addRoute(const RouteAnswer& route, const char* role);
    // properties: node, rank, total, detour, leaves, rejoins, nodes (group size).
    void addVia(const ViaAnswer& via, std::size_t index);
    // The whole collection, one line.
    std::string text();

private:
    void position(std::int32_t node);
    NodePosition position_;
    Json json_;
};

}  // namespace tool
