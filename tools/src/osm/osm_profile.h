// Which OpenStreetMap ways a travel mode may use, which way they run and how
// fast: the rules of `convert --profile car|bike|foot` (docs/formats.md).
// Pure functions of a way's tags, so that they can be checked on their own.
#pragma once

#include <functional>
#include <string>

namespace tool {

enum class OsmProfile { Car, Bike, Foot };

// True for the names of OpenStreetMap files (.osm.pbf, .pbf, .osm, .osm.gz, .osm.bz2).
bool isOsmPath(const std::string& path);

// "car", "bike" or "foot"; throws Failure (kUsage) for any other name.
OsmProfile osmProfileNamed(const std::string& name);
const char* osmProfileName(OsmProfile p);

// Why a way is not part of the network, or Kept. The names (osmLeftOutName)
// appear in convert's report.
enum class OsmVerdict {
    Kept,
    NotHighway,      // no highway tag: a building, a river, a boundary ...
    OtherHighway,    // a highway value the profile does not take
    NoAccess,        // access, vehicle, motor_vehicle, bicycle or foot = no / private
    Area,            // area=yes: a square, not a street
    Ferry,           // route=ferry
    Construction,    // highway=construction
    Reversible,      // oneway=reversible: its direction changes during the day
    kCount
};
const char* osmVerdictName(OsmVerdict v);

// A way's tag value, or nullptr when the way does not have the tag.
using OsmTags = std::function<const char*(const char* key)>;

struct OsmWayRule {
    OsmVerdict verdict = OsmVerdict::NotHighway;
    int direction = 0;         // 1 along the way's nodes, -1 against them, 0 both ways
    double speedKmh = 0;       // for --weight time
    bool speedFromTag = false; // maxspeed read (otherwise the highway value's default)
};

OsmWayRule osmWayRule(OsmProfile profile, const OsmTags& tags);

// A maxspeed value in km/h ("50", "30 mph", "none", "walk"); 0 when the value
// is none of these forms (a zone code such as "DE:urban", or a typo).
double osmMaxspeedKmh(const char* value);

}  // namespace tool
