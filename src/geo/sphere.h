// Great-circle geometry for longitude/latitude coordinates in degrees.
#pragma once

#include <array>
#include <cmath>

namespace viapath {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The point on the unit sphere: the chord between two such points grows
// with the great-circle distance, so a tree over them finds the nearest.
inline std::array<double, 3> unitVector(double lon, double lat) {
    const double phi = lat * kDegree, lambda = lon * kDegree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// Haversine distance in metres.
inline double greatCircleMetres(double lon1, double lat1, double lon2, double lat2) {
    const double dPhi = (lat2 - lat1) * kDegree, dLambda = (lon2 - lon1) * kDegree;
    const double s = std::sin(dPhi / 2), t = std::sin(dLambda / 2);
    const double a = s * s + std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * t * t;
    return 2.0 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, a)));
}

// The shortest great-circle distance to a point whose unit vector lies at
// least `chordGap` away in one coordinate, made a little smaller so that
// rounding in the vectors and the haversine never makes it too large.
inline double greatCircleBound(double chordGap) {
    const double angle = 2.0 * std::asin(std::min(1.0, chordGap / 2.0));
    return angle * kEarthRadiusMetres * (1.0 - 1e-9) - 1e-6;
}

}  // namespace viapath
