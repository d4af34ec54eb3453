// Node coordinates and the nearest node to a point. Coordinates are kept by
// node id (a later one replaces an earlier one); the spatial index is built
// on the first query after a change: a k-d tree over the planar points, or
// over unit-sphere vectors for longitude/latitude, where the chord grows
// with the great-circle distance.
//
// Every operation either succeeds whole or leaves the store as it was; the
// results say how it ended.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/keyed_hash.h"
#include "geo/geo_status.h"
#include "geo/kd_tree.h"

namespace viapath {

enum class CoordKind { kPlanar = 0, kLonLat = 1 };

class CoordinateStore {
public:
    // Sets `count` coordinates and the kind (a CoordKind's value) of all of
    // them. kBadArgument for a bad kind, a non-finite coordinate, or
    // (longitude/latitude) a latitude outside [-90, 90], the store's earlier
    // ones included.
    GeoStatus set(const std::int32_t* nodes, const double* x, const double* y, std::size_t count,
                  int kind);
    GeoStatus get(std::int32_t node, double& x, double& y) const;
    GeoStatus nearest(double x, double y, std::int32_t& node, double& distance);
    // Builds the spatial index now when a change made it old, so that the
    // next nearest() calls only read it (queries from several threads). It
    // holds only the nodes `member` accepts (those of the network: a
    // coordinate of a node that is not in it is never an answer; an empty
    // `member`: every node); a new `generation` of the network builds it
    // again. Throws std::bad_alloc.
    using Membership = std::function<bool(std::int32_t)>;
    void prepareIndex(const Membership& member, std::uint64_t generation) {
        if (!indexCurrent_ || !prepared_ || generation != indexGeneration_) {
            buildIndex(member);
            prepared_ = true;
            indexGeneration_ = generation;
        }
    }
    // The most ids that share one bucket of the id map (for checks of its
    // spread against prepared ids).
    std::size_t longestBucket() const;

private:
    static bool valid(double x, double y, int kind);
    void buildIndex(const Membership& member);

    CoordKind kind_ = CoordKind::kPlanar;
    // Ids come from outside: keyed, so that none can be chosen to share a bucket.
    std::unordered_map<std::int32_t, std::uint32_t, KeyedIdHash> slotOf_;
    std::vector<std::int32_t> ids_;
    std::vector<double> x_, y_;

    bool indexCurrent_ = false;
    bool prepared_ = false;  // built by prepareIndex, for indexGeneration_
    std::uint64_t indexGeneration_ = 0;
    // The coordinates and ids the index holds, by the index's own positions.
    std::vector<double> indexX_, indexY_;
    KdTree<2> planar_;
    KdTree<3> sphere_;
};

}  // namespace viapath
