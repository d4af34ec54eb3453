/*
 * Decides from a way's tags whether a travel mode may use it, in which direction and at what
 * speed. osmWayRule runs the tests in order and stops at the first that rules the way out, so a
 * way gets a single verdict. It draws on a table of highway values for access and car speeds, on
 * the access tags, and on the maxspeed parser. Nothing is kept between calls. The remaining
 * functions translate profile and verdict names and recognise file names.
 */
#include "osm/osm_profile.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/cli.h"

namespace tool {
namespace {

// One row per highway value. A car speed of 0 also serves as the mark that cars may not use it, so
// a row for cars needs a speed above 0.
struct HighwayKind {
    const char* value;
    double carKmh;  // 0: not for cars
    bool bike, foot;
};

// The highway values the profiles take, with the speed a car is assumed to
// make where no maxspeed says otherwise.
const HighwayKind kHighways[] = {
    {"motorway", 120, false, false},     {"motorway_link", 60, false, false},
    {"trunk", 100, false, false},        {"trunk_link", 50, false, false},
    {"primary", 80, true, true},         {"primary_link", 40, true, true},
    {"secondary", 70, true, true},       {"secondary_link", 35, true, true},
    {"tertiary", 60, true, true},        {"tertiary_link", 30, true, true},
    {"unclassified", 50, true, true},    {"residential", 40, true, true},
    {"living_street", 10, true, true},   {"service", 20, true, true},
    {"road", 40, true, true},            {"track", 0, true, true},
    {"cycleway", 0, true, false},        {"path", 0, true, true},
    {"footway", 0, false, true},         {"pedestrian", 0, false, true},
    {"steps", 0, false, true},           {"bridleway", 0, false, true},
};

// The bike and foot speeds hold for every highway value; the other two stand for the maxspeed
// words "walk" and "none".
constexpr double kBikeKmh = 16, kFootKmh = 5, kWalkKmh = 6, kNoLimitKmh = 130;

const HighwayKind* highwayKind(const char* value) {
    for (const HighwayKind& h : kHighways)
        if (std::strcmp(h.value, value) == 0) return &h;
    return nullptr;
}

// A null value, meaning the tag is absent, matches nothing, so callers can pass a tag lookup
// straight in.
bool is(const char* value, std::initializer_list<const char*> any) {
    if (!value) return false;
    for (const char* a : any)
        if (std::strcmp(value, a) == 0) return true;
    return false;
}

// The access tags from the most specific to the most general: the first one
// present decides, so access=no with foot=yes is a footpath.
bool allowed(OsmProfile profile, const OsmTags& tags) {
    static const char* const car[] = {"motor_vehicle", "vehicle", "access"};
    static const char* const bike[] = {"bicycle", "vehicle", "access"};
    static const char* const foot[] = {"foot", "access"};
    const char* const* keys = profile == OsmProfile::Car ? car : profile == OsmProfile::Bike ? bike
                                                                                              : foot;
    // Must agree with the length of the chosen list: foot has two keys, and a third read would run
    // past its end.
    const int n = profile == OsmProfile::Foot ? 2 : 3;
    // Any value other than no or private lets the way in, so access=destination is accepted. For a
    // car, motor_vehicle=yes wins over access=no because it is looked up first.
    for (int i = 0; i < n; ++i)
        if (const char* v = tags(keys[i])) return !is(v, {"no", "private"});
    return true;
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    // The size test must come first: the subtraction is unsigned and would wrap round for a name
    // shorter than the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

bool isOsmPath(const std::string& path) {
    return endsWith(path, ".osm.pbf") || endsWith(path, ".pbf") || endsWith(path, ".osm") ||
           endsWith(path, ".osm.gz") || endsWith(path, ".osm.bz2");
}

OsmProfile osmProfileNamed(const std::string& name) {
    if (name == "car") return OsmProfile::Car;
    if (name == "bike") return OsmProfile::Bike;
    if (name == "foot") return OsmProfile::Foot;
    fail(kUsage, "--profile is car, bike or foot, not " + name);
}

const char* osmProfileName(OsmProfile p) {
    return p == OsmProfile::Car ? "car" : p == OsmProfile::Bike ? "bike" : "foot";
}

const char* osmVerdictName(OsmVerdict v) {
    switch (v) {
        case OsmVerdict::Kept: return "kept";
        case OsmVerdict::NotHighway: return "not_highway";
        case OsmVerdict::OtherHighway: return "other_highway";
        case OsmVerdict::NoAccess: return "no_access";
        case OsmVerdict::Area: return "area";
        case OsmVerdict::Ferry: return "ferry";
        case OsmVerdict::Construction: return "construction";
        case OsmVerdict::Reversible: return "reversible";
        default: return "?";
    }
}

// Reads a number, optional spaces and an optional unit, and returns 0 for anything else. "30 mph"
// gives about 48.3, while "50;30" gives 0 because of what follows the number.
double osmMaxspeedKmh(const char* value) {
    if (!value) return 0;
    if (std::strcmp(value, "none") == 0) return kNoLimitKmh;
    if (std::strcmp(value, "walk") == 0) return kWalkKmh;
    char* end = nullptr;
    const double v = std::strtod(value, &end);
    // Written as !(v > 0) so that a NaN is refused too. The limit of 400 applies to the number as
    // written, before any conversion from mph.
    if (end == value || !(v > 0) || v > 400) return 0;
    while (*end == ' ') ++end;
    if (*end == 0) return v;
    if (std::strcmp(end, "mph") == 0) return v * 1.609344;
    if (std::strcmp(end, "km/h") == 0 || std::strcmp(end, "kmh") == 0) return v;
    return 0;
}

// The order of the tests settles which reason is counted: for a car, a footway with area=yes is
// OtherHighway, not Area.
OsmWayRule osmWayRule(OsmProfile profile, const OsmTags& tags) {
    OsmWayRule r;
    const char* highway = tags("highway");
    // Tested before the missing highway tag, since a ferry route without one would otherwise count
    // as NotHighway.
    if (is(tags("route"), {"ferry"})) return r.verdict = OsmVerdict::Ferry, r;
    if (!highway) return r;
    if (std::strcmp(highway, "construction") == 0) return r.verdict = OsmVerdict::Construction, r;
    const HighwayKind* kind = highwayKind(highway);
    // A highway value missing from the table gives a null kind, which must be tested before its
    // fields are read.
    const bool takes = kind && (profile == OsmProfile::Car    ? kind->carKmh > 0
                                : profile == OsmProfile::Bike ? kind->bike
                                                              : kind->foot);
    if (!takes) return r.verdict = OsmVerdict::OtherHighway, r;
    if (is(tags("area"), {"yes"})) return r.verdict = OsmVerdict::Area, r;
    if (!allowed(profile, tags)) return r.verdict = OsmVerdict::NoAccess, r;

    // Walkers skip this block, so their direction stays 0 even on a one-way street.
    if (profile != OsmProfile::Foot) {
        const char* oneway = tags("oneway");
        // The bicycle tag replaces the general one: oneway=yes with oneway:bicycle=no is two-way
        // for a bike.
        if (profile == OsmProfile::Bike && tags("oneway:bicycle")) oneway = tags("oneway:bicycle");
        if (is(oneway, {"reversible"})) return r.verdict = OsmVerdict::Reversible, r;
        if (is(oneway, {"yes", "true", "1"}))
            r.direction = 1;
        else if (is(oneway, {"-1"}))
            r.direction = -1;
        else if (!is(oneway, {"no", "false", "0"}) &&
                 (is(tags("junction"), {"roundabout", "circular"}) ||
                  (profile == OsmProfile::Car && is(highway, {"motorway", "motorway_link"}))))
            r.direction = 1;
    }
    const double tagged = osmMaxspeedKmh(tags("maxspeed"));
    const double mode = profile == OsmProfile::Car    ? kind->carKmh
                        : profile == OsmProfile::Bike ? kBikeKmh
                                                      : kFootKmh;
    // A car takes the tagged speed whatever it is, whereas for the other modes it can only slow
    // them: a bike goes 10 where maxspeed is 10, but 16 where it is 50.
    r.speedFromTag = tagged > 0 && (profile == OsmProfile::Car || tagged < mode);
    r.speedKmh = r.speedFromTag ? tagged : mode;
    r.verdict = OsmVerdict::Kept;
    return r;
}

}  // namespace tool
