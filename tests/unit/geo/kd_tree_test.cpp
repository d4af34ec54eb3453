// The k-d tree against a brute force, and its work when many points share
// one position: counted in calls of the metric, never timed.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "geo/kd_tree.h"

namespace viapath {
namespace {

struct CountingMetric {
    const std::vector<KdTree<2>::Point>& points;
    mutable std::size_t calls = 0;
    double distance(const KdTree<2>::Point& q, std::size_t i) const {
        ++calls;
        return std::hypot(q[0] - points[i][0], q[1] - points[i][1]);
    }
    double bound(double gap) const { return gap; }
};

// The nearest point's smallest id and its distance, by looking at all.
// Points at one position share their distance to every query, so each
// position is looked at once, with the smallest id of its points.
class BruteNearest {
public:
    BruteNearest(const std::vector<KdTree<2>::Point>& points, const std::vector<std::int32_t>& ids) {
        std::map<KdTree<2>::Point, std::int32_t> smallest;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto [at, fresh] = smallest.emplace(points[i], ids[i]);
            if (!fresh) at->second = std::min(at->second, ids[i]);
        }
        positions_.assign(smallest.begin(), smallest.end());
    }

    std::pair<std::int32_t, double> operator()(const KdTree<2>::Point& q) const {
        std::pair<std::int32_t, double> best{0, INFINITY};
        for (const auto& [p, id] : positions_) {
            const double d = std::hypot(q[0] - p[0], q[1] - p[1]);
            if (d < best.second || (d == best.second && id < best.first)) best = {id, d};
        }
        return best;
    }

private:
    std::vector<std::pair<KdTree<2>::Point, std::int32_t>> positions_;
};

TEST(KdTree, ManyPointsAtOnePlaceAreOneEntry) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    std::vector<KdTree<2>::Point> points;
    std::vector<std::int32_t> ids;
    // 200,000 nodes at one point, ids falling, among 2,000 scattered ones.
    for (int i = 0; i < 200000; ++i) {
        points.push_back({12.5, -3.25});
        ids.push_back(500000 - i);
    }
    for (int i = 0; i < 2000; ++i) {
        points.push_back({coord(rng), coord(rng)});
        ids.push_back(1000000 + i);
    }
    KdTree<2> tree;
    tree.build(points, ids);
    EXPECT_EQ(tree.size(), 2001u);
    const BruteNearest bruteNearest(points, ids);
    std::size_t most = 0;
    for (int k = 0; k < 200; ++k) {
        const KdTree<2>::Point q = k % 2 ? KdTree<2>::Point{12.5 + k * 1e-3, -3.25}
                                         : KdTree<2>::Point{coord(rng), coord(rng)};
        CountingMetric metric{points};
        double distance = 0;
        const std::size_t at = tree.nearest(q, metric, distance);
        const auto want = bruteNearest(q);
        EXPECT_EQ(tree.id(at), want.first) << "query " << k;
        EXPECT_EQ(distance, want.second) << "query " << k;
        most = std::max(most, metric.calls);
    }
    // A balanced tree of 2,001 entries: tens of distances a query, where
    // the shared point cost 200,000 before.
    EXPECT_LT(most, 400u);
}

TEST(KdTree, TiesAndDuplicatesAgainstBruteForce) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> small(0, 6);
    for (int round = 0; round < 20; ++round) {
        std::vector<KdTree<2>::Point> points;
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 300; ++i) {
            points.push_back({double(small(rng)), double(small(rng))});
            ids.push_back(static_cast<std::int32_t>(rng() % 1000) - 500);
        }
        KdTree<2> tree;
        tree.build(points, ids);
        const BruteNearest bruteNearest(points, ids);
        for (int k = 0; k < 50; ++k) {
            const KdTree<2>::Point q{small(rng) + 0.5 * small(rng), small(rng) - 0.25 * small(rng)};
            CountingMetric metric{points};
            double distance = 0;
            const std::size_t at = tree.nearest(q, metric, distance);
            const auto want = bruteNearest(q);
            EXPECT_EQ(tree.id(at), want.first);
            EXPECT_EQ(distance, want.second);
        }
    }
}

}  // namespace
}  // namespace viapath
