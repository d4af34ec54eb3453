// Routes and via nodes as GeoJSON (RFC 7946): a FeatureCollection with a
// LineString per route and a Point per via node; positions are [x, y], which
// for longitude/latitude coordinates is longitude first, as the RFC demands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "inputs/road_shapes.h"
#include "queries/route_query.h"

namespace tool {

// The coordinates of a node; throws Failure when it has none.
using NodePosition = std::function<void(std::int32_t node, double& x, double& y)>;

class GeoJsonCollection {
public:
    // With `shapes` (which must outlive the collection) a route follows its
    // roads; otherwise it runs straight from node to node.
    explicit GeoJsonCollection(NodePosition position, const RoadShapes* shapes = nullptr);
    // properties: length, links (count), link_ids, nodes, from, to, role.
    void addRoute(const RouteAnswer& route, const char* role);
    // The route through via node `index`: `nodes` from where it leaves the
    // shortest route to where it rejoins it, `links` between them (0 where
    // unknown). properties: role "alternative", node, rank, total, detour.
    void addAlternative(const ViaAnswer& via, std::size_t index,
                        const std::vector<std::int32_t>& nodes,
                        const std::vector<std::int32_t>& links);
    // properties: node, rank, total, detour, leaves, rejoins, nodes (group size).
    void addVia(const ViaAnswer& via, std::size_t index);
    // The whole collection, one line.
    std::string text();

private:
    void position(std::int32_t node);
    void line(const std::vector<std::int32_t>& nodes, const std::vector<std::int32_t>& links);
    // Opens "properties" with the entry's fields; the caller closes it.
    void viaProperties(const ViaEntry& e, std::size_t index, const char* role);
    NodePosition position_;
    const RoadShapes* shapes_;
    Json json_;
};

}  // namespace tool
