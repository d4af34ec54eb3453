// Reading a request of the routing services:
//   /{service}/{version}/{profile}/{x},{y};{x},{y}...[.json]?option=value&...
// into what each service needs. Every fault is an ApiError (InvalidUrl,
// InvalidService, InvalidVersion, InvalidQuery, TooBig).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api_error.h"
#include "geometry.h"

namespace serve {

struct Limits {
    std::size_t routeCoordinates = 500;  // waypoints of one route
    std::size_t tableCoordinates = 100;  // coordinates of one table
    int alternatives = 3;                // alternatives one route may ask for
};

struct ServiceCall {
    std::string service;  // route, table, nearest
    std::string profile;  // any name: a server holds one network
    std::vector<Point> coordinates;
    std::map<std::string, std::string> options;
};

// path: the decoded path; params: the query's options in order. lonLat: the
// coordinates must be longitudes within [-180, 180] and latitudes within
// [-90, 90].
ServiceCall parseCall(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& params, bool lonLat);

enum class Geometries { Polyline, Polyline6, GeoJson };
enum class Overview { Simplified, Full, None };

struct RouteOptions {
    int alternatives = 0;
    Geometries geometries = Geometries::Polyline;
    Overview overview = Overview::Simplified;
    bool annotateNodes = false, annotateDistance = false, annotateDuration = false;
};
RouteOptions routeOptions(const ServiceCall& call, const Limits& limits);

struct TableOptions {
    std::vector<std::size_t> sources, destinations;  // indices into the coordinates
    bool durations = true, distances = false;
};
TableOptions tableOptions(const ServiceCall& call, const Limits& limits);

// Nearest takes one coordinate and number=1 (the library snaps to one node).
void checkNearest(const ServiceCall& call);

}  // namespace serve
