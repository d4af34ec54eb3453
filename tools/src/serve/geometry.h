// Route geometries in the shapes the answers use: the encoded polyline
// (latitude first) and GeoJSON LineStrings, and the simplified overview.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace serve {

using Point = std::pair<double, double>;  // x (longitude), y (latitude)

// The encoded polyline of the points with `decimals` decimals (5 or 6).
std::string encodePolyline(const std::vector<Point>& points, int decimals);

// {"type": "LineString", "coordinates": [[x, y], ...]}
nlohmann::json lineString(const std::vector<Point>& points);

// The points without those within `tolerance` of the line through their
// neighbours that are kept (Douglas-Peucker); the ends always stay.
std::vector<Point> simplified(const std::vector<Point>& points, double tolerance);

}  // namespace serve
