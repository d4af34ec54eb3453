/*
 * Turns a routing request into a JSON reply. The entry point parses the path, picks one of three
 * handlers and converts whatever they throw into a status and an error body. Each handler reads
 * its options first, so that a bad request costs no search, then snaps the coordinates to network
 * nodes and shapes the result through a helper built for that one request. Routes and tables also
 * ask the backend for paths or weights between the snapped nodes. The weight setting decides
 * whether distance or duration is the stored weight; the other is derived from it.
 */
#include "osrm_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "geo/sphere.h"

namespace serve {
namespace {

using nlohmann::json;

// A weight as the shortest decimal that reads back as the same float: the
// number `viapath route` prints.
double weightValue(double w) { return std::strtod(tool::formatFloat(w).c_str(), nullptr); }

// Rounds to one decimal, halves away from zero: 12.34 becomes 12.3 and 0.25 becomes 0.3. Used for
// derived figures; stored weights keep their full float precision through weightValue.
double tenths(double v) { return std::round(v * 10) / 10; }

// One route or leg: nodes, their cumulative weights and the links between them.
struct Stretch {
    std::vector<std::int32_t> nodes;
    // One per node, so links is one shorter than nodes. The last entry is the total, which leg()
    // reads with back(), so a stretch given to it must have at least one node.
    std::vector<double> weights;
    std::vector<std::int32_t> links;
};

}  // namespace

// Defined between the two unnamed namespaces because the header declares it for other files.
// Building the text through the JSON library escapes quotes and control characters in the message.
std::string errorBody(const std::string& code, const std::string& message) {
    return json{{"code", code}, {"message", message}}.dump();
}

namespace {

// Holds references to the backend, the view and the settings, so an instance must not outlive the
// service that made it; the handlers keep it on the stack.
class Answers {
public:
    Answers(RoutingBackend& backend, const NetworkView& view, const ServiceSettings& s)
        : backend_(backend), view_(view), s_(s) {}

    // The result is parallel to points, which lets callers use a coordinate's index on it. The
    // first failing point refuses the whole request, and its index counts from 0: a bad second
    // coordinate is reported as coordinate 1.
    std::vector<Snap> snapAll(const std::vector<Point>& points) {
        std::vector<Snap> snaps(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!backend_.nearest(points[i].first, points[i].second, snaps[i]) ||
                (s_.maxSnap > 0 && snaps[i].distance > s_.maxSnap))
                refuse("NoSegment",
                       "Could not find a matching segment for coordinate " + std::to_string(i));
        }
        return snaps;
    }

    // The location is the node's position, not the requested point; distance tells how far apart
    // they are.
    json waypoint(const Snap& s) const {
        return {{"hint", ""},
                {"distance", s.distance},
                {"name", ""},
                {"location", {s.x, s.y}},
                {"node", s.node}};
    }

    std::vector<Point> points(const std::vector<std::int32_t>& nodes,
                              const std::vector<std::int32_t>& links) const {
        std::vector<Point> out = view_.line(nodes, links);
        // A route that stays on its node is drawn as a line of two equal points.
        if (out.size() == 1) out.push_back(out[0]);
        return out;
    }

    // The distance of the steps `first` to `last` (exclusive) of a stretch
    // with weight `w`: the weight itself, or for time weights measured along
    // the stretch's line.
    double distanceOf(const Stretch& s, std::size_t first, std::size_t last, double w) const {
        // The range is not needed here: w is already the length of those steps.
        if (s_.weight == Weight::Distance) return weightValue(w);
        // Steps first to last touch one node more than links, hence the extra 1. For first 1 and
        // last 3 this copies nodes 1, 2, 3 and links 1, 2.
        const std::vector<std::int32_t> nodes(s.nodes.begin() + first, s.nodes.begin() + last + 1);
        const std::vector<std::int32_t> links(s.links.begin() + first, s.links.begin() + last);
        const std::vector<Point> line = view_.line(nodes, links);
        double metres = 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Point &p = line[i - 1], &q = line[i];
            metres += view_.lonLat()
                          ? viapath::greatCircleMetres(p.first, p.second, q.first, q.second)
                          : std::hypot(q.first - p.first, q.second - p.second);
        }
        return tenths(metres);
    }
    // With distance weights, w is in metres and is divided by the constant speed: 1000 at the
    // default 50 km/h gives 72.0 seconds.
    double durationOf(double w) const {
        return s_.weight == Weight::Time ? weightValue(w) : tenths(weightValue(w) / s_.speed);
    }
    const char* weightName() const { return s_.weight == Weight::Time ? "duration" : "distance"; }

    // Reads only the nodes and links of the stretch, which is why routeObject can pass one without
    // weights.
    json geometry(const Stretch& s, const RouteOptions& o) const {
        std::vector<Point> line = points(s.nodes, s.links);
        if (o.overview == Overview::Simplified && line.size() > 2) {
            // The tolerance scales with the route: extent is the largest offset from the first
            // point along either axis, so a line reaching 4000 units away is simplified with a
            // tolerance of 2.
            double extent = 0;
            for (const Point& p : line)
                extent = std::max({extent, std::fabs(p.first - line[0].first),
                                   std::fabs(p.second - line[0].second)});
            line = simplified(line, extent / 2000);
        }
        if (o.geometries == Geometries::GeoJson) return lineString(line);
        return encodePolyline(line, o.geometries == Geometries::Polyline6 ? 6 : 5);
    }

    json leg(const Stretch& s, const RouteOptions& o) const {
        const double w = s.weights.back();
        json leg{{"steps", json::array()},
                 {"summary", ""},
                 {"weight", weightValue(w)},
                 {"duration", durationOf(w)},
                 {"distance", distanceOf(s, 0, s.nodes.size() - 1, w)}};
        // Leaving here also spares the per-step work below, which for time weights measures a line
        // for every step.
        if (!o.annotateNodes && !o.annotateDistance && !o.annotateDuration) return leg;
        json a = json::object();
        if (o.annotateNodes) a["nodes"] = s.nodes;
        json distance = json::array(), duration = json::array();
        for (std::size_t i = 1; i < s.nodes.size(); ++i) {
            // The weights are cumulative, so a step is the difference of neighbours: 0, 12.5, 20
            // gives 12.5 and 7.5. Subtracting as floats keeps the result in the precision that
            // weightValue prints.
            const double step =
                static_cast<float>(s.weights[i]) - static_cast<float>(s.weights[i - 1]);
            distance.push_back(distanceOf(s, i - 1, i, step));
            duration.push_back(durationOf(step));
        }
        if (o.annotateDistance) a["distance"] = std::move(distance);
        if (o.annotateDuration) a["duration"] = std::move(duration);
        leg["annotation"] = std::move(a);
        return leg;
    }

    // One route through every waypoint, its legs in order.
    json routeObject(const std::vector<Stretch>& legs, const RouteOptions& o) const {
        json legJson = json::array();
        Stretch all;
        double weight = 0, duration = 0, distance = 0;
        for (const Stretch& s : legs) {
            legJson.push_back(leg(s, o));
            const json& l = legJson.back();
            // The totals add the figures already rounded for the legs, so leg durations of 10.5
            // and 5.5 give 16.
            weight += l["weight"].get<double>();
            duration += l["duration"].get<double>();
            distance += l["distance"].get<double>();
            // A leg starts on the node where the one before it ended, so that node is skipped from
            // the second leg on: 4, 7, 9 and 9, 2 join as 4, 7, 9, 2. Links have no such overlap
            // and are appended whole, which keeps them one fewer than the nodes.
            all.nodes.insert(all.nodes.end(), s.nodes.begin() + (all.nodes.empty() ? 0 : 1),
                             s.nodes.end());
            all.links.insert(all.links.end(), s.links.begin(), s.links.end());
        }
        json r{{"legs", std::move(legJson)},
               {"weight_name", weightName()},
               {"weight", legs.size() == 1 ? weightValue(legs[0].weights.back()) : weight},
               {"duration", legs.size() == 1 ? durationOf(legs[0].weights.back()) : duration},
               {"distance", distance}};
        if (o.overview != Overview::None) r["geometry"] = geometry(all, o);
        return r;
    }

private:
    RoutingBackend& backend_;
    const NetworkView& view_;
    const ServiceSettings& s_;
};

// Empties the path's vectors instead of copying them. The path's own total is dropped, since the
// last cumulative weight serves for it.
Stretch stretchOf(Path&& p) {
    return Stretch{std::move(p.nodes), std::move(p.weights), std::move(p.links)};
}

}  // namespace

std::string OsrmService::route(const ServiceCall& call) {
    const RouteOptions o = routeOptions(call, settings_.limits);
    Answers a(backend_, view_, settings_);
    const std::vector<Snap> snaps = a.snapAll(call.coordinates);
    json routes = json::array();
    // Alternatives are asked for only between two waypoints; each path found becomes a route with
    // a single leg.
    if (snaps.size() == 2) {
        std::vector<Path> found = backend_.routes(snaps[0].node, snaps[1].node, o.alternatives);
        if (found.empty()) refuse("NoRoute", "Impossible route between points");
        for (Path& p : found) routes.push_back(a.routeObject({stretchOf(std::move(p))}, o));
    } else {
        std::vector<Stretch> legs;
        // Consecutive pairs are searched separately, so three waypoints give two legs of one
        // route. One unreachable pair refuses the whole request.
        for (std::size_t i = 0; i + 1 < snaps.size(); ++i) {
            Path p;
            if (!backend_.route(snaps[i].node, snaps[i + 1].node, p))
                refuse("NoRoute", "Impossible route between points");
            legs.push_back(stretchOf(std::move(p)));
        }
        routes.push_back(a.routeObject(legs, o));
    }
    json waypoints = json::array();
    for (const Snap& s : snaps) waypoints.push_back(a.waypoint(s));
    return json{{"code", "Ok"}, {"routes", std::move(routes)}, {"waypoints", std::move(waypoints)}}
        .dump();
}

std::string OsrmService::table(const ServiceCall& call) {
    const TableOptions o = tableOptions(call, settings_.limits);
    // Without this check the distances rows below would hold seconds.
    if (o.distances && settings_.weight == Weight::Time)
        refuse("InvalidQuery",
               "distance annotations need a network weighted by distance; this one is by time");
    Answers a(backend_, view_, settings_);
    // Every coordinate is snapped, even one that is neither a source nor a destination, so a
    // single bad one fails the table.
    const std::vector<Snap> snaps = a.snapAll(call.coordinates);
    std::vector<std::int32_t> from, to;
    json sources = json::array(), destinations = json::array();
    for (std::size_t i : o.sources) {
        from.push_back(snaps[i].node);
        sources.push_back(a.waypoint(snaps[i]));
    }
    for (std::size_t i : o.destinations) {
        to.push_back(snaps[i].node);
        destinations.push_back(a.waypoint(snaps[i]));
    }
    const std::vector<float> cells = backend_.table(from, to);
    json durations = json::array(), distances = json::array();
    for (std::size_t r = 0; r < from.size(); ++r) {
        json dRow = json::array(), lRow = json::array();
        for (std::size_t c = 0; c < to.size(); ++c) {
            // Rows are sources: with 3 destinations, source 1 and destination 2 are at cell 1 * 3
            // + 2 = 5.
            const float w = cells[r * to.size() + c];
            // JSON has no infinity, so an unreachable pair becomes null in both tables.
            if (std::isinf(w)) {
                dRow.push_back(nullptr);
                lRow.push_back(nullptr);
                continue;
            }
            dRow.push_back(a.durationOf(w));
            lRow.push_back(weightValue(w));
        }
        durations.push_back(std::move(dRow));
        distances.push_back(std::move(lRow));
    }
    json j{
        {"code", "Ok"}, {"sources", std::move(sources)}, {"destinations", std::move(destinations)}};
    // Both tables have been filled; the options decide which of them enter the answer.
    if (o.durations) j["durations"] = std::move(durations);
    if (o.distances) j["distances"] = std::move(distances);
    return j.dump();
}

std::string OsrmService::nearest(const ServiceCall& call) {
    checkNearest(call);
    Answers a(backend_, view_, settings_);
    const std::vector<Snap> snaps = a.snapAll(call.coordinates);
    json w = a.waypoint(snaps[0]);
    w["nodes"] = {snaps[0].node};
    return json{{"code", "Ok"}, {"waypoints", json::array({std::move(w)})}}.dump();
}

Reply OsrmService::answer(const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& params) {
    // Busy and std::bad_alloc derive from std::exception, so their handlers must stay above it, or
    // a temporary shortage would be answered with 500 instead of 503.
    try {
        const ServiceCall call = parseCall(path, params, view_.lonLat());
        if (call.service == "route") return {200, route(call)};
        if (call.service == "table") return {200, table(call)};
        return {200, nearest(call)};
    } catch (const ApiError& e) {
        return {e.status, errorBody(e.code, e.message)};
    } catch (const Busy& e) {
        return {503, errorBody("Busy", e.what())};
    } catch (const std::bad_alloc&) {
        return {503, errorBody("Busy", "out of memory for this request")};
    } catch (const std::exception& e) {
        return {500, errorBody("InternalError", e.what())};
    } catch (const tool::Failure& f) {
        return {500, errorBody("InternalError", f.message)};
    }
}

}  // namespace serve
