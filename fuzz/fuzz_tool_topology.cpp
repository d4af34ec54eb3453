// Bytes as a topology file for the tool's inspector (`viapath info`), both in
// full and as loading sees it. Every count must be what the bytes say,
// checked here by a plain count with ordered sets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "app/cli.h"
#include "base/little_endian.h"
#include "inputs/topology.h"
#include "tool_fuzz.h"

// Writes the input to the scratch file, inspects it twice, and recounts the same bytes from
// memory, so the expected figures never pass through the inspector. The header checks come first
// because they bound the record loop: it decodes straight from the input and relies on the link
// count already being proved to fit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = viapath::fuzz::toolScratchPath() + ".topo";
    viapath::fuzz::writeScratch(path, data, size);
    std::vector<tool::Link> links, loadLinks;
    const tool::TopologyReport r = tool::inspectTopologyFile(path, &links);
    const tool::TopologyReport l = tool::inspectTopologyFile(path, &loadLinks, tool::Inspection::ForLoading);

    TOOL_FUZZ_EXPECT(r.fileBytes == size, "file size");
    // Returning here keeps the read of the link count at bytes 4 to 7 inside the input.
    if (size < 8) {
        TOOL_FUZZ_EXPECT(!r.headerComplete && r.records == 0 && r.damaged(), "a short header");
        return 0;
    }
    const std::int32_t claim = viapath::loadLEInt32(data + 4);
    // A negative count promises no records. With 60 bytes and a count of 3, two whole records are
    // present, so records is 2 and missingRecords is 1.
    const std::int64_t promised = claim > 0 ? claim : 0;
    const std::int64_t present = static_cast<std::int64_t>((size - 8) / 24);
    TOOL_FUZZ_EXPECT(r.records == std::min(promised, present) && r.records + r.missingRecords == promised, "records");
    // Trailing bytes are compared only when no record is missing: 60 bytes with a count of 1 leave
    // 28.
    TOOL_FUZZ_EXPECT(r.missingRecords > 0 || r.trailingBytes == size - 8 - 24 * static_cast<std::uint64_t>(r.records),
           "trailing bytes");
    TOOL_FUZZ_EXPECT(links.size() == static_cast<std::size_t>(r.records) && loadLinks.size() == links.size(), "links kept");

    std::int64_t byDirection[3] = {0, 0, 0}, bad = 0, loops = 0, duplicates = 0, reused = 0;
    std::set<std::tuple<int, std::int32_t, std::int32_t>> travel;
    std::set<std::int32_t> ids, nodes;
    for (std::size_t k = 0; k < links.size(); ++k) {
        const tool::Link& x = links[k];
        const tool::Link y = viapath::decodeTopologyRecord(data + 8 + 24 * k);
        TOOL_FUZZ_EXPECT(x.linkId == y.linkId && x.nodeA == y.nodeA && x.nodeB == y.nodeB && x.direction == y.direction,
               "records as in the file");
        // Runs before the direction test, so a record with a bad direction still counts towards
        // reused ids, but not towards nodes, loops or duplicates.
        reused += !ids.insert(x.linkId).second;
        if (!tool::validDirection(x.direction)) {
            ++bad;
            continue;
        }
        // Directions -1, 0 and 1 land in slots 0, 1 and 2.
        ++byDirection[x.direction + 1];
        loops += x.nodeA == x.nodeB;
        nodes.insert(x.nodeA);
        nodes.insert(x.nodeB);
        // Two links are duplicates when they allow the same travel. 5 to 7 with direction 1 and 7
        // to 5 with direction -1 both give (1, 5, 7); a two-way link sorts its ends and gives (0,
        // 5, 7), which stays distinct.
        const auto key = x.direction == 0 ? std::make_tuple(0, std::min(x.nodeA, x.nodeB), std::max(x.nodeA, x.nodeB))
                         : x.direction == 1 ? std::make_tuple(1, x.nodeA, x.nodeB)
                                            : std::make_tuple(1, x.nodeB, x.nodeA);
        duplicates += !travel.insert(key).second;
    }
    TOOL_FUZZ_EXPECT(r.oneWay == byDirection[2] && r.oneWayReversed == byDirection[0] && r.twoWay == byDirection[1] &&
               r.badDirection == bad && r.selfLoops == loops,
           "counts by direction");
    TOOL_FUZZ_EXPECT(r.duplicateLinks == duplicates && r.reusedLinkIds == reused, "duplicates and reused ids");
    TOOL_FUZZ_EXPECT(r.nodes == static_cast<std::int64_t>(nodes.size()) && l.nodes == r.nodes, "nodes");
    TOOL_FUZZ_EXPECT(r.hasNodeZero == (nodes.count(0) != 0) && l.hasNodeZero == r.hasNodeZero, "node zero");
    // Components are only bounded here, not recounted.
    TOOL_FUZZ_EXPECT(r.components <= r.nodes && r.largestComponent <= r.nodes && (r.nodes == 0) == (r.components == 0),
           "components");
    TOOL_FUZZ_EXPECT(l.damaged() == r.damaged() && l.records == r.records, "both depths agree");
    return 0;
}
