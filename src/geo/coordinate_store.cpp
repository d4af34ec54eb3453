/*
 * Keeps node coordinates in parallel arrays, with a map from node id to slot, and answers
 * nearest-node queries from a k-d tree built over copies of them. Storing coordinates only marks
 * the tree as out of date; the next query or prepareIndex rebuilds it. The store's one kind
 * decides how input is validated, which of the two trees is filled and which metric searches it.
 * The tree returns positions, which index its own ids and the coordinate copies the metrics read.
 */
#include "geo/coordinate_store.h"

#include <algorithm>
#include <cmath>

#include "geo/sphere.h"

namespace viapath {
namespace {

// The kinds as the callers pass them.
constexpr int kPlanarKind = static_cast<int>(CoordKind::kPlanar);
constexpr int kLonLatKind = static_cast<int>(CoordKind::kLonLat);

// The gap along one axis never exceeds the straight-line distance: offsets of 3 and 4 give 5. The
// gap itself can therefore serve as the bound.
struct PlanarMetric {
    const std::vector<double>& x;
    const std::vector<double>& y;
    double distance(const std::array<double, 2>& q, std::size_t i) const {
        return std::hypot(q[0] - x[i], q[1] - y[i]);
    }
    double bound(double gap) const { return gap; }
};

// The tree splits on unit-vector coordinates, but distances come from the longitudes and
// latitudes, so the vector argument goes unused and the query's own degrees are carried here.
// bound() turns a gap between vector coordinates into a value comparable with those distances.
struct SphereMetric {
    const std::vector<double>& lon;
    const std::vector<double>& lat;
    double qLon, qLat;
    double distance(const std::array<double, 3>&, std::size_t i) const {
        return greatCircleMetres(qLon, qLat, lon[i], lat[i]);
    }
    double bound(double gap) const { return greatCircleBound(gap); }
};

}  // namespace

// Longitudes need only be finite: 540 passes, while a latitude of 90.5 does not.
bool CoordinateStore::valid(double x, double y, int kind) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    return kind != kLonLatKind || (y >= -90.0 && y <= 90.0);
}

GeoStatus CoordinateStore::set(const std::int32_t* nodes, const double* x, const double* y,
                               std::size_t count, int kind) {
    if (kind != kPlanarKind && kind != kLonLatKind) return GeoStatus::kBadArgument;
    if (count > 0 && (nodes == nullptr || x == nullptr || y == nullptr))
        return GeoStatus::kBadArgument;
    for (std::size_t i = 0; i < count; ++i)
        if (!valid(x[i], y[i], kind)) return GeoStatus::kBadArgument;
    // Only this switch needs the check, since every stored longitude and latitude is also a valid
    // planar pair. A stored planar (10, 95) blocks the switch unless its node is among those being
    // set.
    if (kind == kLonLatKind && kind_ != CoordKind::kLonLat) {
        // Earlier planar coordinates must read as longitudes and latitudes too
        // (those being replaced now aside).
        std::unordered_map<std::int32_t, bool, KeyedIdHash> replaced;
        for (std::size_t i = 0; i < count; ++i) replaced[nodes[i]] = true;
        for (std::size_t s = 0; s < ids_.size(); ++s)
            if (!valid(x_[s], y_[s], kind) && replaced.count(ids_[s]) == 0)
                return GeoStatus::kBadArgument;
    }
    // Room first, so that nothing fails once values change.
    const std::size_t room = ids_.size() + count;
    ids_.reserve(room);
    x_.reserve(room);
    y_.reserve(room);
    std::vector<std::int32_t> added;
    added.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            // Slots continue after the stored ids. With 5 stored, new nodes 7, 7, 9 give 7 slot 5
            // and 9 slot 6; the repeated 7 adds nothing, and its later coordinates win in the last
            // loop.
            const auto slot = static_cast<std::uint32_t>(ids_.size() + added.size());
            if (slotOf_.emplace(nodes[i], slot).second) added.push_back(nodes[i]);
        }
    } catch (...) {
        // Map entries without a matching array element would send get() past the end of the
        // arrays, so the new ones are taken out again.
        for (const std::int32_t id : added) slotOf_.erase(id);
        throw;
    }
    for (const std::int32_t id : added) {
        ids_.push_back(id);
        x_.push_back(0.0);
        y_.push_back(0.0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t s = slotOf_.find(nodes[i])->second;
        x_[s] = x[i];
        y_[s] = y[i];
    }
    kind_ = static_cast<CoordKind>(kind);
    indexCurrent_ = false;
    return GeoStatus::kOk;
}

std::size_t CoordinateStore::longestBucket() const {
    std::size_t most = 0;
    for (std::size_t b = 0; b < slotOf_.bucket_count(); ++b)
        most = std::max(most, slotOf_.bucket_size(b));
    return most;
}

GeoStatus CoordinateStore::get(std::int32_t node, double& x, double& y) const {
    const auto it = slotOf_.find(node);
    if (it == slotOf_.end()) return GeoStatus::kNoNode;
    x = x_[it->second];
    y = y_[it->second];
    return GeoStatus::kOk;
}

void CoordinateStore::buildIndex(const Membership& member) {
    std::vector<std::int32_t> ids;
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        // Ids and coordinates are filtered together, so one position means the same node in the
        // tree and in indexX_ and indexY_.
        if (member && !member(ids_[i])) continue;
        ids.push_back(ids_[i]);
        xs.push_back(x_[i]);
        ys.push_back(y_[i]);
    }
    if (kind_ == CoordKind::kPlanar) {
        std::vector<KdTree<2>::Point> points(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) points[i] = {xs[i], ys[i]};
        planar_.build(std::move(points), std::move(ids));
        sphere_ = KdTree<3>();
    } else {
        std::vector<KdTree<3>::Point> points(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) points[i] = unitVector(xs[i], ys[i]);
        sphere_.build(std::move(points), std::move(ids));
        planar_ = KdTree<2>();
    }
    indexX_.swap(xs);
    indexY_.swap(ys);
    // An index built by nearest() holds every node, so it must not pass for a prepared one;
    // prepareIndex sets the flag again after this returns.
    prepared_ = false;
    indexCurrent_ = true;
}

GeoStatus CoordinateStore::nearest(double x, double y, std::int32_t& node, double& distance) {
    if (!valid(x, y, static_cast<int>(kind_))) return GeoStatus::kBadArgument;
    if (ids_.empty()) return GeoStatus::kNoCoordinates;
    if (!indexCurrent_) buildIndex(nullptr);
    // The member filter can leave the index empty although coordinates are stored; a search would
    // then give position 0, which has no id.
    if (indexX_.empty()) return GeoStatus::kNoNetworkNode;
    std::size_t at;
    if (kind_ == CoordKind::kPlanar) {
        at = planar_.nearest({x, y}, PlanarMetric{indexX_, indexY_}, distance);
        node = planar_.id(at);
    } else {
        at = sphere_.nearest(unitVector(x, y), SphereMetric{indexX_, indexY_, x, y}, distance);
        node = sphere_.id(at);
    }
    return GeoStatus::kOk;
}

}  // namespace viapath
