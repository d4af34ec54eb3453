// Coordinates and snapping: the index against a brute-force scan (planar and
// great-circle, points near the antimeridian and the poles), the
// coordinates file's layout, and the C calls' status codes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geo/coordinate_store.h"
#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;
using namespace testing_files;

// Written here, apart from the library's: the haversine on a sphere of
// 6,371,008.8 m, and the plain Euclidean distance.
double haversine(double lon1, double lat1, double lon2, double lat2) {
    const double r = M_PI / 180;
    // This is the squared sine of half the central angle between the two points. Both half
    // differences are squared sines, so a longitude gap of 359.8 degrees gives the same value as
    // one of 0.2, and the antimeridian needs no special case.
    const double a =
        std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
        std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
    // Rounding can push the sum slightly above 1 for points on opposite sides of the sphere, and
    // asin would then return NaN; hence the cap.
    return 2 * 6371008.8 * std::asin(std::sqrt(std::min(1.0, a)));
}

// Three parallel arrays: index i names one point in all of them. For longitude/latitude, x is the
// longitude and y the latitude, both in degrees.
struct Points {
    std::vector<std::int32_t> ids;
    std::vector<double> x, y;
};

// The nearest by a scan, the smaller id among equals.
std::pair<std::int32_t, double> scan(const Points& p, double x, double y, int kind) {
    // The id 0 is only a placeholder: any point at a finite distance beats infinity and replaces
    // it. An empty set would come back as id 0 at infinity.
    std::int32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < p.ids.size(); ++i) {
        const double d = kind == VIAPATH_COORDS_PLANAR ? std::hypot(x - p.x[i], y - p.y[i])
                                                       : haversine(x, y, p.x[i], p.y[i]);
        // The tie rule does not depend on the order of the points: with ids 7 and 3 both at
        // distance 5, the answer is 3 whichever is met first.
        if (d < bestDistance || (d == bestDistance && p.ids[i] < best))
            best = p.ids[i], bestDistance = d;
    }
    return {best, bestDistance};
}

// Uniform points, clusters with exact duplicates of coordinates (ties), and
// for longitude/latitude bands at the antimeridian and the poles.
Points randomPoints(std::mt19937& rng, int count, int kind) {
    Points p;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        double x, y;
        // The shape cycles with the index, so a quarter of the points goes to each special band
        // however small the count is.
        const int shape = i % 4;
        if (kind == VIAPATH_COORDS_PLANAR) {
            // The planar quarter lands on whole coordinates from 0 to 20, only 441 places, so
            // points soon share a place and force the smaller-id rule. The others spread over a
            // square of side 1000.
            x = shape == 0 ? std::round(unit(rng) * 20) : unit(rng) * 1000 - 500;
            y = shape == 0 ? std::round(unit(rng) * 20) : unit(rng) * 1000 - 500;
        } else if (shape == 0) {
            // Half a degree on either side of the antimeridian. Points at 179.9 and -179.9 are 0.2
            // degrees apart, though their numbers differ by 359.8, so an index that compared bare
            // longitudes would miss the true neighbour.
            x = unit(rng) < 0.5 ? 180 - unit(rng) * 0.5 : -180 + unit(rng) * 0.5;
            y = unit(rng) * 40 - 20;
        } else if (shape == 1) {
            x = unit(rng) * 360 - 180;
            // Within one degree of a pole, where points with very different longitudes can still
            // be close to one another.
            y = unit(rng) < 0.5 ? 90 - unit(rng) : -90 + unit(rng);
        } else {
            x = unit(rng) * 360 - 180;
            // The arcsine of a uniform value from -1 to 1 spreads points evenly over the sphere's
            // area; a uniform latitude would crowd them towards the poles.
            y = std::asin(unit(rng) * 2 - 1) * 180 / M_PI;
        }
        // Ids run from -50000 to 49999, so negative ones take part, and the same id can be drawn
        // twice.
        p.ids.push_back(static_cast<std::int32_t>(rng() % 100000) - 50000);
        p.x.push_back(x);
        p.y.push_back(y);
    }
    // A later coordinate of an id replaces the earlier one: keep the last.
    Points unique;
    // Quadratic, which is fine for the at most 1850 points asked for here. After it the ids are
    // distinct, so the scan and the store work on the same set of points.
    for (std::size_t i = 0; i < p.ids.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < p.ids.size(); ++j) later = later || p.ids[j] == p.ids[i];
        if (!later)
            unique.ids.push_back(p.ids[i]), unique.x.push_back(p.x[i]), unique.y.push_back(p.y[i]);
    }
    return unique;
}

TEST(Coordinates, NearestMatchesAScan) {
    for (const int kind : {VIAPATH_COORDS_PLANAR, VIAPATH_COORDS_LONLAT}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(seed);
            // The sizes grow with the seed, from 350 points at seed 1 to 1850 at seed 6, less the
            // dropped duplicates of ids.
            const Points p = randomPoints(rng, 50 + static_cast<int>(seed) * 300, kind);
            // A new store per round is needed because set adds to what is already stored: points
            // left from an earlier seed would be missing from the scan.
            CoordinateStore store;
            ASSERT_EQ(store.set(p.ids.data(), p.x.data(), p.y.data(), p.ids.size(), kind),
                      GeoStatus::kOk);
            const Points queries = randomPoints(rng, 400, kind);
            for (std::size_t q = 0; q < queries.ids.size(); ++q) {
                // Also exactly on stored points, where the distance is 0 and ties are likely.
                const double qx = q % 5 == 0 ? p.x[q % p.x.size()] : queries.x[q];
                const double qy = q % 5 == 0 ? p.y[q % p.y.size()] : queries.y[q];
                std::int32_t node = 0;
                double distance = -1;
                ASSERT_EQ(store.nearest(qx, qy, node, distance), GeoStatus::kOk);
                const auto expected = scan(p, qx, qy, kind);
                // The node must agree exactly, ties included. The distance gets a relative
                // tolerance of 1e-9, absolute below 1, because two separately written formulas may
                // round differently.
                EXPECT_EQ(node, expected.first)
                    << "kind " << kind << " seed " << seed << " query " << q;
                EXPECT_NEAR(distance, expected.second, 1e-9 * std::max(1.0, expected.second));
            }
        }
    }
}

TEST(Coordinates, HandWorkedCases) {
    CoordinateStore store;
    const std::int32_t ids[] = {7, 3, 9};
    const double x[] = {179.5, -179.9, 0}, y[] = {0, 0, 89.9};
    ASSERT_EQ(store.set(ids, x, y, 3, VIAPATH_COORDS_LONLAT), GeoStatus::kOk);
    std::int32_t node = 0;
    double d = 0;
    // Across the antimeridian: from 179.99 east, -179.9 is 0.11 degrees away, 179.5 is 0.49.
    ASSERT_EQ(store.nearest(179.99, 0, node, d), GeoStatus::kOk);
    EXPECT_EQ(node, 3);
    // On the equator the distance is the radius times the angle in radians, here about 12,231 m
    // for 0.11 degrees.
    EXPECT_NEAR(d, 6371008.8 * 0.11 * M_PI / 180, 1e-6);
    // Near the pole every longitude is close.
    ASSERT_EQ(store.nearest(-120, 89.95, node, d), GeoStatus::kOk);
    // Node 9 lies 0.1 degrees from the pole and the query 0.05, so they are at most 0.15 degrees
    // apart despite 120 degrees of longitude; the other two nodes are about 90 degrees away.
    EXPECT_EQ(node, 9);
    // Planar: a 3-4-5 triangle, and a later coordinate replaces an earlier one.
    const double px[] = {3, 0, 100}, py[] = {4, 0, 100};
    // All three ids are given again, so no longitude/latitude point remains when the kind changes
    // to planar.
    ASSERT_EQ(store.set(ids, px, py, 3, VIAPATH_COORDS_PLANAR), GeoStatus::kOk);
    ASSERT_EQ(store.nearest(0, 0, node, d), GeoStatus::kOk);
    EXPECT_EQ(node, 3);
    const std::int32_t moved[] = {3};
    const double mx[] = {50}, my[] = {50};
    // Only node 3 is named, and only it moves, to about 70.7 from the origin. Node 7 keeps its
    // place at (3, 4) and becomes the nearest, at exactly 5.
    ASSERT_EQ(store.set(moved, mx, my, 1, VIAPATH_COORDS_PLANAR), GeoStatus::kOk);
    ASSERT_EQ(store.nearest(0, 0, node, d), GeoStatus::kOk);
    EXPECT_EQ(node, 7);
    EXPECT_EQ(d, 5.0);
}

TEST(Coordinates, BadValuesChangeNothing) {
    CoordinateStore store;
    const std::int32_t ids[] = {1, 2};
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // The two points share one call, and in most cases the first is valid by itself: the faults
    // are an infinity, NaNs, latitudes beyond 90 degrees either way and the unknown kinds 2 and
    // -1.
    struct Case {
        double x0, y0, x1, y1;
        int kind;
    } bad[] = {{0, 0, inf, 0, 0},    {0, 0, 0, nan, 0}, {-nan, 0, 0, 0, 1}, {0, 90.5, 0, 0, 1},
               {0, 0, 0, -90.01, 1}, {0, 0, 0, 0, 2},   {0, 0, 0, 0, -1}};
    for (const Case& c : bad) {
        const double x[] = {c.x0, c.x1}, y[] = {c.y0, c.y1};
        EXPECT_EQ(store.set(ids, x, y, 2, c.kind), GeoStatus::kBadArgument);
    }
    std::int32_t node;
    double d;
    // One store went through all the refused calls. Had any of them kept its valid first point,
    // this would find a node, so a refused set is shown to store nothing at all.
    EXPECT_EQ(store.nearest(0, 0, node, d), GeoStatus::kNoCoordinates);
    // Planar points that are no latitudes cannot become longitude/latitude.
    const double x[] = {0, 0}, y[] = {0, 500};
    ASSERT_EQ(store.set(ids, x, y, 2, VIAPATH_COORDS_PLANAR), GeoStatus::kOk);
    // A call with no points still asks for a change of kind, and that covers the points already
    // stored: the y of 500 on node 2 would have to become a latitude.
    EXPECT_EQ(store.set(ids, x, y, 0, VIAPATH_COORDS_LONLAT), GeoStatus::kBadArgument);
    const double fixedY[] = {500 - 450.0};
    // Here ids + 1 is node 2, whose y goes from 500 to 50. The check looks at the points as they
    // would be after the call, so replacing the one offending value and changing the kind works in
    // a single step.
    EXPECT_EQ(store.set(ids + 1, x, fixedY, 1, VIAPATH_COORDS_LONLAT), GeoStatus::kOk)
        << "replaced now";
    // Latitude 91 is refused because the store now holds longitude/latitude; a query is judged by
    // the kind in force.
    EXPECT_EQ(store.nearest(0, 91, node, d), GeoStatus::kBadArgument);
}

// Builds a coordinates file in memory: magic, version, kind, count, the fingerprint for version 2,
// then one record per point. The count is passed apart from the points so that a test can write a
// header that disagrees with the records.
std::vector<unsigned char> coordsFile(const char* magic, std::uint32_t version, std::uint32_t kind,
                                      std::uint64_t count, const Points& p) {
    // Exactly eight characters are copied, without the terminator, so the magic given must be at
    // least that long.
    std::vector<unsigned char> v(magic, magic + 8);
    putInt32(v, static_cast<std::int32_t>(version));
    putInt32(v, static_cast<std::int32_t>(kind));
    // The 64-bit count goes out as two halves, the low one first.
    putInt32(v, static_cast<std::int32_t>(count & 0xFFFFFFFFu));
    putInt32(v, static_cast<std::int32_t>(count >> 32));
    if (version == 2) {  // the topology's fingerprint, which the library does not check
        putInt32(v, 0x12345678);
        putInt32(v, -1);
    }
    for (std::size_t i = 0; i < p.ids.size(); ++i) {
        putInt32(v, p.ids[i]);
        putDouble(v, p.x[i]);
        putDouble(v, p.y[i]);
    }
    return v;
}

TEST(CoordinatesFile, ThroughTheLibrary) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    TempPath path("coords");
    const Points p{{5, -2, 5}, {10.5, -3, 11}, {20.25, 0, 21}};  // 5 twice: the later one counts
    writeBytes(path.c_str(), coordsFile("VPCOORDS", 1, 0, 3, p));
    ASSERT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_OK) << x.viapath_last_error();
    double cx = 0, cy = 0;
    ASSERT_EQ(x.viapath_node_coords(5, &cx, &cy), VIAPATH_OK);
    EXPECT_EQ(cx, 11);
    EXPECT_EQ(cy, 21);
    EXPECT_EQ(x.viapath_node_coords(6, &cx, &cy), VIAPATH_E_NO_NODE);
    EXPECT_EQ(x.viapath_node_coords(5, nullptr, &cy), VIAPATH_E_ARGUMENT);
    std::int32_t node = 0;
    double d = 0;
    // No link is inserted in this test, and a node is still found from the coordinates alone. Node
    // -2 sits at (-3, 0), one unit below the query.
    ASSERT_EQ(x.viapath_nearest_node(-3, 1, &node, &d), VIAPATH_OK);
    EXPECT_EQ(node, -2);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(x.viapath_nearest_node(0, 0, nullptr, &d), VIAPATH_E_ARGUMENT);

    // One variation per case on the good file, so a refusal points at that field. In the huge
    // count all 64 bits are set: multiplied by a record's size it no longer fits 64 bits, so a
    // check on the wrapped product could be fooled.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } bad[] = {
        {"magic", coordsFile("VPCOORDZ", 1, 0, 3, p)},
        {"version", coordsFile("VPCOORDS", 3, 0, 3, p)},
        {"kind", coordsFile("VPCOORDS", 1, 2, 3, p)},
        {"count too small", coordsFile("VPCOORDS", 1, 0, 2, p)},
        {"count too large", coordsFile("VPCOORDS", 1, 0, 4, p)},
        {"huge count", coordsFile("VPCOORDS", 1, 0, ~std::uint64_t{0}, p)},
        {"short header", std::vector<unsigned char>{'V', 'P', 'C'}},
    };
    for (Case& c : bad) {
        writeBytes(path.c_str(), c.bytes);
        EXPECT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_E_FORMAT) << c.name;
        EXPECT_NE(std::string(x.viapath_last_error()).find("is not a coordinates file"),
                  std::string::npos);
    }
    // Version 2: the same records after a fingerprint of the topology.
    const Points other{{7}, {1.5}, {2.5}};
    writeBytes(path.c_str(), coordsFile("VPCOORDS", 2, 0, 1, other));
    ASSERT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_OK) << x.viapath_last_error();
    ASSERT_EQ(x.viapath_node_coords(7, &cx, &cy), VIAPATH_OK);
    EXPECT_EQ(cx, 1.5);
    EXPECT_EQ(cy, 2.5);
    // Puts the three-record file back, so that node 5 at (11, 21) is the known state before the
    // failures that follow.
    writeBytes(path.c_str(), coordsFile("VPCOORDS", 1, 0, 3, p));
    ASSERT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_OK);
    std::vector<unsigned char> cut = coordsFile("VPCOORDS", 1, 0, 3, p);
    cut.pop_back();
    writeBytes(path.c_str(), cut);
    EXPECT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_E_FORMAT) << "cut record";
    // The layout of this file is right and only a value is unusable, which is why the status is
    // the argument error and not the format one.
    const Points notFinite{{1}, {std::nan("")}, {0}};
    writeBytes(path.c_str(), coordsFile("VPCOORDS", 1, 0, 1, notFinite));
    EXPECT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_E_ARGUMENT);
    // The header says longitude/latitude, and that alone makes 95 unacceptable; a planar y may be
    // any finite number.
    const Points badLatitude{{1}, {0}, {95}};
    writeBytes(path.c_str(), coordsFile("VPCOORDS", 1, 1, 1, badLatitude));
    EXPECT_EQ(x.viapath_load_coords(path.c_str()), VIAPATH_E_ARGUMENT);
    EXPECT_EQ(x.viapath_load_coords("/nonexistent-directory/x.coords"), VIAPATH_E_IO);
    EXPECT_EQ(std::string(x.viapath_last_error()),
              "cannot read /nonexistent-directory/x.coords: No such file or directory");
    // None of the failures changed what was loaded.
    ASSERT_EQ(x.viapath_node_coords(5, &cx, &cy), VIAPATH_OK);
    EXPECT_EQ(cx, 11);
    // Longitude/latitude through the C call, and an empty store.
    const std::int32_t ids[] = {1, 2};
    const double lon[] = {0, 90}, lat[] = {0, 0};
    ASSERT_EQ(x.viapath_set_coords(ids, lon, lat, 2, VIAPATH_COORDS_LONLAT), VIAPATH_OK);
    ASSERT_EQ(x.viapath_nearest_node(80, 0, &node, &d), VIAPATH_OK);
    EXPECT_EQ(node, 2);
    // Ten degrees along the equator, about 1,111,951 m, measured to node 2 at longitude 90.
    EXPECT_NEAR(d, 6371008.8 * 10 * M_PI / 180, 1e-6);
    EXPECT_EQ(x.viapath_set_coords(ids, lon, lat, -1, 0), VIAPATH_E_ARGUMENT);
}

// Coordinates may name nodes that the network lacks: those are never the
// answer, and a node that joins the network later becomes one.
TEST(Coordinates, SnapsOnlyToNodesOfTheNetwork) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    const std::int32_t ids[] = {1, 2, 3, 999};
    const double cx[] = {0, 10, 4, 5}, cy[] = {0, 0, 0, 0};
    // Nodes 3 and 999 have coordinates before any link mentions them.
    ASSERT_EQ(x.viapath_set_coords(ids, cx, cy, 4, VIAPATH_COORDS_PLANAR), VIAPATH_OK);
    ASSERT_TRUE(x.InsLink(1, 1, 2, 1.0, VIAPATH_BOTH_WAYS));
    // Before node 3 joins, the query at 5 has 999 at distance 0 and 3 at distance 1, yet the
    // answer is node 1: it ties with node 2 at 5 and has the smaller id. Afterwards node 3 wins at
    // 5 and 4.5, while 999 is still passed over.
    struct Case {
        double x;
        std::int32_t node;
        double distance;
    } before[] = {{5, 1, 5}, {6, 2, 4}, {4.5, 1, 4.5}}, after[] = {{5, 3, 1}, {4.5, 3, 0.5}, {8, 2, 2}};
    std::int32_t node = 0;
    double d = 0;
    for (const Case& c : before) {
        ASSERT_EQ(x.viapath_nearest_node(c.x, 0, &node, &d), VIAPATH_OK);
        EXPECT_EQ(node, c.node) << c.x;
        EXPECT_EQ(d, c.distance) << c.x;
    }
    // The link alone brings node 3 in. No coordinates are set again, so the snapping has to notice
    // that the network has grown.
    ASSERT_TRUE(x.InsLink(2, 2, 3, 1.0, VIAPATH_BOTH_WAYS));
    for (const Case& c : after) {
        ASSERT_EQ(x.viapath_nearest_node(c.x, 0, &node, &d), VIAPATH_OK);
        EXPECT_EQ(node, c.node) << c.x;
        EXPECT_EQ(d, c.distance) << c.x;
    }
    // A network none of whose nodes has coordinates.
    const std::int32_t far[] = {7};
    ASSERT_EQ(x.viapath_set_coords(far, cx, cy, 1, VIAPATH_COORDS_PLANAR), VIAPATH_OK);
    viapath_network* net = x.viapath_network_create();
    ASSERT_NE(net, nullptr);
    ASSERT_TRUE(x.viapath_net_ins_link(net, 1, 1, 2, 1.0, VIAPATH_BOTH_WAYS));
    ASSERT_EQ(x.viapath_net_set_coords(net, far, cx, cy, 1, VIAPATH_COORDS_PLANAR), VIAPATH_OK);
    // The handle does hold a coordinate, for node 7, but its network consists of nodes 1 and 2.
    // The status is the same as for no coordinates at all, and the message tells what is lacking.
    EXPECT_EQ(x.viapath_net_nearest_node(net, 0, 0, &node, &d), VIAPATH_E_NO_COORDS);
    EXPECT_EQ(std::string(x.viapath_last_error()), "no node of the network has coordinates");
    x.viapath_network_destroy(net);
}

TEST(CoordinatesFile, EmptyLibraryHasNoCoordinates) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    std::int32_t node = 0;
    double d = 0;
    EXPECT_EQ(x.viapath_nearest_node(0, 0, &node, &d), VIAPATH_E_NO_COORDS);
    EXPECT_NE(std::string(x.viapath_last_error()), "");
}

}  // namespace
}  // namespace viapath
