// A k-d tree over points of D coordinates for nearest-point queries with any
// metric that a coordinate gap bounds from below. Built once over a fixed set
// (median splits on the widest coordinate), queried many times.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace viapath {

template <int D>
class KdTree {
public:
    using Point = std::array<double, D>;

    // Points that are equal are one entry of the tree, the one of the
    // smallest id: a query near a point that many share then costs what a
    // query elsewhere does, not a visit to each of them. Indices stay those
    // of `points`. Throws std::bad_alloc, leaving the tree as it was.
    void build(std::vector<Point> points, std::vector<std::int32_t> ids) {
        std::vector<std::uint32_t> order(points.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return points[a] < points[b] || (points[a] == points[b] && ids[a] < ids[b]);
        });
        order.erase(std::unique(order.begin(), order.end(),
                                [&](std::uint32_t a, std::uint32_t b) {
                                    return points[a] == points[b];
                                }),
                    order.end());
        std::vector<std::uint8_t> split(order.size());
        points_.swap(points);
        ids_.swap(ids);
        order_.swap(order);
        split_.swap(split);
        splitAtMedians(0, order_.size());
    }

    bool empty() const { return order_.empty(); }
    // Distinct points in the tree.
    std::size_t size() const { return order_.size(); }

    // The point nearest to `query` by metric.distance(query, point index),
    // the smaller id among equally near ones. metric.bound(gap) must never
    // exceed the distance to a point whose coordinate differs by `gap`.
    template <class Metric>
    std::size_t nearest(const Point& query, const Metric& metric, double& distance) const {
        Best best;
        search(0, order_.size(), query, metric, best);
        distance = best.distance;
        return best.index;
    }

    std::int32_t id(std::size_t index) const { return ids_[index]; }

private:
    struct Best {
        std::size_t index = 0;
        double distance = std::numeric_limits<double>::infinity();
        bool any = false;
    };

    // Orders order_[lo, hi) as the tree: the median along the widest
    // dimension in the middle (its dimension in split_), each half likewise.
    void splitAtMedians(std::size_t lo, std::size_t hi) {
        while (hi - lo > 1) {
            int widest = 0;
            double widestSpread = -1.0;
            for (int d = 0; d < D; ++d) {
                double low = points_[order_[lo]][d], high = low;
                for (std::size_t i = lo; i < hi; ++i) {
                    low = std::min(low, points_[order_[i]][d]);
                    high = std::max(high, points_[order_[i]][d]);
                }
                if (high - low > widestSpread) widestSpread = high - low, widest = d;
            }
            const std::size_t mid = lo + (hi - lo) / 2;
            std::nth_element(order_.begin() + lo, order_.begin() + mid, order_.begin() + hi,
                             [&](std::uint32_t a, std::uint32_t b) {
                                 return points_[a][widest] < points_[b][widest];
                             });
            split_[mid] = static_cast<std::uint8_t>(widest);
            splitAtMedians(lo, mid);
            lo = mid + 1;
        }
    }

    template <class Metric>
    void search(std::size_t lo, std::size_t hi, const Point& q, const Metric& metric,
                Best& best) const {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::uint32_t p = order_[mid];
            const double d = metric.distance(q, p);
            if (!best.any || d < best.distance ||
                (d == best.distance && ids_[p] < ids_[best.index])) {
                best.index = p;
                best.distance = d;
                best.any = true;
            }
            const double gap = q[split_[mid]] - points_[p][split_[mid]];
            // The near side first; the far side only when it can hold a point
            // as near as the best (equal included, for the smaller id).
            const bool left = gap < 0;
            if (left) {
                search(lo, mid, q, metric, best);
                if (metric.bound(-gap) > best.distance) return;
                lo = mid + 1;
            } else {
                search(mid + 1, hi, q, metric, best);
                if (metric.bound(gap) > best.distance) return;
                hi = mid;
            }
        }
    }

    std::vector<Point> points_;
    std::vector<std::int32_t> ids_;
    std::vector<std::uint32_t> order_;  // the tree: the root of [lo, hi) at the middle
    std::vector<std::uint8_t> split_;   // by position: the coordinate split there
};

}  // namespace viapath
