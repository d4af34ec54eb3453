/*
 * Prepares route points for an answer, as delta-coded text or a GeoJSON object, and can thin them
 * out. simplified marks the points to keep in a bool vector that keepFarthest fills, then copies
 * those in their old order. encodePolyline rounds to integers and hands encodeValue the
 * differences between neighbours.
 */
#include "geometry.h"

#include <cmath>
#include <cstdint>

namespace serve {
namespace {

// The sign moves to the lowest bit, so small negatives stay short: -1 becomes 1 and 1 becomes 2.
// Five bits go out at a time, lowest first, with 0x20 set while more follow: 100 becomes 200,
// written as 8 + 32 + 63 = 'g' and 6 + 63 = 'E'.
void encodeValue(std::int64_t v, std::string& out) {
    std::uint64_t u =
        v < 0 ? ~(static_cast<std::uint64_t>(v) << 1) : static_cast<std::uint64_t>(v) << 1;
    while (u >= 0x20) {
        out += static_cast<char>((0x20 | (u & 0x1f)) + 63);
        u >>= 5;
    }
    out += static_cast<char>(u + 63);
}

double offLine(const Point& p, const Point& a, const Point& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    // A span whose ends coincide, as on a round trip, has no direction: t is 0 and the distance is
    // to a.
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

void keepFarthest(const std::vector<Point>& p, std::size_t first, std::size_t last,
                  double tolerance, std::vector<bool>& keep) {
    // An explicit stack: a long route must not exhaust the thread's stack.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = offLine(p[i], p[a], p[b]);
            if (d > worst) worst = d, at = i;
        }
        // worst is still -1 when nothing lies between a and b, which ends the splitting.
        if (worst <= tolerance) continue;
        keep[at] = true;
        spans.push_back({a, at});
        spans.push_back({at, b});
    }
}

}  // namespace

std::string encodePolyline(const std::vector<Point>& points, int decimals) {
    const double scale = decimals == 6 ? 1e6 : 1e5;
    std::string out;
    std::int64_t lastLat = 0, lastLon = 0;
    for (const Point& p : points) {
        // Rounding before subtracting keeps rounding errors from adding up along the line.
        const std::int64_t lat = std::llround(p.second * scale);
        const std::int64_t lon = std::llround(p.first * scale);
        encodeValue(lat - lastLat, out);
        encodeValue(lon - lastLon, out);
        lastLat = lat;
        lastLon = lon;
    }
    return out;
}

nlohmann::json lineString(const std::vector<Point>& points) {
    nlohmann::json coords = nlohmann::json::array();
    for (const Point& p : points) coords.push_back({p.first, p.second});
    return {{"type", "LineString"}, {"coordinates", std::move(coords)}};
}

std::vector<Point> simplified(const std::vector<Point>& points, double tolerance) {
    // This also keeps an empty list away from front() and size() - 1.
    if (points.size() < 3) return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    keepFarthest(points, 0, points.size() - 1, tolerance, keep);
    std::vector<Point> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) out.push_back(points[i]);
    return out;
}

}  // namespace serve
