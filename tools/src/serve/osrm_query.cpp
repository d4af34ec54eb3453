/*
 * Turns a request's path and parameters into checked values, or refuses them with a code and a
 * message. parseCall comes first: it splits the path, reads the coordinates and admits only option
 * names the service knows, leaving their values as text. routeOptions, tableOptions or
 * checkNearest then reads those values for its own service and applies the limits it is given.
 * Checks end in refuse, which must not return, since the code after a refusal takes the value as
 * valid.
 */
#include "osrm_query.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace serve {
namespace {

// Keeps empty parts, so "1;;2" gives three and an empty text gives one. Callers rely on this to
// refuse a stray or trailing separator instead of overlooking it.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        // On the last part end is npos, and substr cuts the huge count down to what is left.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// strtod skips leading blanks and stops quietly at the first character it cannot use, so both ends
// are checked here. It also reads "nan", "inf" and overflowing numbers such as 1e999, which
// isfinite turns away.
bool wholeDouble(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Nine digits at most, so stoll cannot overflow. Signs and blanks fail the digit test, while
// leading zeros pass: "007" is 7. out may already be set when the result is false because the
// number exceeds max.
bool wholeCount(const std::string& text, long long max, long long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::stoll(text);
    return out <= max;
}

// points.size() is the index of the coordinate being read, counted from 0, so in "8.5,47.4;9" the
// message names coordinate 1. Only an excerpt of the text goes into it, which keeps the answer
// short for long input.
std::vector<Point> parseCoordinates(const std::string& text, bool lonLat) {
    if (text.rfind("polyline(", 0) == 0)
        refuse("InvalidQuery", "coordinates as a polyline are not supported; give x,y;x,y");
    std::vector<Point> points;
    for (const std::string& pair : split(text, ';')) {
        const std::vector<std::string> xy = split(pair, ',');
        Point p;
        if (xy.size() != 2 || !wholeDouble(xy[0], p.first) || !wholeDouble(xy[1], p.second))
            refuse("InvalidQuery", "coordinate " + std::to_string(points.size()) + " '" +
                                       pair.substr(0, 60) + "' is not two numbers x,y");
        // Other networks may use plane coordinates, where any finite number can be a position.
        if (lonLat && (std::fabs(p.first) > 180 || std::fabs(p.second) > 90))
            refuse("InvalidQuery", "coordinate " + std::to_string(points.size()) +
                                       " is not a longitude within [-180, 180] and a latitude "
                                       "within [-90, 90]");
        points.push_back(p);
    }
    return points;
}

// The known options of each service; anything else is refused.
const std::set<std::string>& knownOptions(const std::string& service) {
    static const std::set<std::string> route{"alternatives",  "geometries",  "overview",
                                             "steps",         "annotations", "continue_straight",
                                             "generate_hints"};
    static const std::set<std::string> table{"sources", "destinations", "annotations",
                                             "generate_hints"};
    static const std::set<std::string> nearest{"number", "generate_hints"};
    // Any name but route and table gets the options of nearest, so the service has to be checked
    // before this is called.
    return service == "route" ? route : service == "table" ? table : nearest;
}

// The fallback is written as a request would write it, so a default runs through the same parsing
// as a given value.
std::string option(const ServiceCall& call, const char* name, const char* fallback) {
    const auto it = call.options.find(name);
    return it == call.options.end() ? fallback : it->second;
}

[[noreturn]] void badValue(const char* name, const std::string& value, const char* allowed) {
    refuse("InvalidQuery",
           std::string(name) + " is " + allowed + ", not '" + value.substr(0, 60) + "'");
}

// A word an option may hold, and what it stands for.
template <typename T>
struct Word {
    const char* text;
    T value;
};

// What the word option `name` holds stands for (`fallback` when it is not
// given); any other word is refused with the allowed ones in their order.
template <typename T, std::size_t N>
T wordOption(const ServiceCall& call, const char* name, const char* fallback,
             const Word<T> (&words)[N]) {
    // The comparison is exact, so "True" is refused.
    const std::string v = option(call, name, fallback);
    for (const Word<T>& w : words)
        if (v == w.text) return w.value;
    std::string allowed;
    // Joins the words for the message: two give "true or false", three give "polyline, polyline6
    // or geojson".
    for (std::size_t i = 0; i < N; ++i)
        allowed += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + words[i].text;
    badValue(name, v, allowed.c_str());
}

bool flagOption(const ServiceCall& call, const char* name) {
    return wordOption<bool>(call, name, "false", {{"true", true}, {"false", false}});
}

// Positions in call.coordinates, in the order given and with repeats kept: "2;0;2" gives 2, 0, 2.
// With three coordinates the highest index accepted is 2. An empty value is refused, because split
// still returns one empty part.
std::vector<std::size_t> indices(const ServiceCall& call, const char* name) {
    const std::string v = option(call, name, "all");
    std::vector<std::size_t> out;
    if (v == "all") {
        for (std::size_t i = 0; i < call.coordinates.size(); ++i) out.push_back(i);
        return out;
    }
    for (const std::string& part : split(v, ';')) {
        long long i = 0;
        if (!wholeCount(part, static_cast<long long>(call.coordinates.size()) - 1, i))
            refuse("InvalidQuery", std::string(name) + " holds '" + part.substr(0, 20) +
                                       "', which is not the index of one of the " +
                                       std::to_string(call.coordinates.size()) + " coordinates");
        out.push_back(static_cast<std::size_t>(i));
    }
    return out;
}

}  // namespace

// The checks run from the outside in: the path's form, the service, the version, the coordinates,
// then the option names. The first failure decides the code of the refusal. Values of options are
// not looked at here.
ServiceCall parseCall(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& params, bool lonLat) {
    // "", service, version, profile, coordinates
    const std::vector<std::string> parts = split(path, '/');
    // "/route/v1/driving/8,47;9,48" splits into five parts, the first one empty because of the
    // leading slash. A trailing slash makes six and is refused.
    if (parts.size() != 5 || !parts[0].empty() || parts[3].empty() || parts[4].empty())
        refuse("InvalidUrl", "the URL is not /{service}/v1/{profile}/{coordinates}");
    ServiceCall call;
    call.service = parts[1];
    if (call.service != "route" && call.service != "table" && call.service != "nearest")
        refuse("InvalidService",
               "the service is route, table or nearest, not '" + call.service.substr(0, 40) + "'");
    if (parts[2] != "v1")
        refuse("InvalidVersion", "the version is v1, not '" + parts[2].substr(0, 40) + "'");
    call.profile = parts[3];
    std::string coords = parts[4];
    // Must go before the coordinates are read, or the last number would end in ".json". The size
    // test keeps size() - 5 from wrapping around on a short text.
    if (coords.size() > 5 && coords.compare(coords.size() - 5, 5, ".json") == 0)
        coords.resize(coords.size() - 5);
    call.coordinates = parseCoordinates(coords, lonLat);
    const std::set<std::string>& known = knownOptions(call.service);
    for (const auto& [name, value] : params) {
        if (!known.count(name))
            refuse("InvalidQuery",
                   "the " + call.service + " service has no option '" + name.substr(0, 40) + "'");
        // emplace does not overwrite, so its false result reveals a repeated name.
        if (!call.options.emplace(name, value).second)
            refuse("InvalidQuery", "the option " + name + " is given twice");
    }
    return call;
}

// The number of coordinates is checked before the options, so a request at fault in both is
// refused for its coordinates.
RouteOptions routeOptions(const ServiceCall& call, const Limits& limits) {
    if (call.coordinates.size() < 2)
        refuse("InvalidQuery", "a route needs at least two coordinates");
    if (call.coordinates.size() > limits.routeCoordinates)
        refuse("TooBig",
               "a route takes at most " + std::to_string(limits.routeCoordinates) + " coordinates");
    RouteOptions o;
    const std::string alt = option(call, "alternatives", "false");
    long long n = 0;
    if (alt == "true")
        o.alternatives = 1;
    else if (alt == "false")
        o.alternatives = 0;
    else if (wholeCount(alt, 1000, n))
        o.alternatives = static_cast<int>(n);
    else
        badValue("alternatives", alt, "true, false or a number");
    if (o.alternatives > limits.alternatives)
        refuse("TooBig",
               "at most " + std::to_string(limits.alternatives) + " alternatives may be asked for");
    o.geometries = wordOption<Geometries>(call, "geometries", "polyline",
                                          {{"polyline", Geometries::Polyline},
                                           {"polyline6", Geometries::Polyline6},
                                           {"geojson", Geometries::GeoJson}});
    o.overview = wordOption<Overview>(
        call, "overview", "simplified",
        {{"simplified", Overview::Simplified}, {"full", Overview::Full}, {"false", Overview::None}});
    // steps=false is accepted, since it asks for nothing the server lacks.
    if (flagOption(call, "steps"))
        refuse("InvalidQuery", "steps are not given: the network holds no turn instructions");
    const std::string a = option(call, "annotations", "false");
    if (a == "true") {
        o.annotateNodes = o.annotateDistance = o.annotateDuration = true;
    } else if (a != "false") {
        // The words true and false count only on their own: "true,nodes" is refused. Repeating a
        // kind changes nothing.
        for (const std::string& kind : split(a, ',')) {
            if (kind == "nodes")
                o.annotateNodes = true;
            else if (kind == "distance")
                o.annotateDistance = true;
            else if (kind == "duration")
                o.annotateDuration = true;
            else
                badValue("annotations", a, "true, false or a list of nodes, distance, duration");
        }
    }
    // Accepted and of no effect: the network has no turns.
    wordOption<bool>(call, "continue_straight", "default",
                     {{"default", true}, {"true", true}, {"false", false}});
    // The result is dropped, but the call still refuses a value other than true or false.
    flagOption(call, "generate_hints");
    return o;
}

TableOptions tableOptions(const ServiceCall& call, const Limits& limits) {
    if (call.coordinates.empty()) refuse("InvalidQuery", "a table needs coordinates");
    if (call.coordinates.size() > limits.tableCoordinates)
        refuse("TooBig",
               "a table takes at most " + std::to_string(limits.tableCoordinates) + " coordinates");
    TableOptions o;
    o.sources = indices(call, "sources");
    o.destinations = indices(call, "destinations");
    const std::string a = option(call, "annotations", "duration");
    // Cleared first so that only the kinds named are set, whatever a new TableOptions holds. split
    // returns at least one part and a part either sets a flag or is refused, so at least one of
    // the two is true afterwards.
    o.durations = o.distances = false;
    for (const std::string& kind : split(a, ',')) {
        if (kind == "duration")
            o.durations = true;
        else if (kind == "distance")
            o.distances = true;
        else
            badValue("annotations", a, "duration, distance or duration,distance");
    }
    flagOption(call, "generate_hints");
    return o;
}

// Returns nothing because no option of nearest changes the answer; it only has to pass before the
// coordinate is used.
void checkNearest(const ServiceCall& call) {
    if (call.coordinates.size() != 1)
        refuse("InvalidQuery", "nearest takes exactly one coordinate");
    const std::string n = option(call, "number", "1");
    // Compared as text, so "01" is refused as well.
    if (n != "1") badValue("number", n, "1 (the server snaps to one node)");
    flagOption(call, "generate_hints");
}

}  // namespace serve
