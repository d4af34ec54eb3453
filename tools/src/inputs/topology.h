// The topology file as the tool writes and inspects it: an 8-byte header
// (node count, link count) and 24-byte little-endian link records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rules.h"
#include "files/topology_format.h"

namespace tool {

// One record: linkId, nodeA, nodeB, length, direction (1 a->b, -1 b->a, 0 both ways).
using Link = viapath::TopologyRecord;

using viapath::validDirection;
// A length that a search can use, by the library's own rule for the float it
// stores.
bool usableLength(double length);

// Number of distinct node ids among the links with a valid direction (the
// nodes that loading the links creates).
std::int32_t countNodes(const std::vector<Link>& links);

class OutputFile;
// Writes the file and commits `out`: a failure never leaves a half-written
// file at its path. Throws Failure.
// `nodeCount` for the header: countNodes(links) when the caller knows it, -1
// to count them here.
void writeTopologyFile(OutputFile& out, const std::vector<Link>& links,
                       std::int32_t nodeCount = -1);

// What a topology file holds, damaged or not.
struct TopologyReport {
    std::uint64_t fileBytes = 0;
    bool headerComplete = false;
    std::int32_t headerNodes = 0;
    std::int32_t headerLinks = 0;
    std::int64_t records = 0;             // complete records read (at most headerLinks)
    std::int64_t partialRecordBytes = 0;  // bytes of a record cut short
    std::int64_t missingRecords = 0;      // promised records that are not complete in the file
    std::uint64_t trailingBytes = 0;      // bytes after the last promised record
    bool trailingOpenEnded = false;   // a stream that went on past trailingBytes (not read further)
    std::int64_t oneWay = 0;          // direction 1
    std::int64_t oneWayReversed = 0;  // direction -1
    std::int64_t twoWay = 0;          // direction 0
    std::int64_t badDirection = 0;
    std::int64_t selfLoops = 0;
    std::int64_t duplicateLinks = 0;   // same travel (nodes and ways) as an earlier record
    std::int64_t reusedLinkIds = 0;    // link id seen in an earlier record
    std::int64_t unusableLengths = 0;  // negative, NaN or infinite: never used by a search
    std::int64_t nodes = 0;
    bool hasNodeZero = false;
    std::int64_t components = 0;  // strongly connected components
    std::int64_t largestComponent = 0;
    std::int32_t largestComponentNode = 0;  // its smallest node id

    bool damaged() const {
        return !headerComplete || headerLinks < 0 || missingRecords > 0 || partialRecordBytes > 0 ||
               badDirection > 0 || trailingBytes > 0;
    }
};

// For a damaged file whose header is text ("p sp 3 2", "link_id,") or xz or
// gzip data: what it seems to be and how to make a topology file of it; ""
// otherwise. A real header never reads as text: its node count would be at
// least 0x09000000.
std::string notTopologyHint(const std::string& path, const TopologyReport& r);

// How far the examination goes: everything `info` shows, or what loading
// needs (the counts and the nodes; no duplicates, reused ids or components).
enum class Inspection { Full, ForLoading };

// Reads the file once, in blocks: memory follows the records that are both
// promised by the header and present in the file, and bytes past them are
// counted (from the size of a regular file, or up to a bound from a pipe)
// but never kept. `links` receives the complete records in file order;
// `nodeIds` (ForLoading only) the network's node ids, ascending.
// Throws Failure when the file cannot be opened or read, or is a directory
// or a device rather than a file.
TopologyReport inspectTopologyFile(const std::string& path, std::vector<Link>* links = nullptr,
                                   Inspection depth = Inspection::Full,
                                   std::vector<std::int32_t>* nodeIds = nullptr);

}  // namespace tool
