// viapath info FILE.topo
#include <cstdio>
#include <string>

#include "commands/commands.h"
#include "inputs/stdin_copy.h"
#include "inputs/topology.h"
#include "osm/osm_convert.h"
#include "osm/osm_profile.h"

namespace tool {
namespace {

// With trailingOpenEnded set the count is only a lower bound, so 4096 reads as "more than 4096
// bytes".
std::string trailingText(const TopologyReport& r) {
    return (r.trailingOpenEnded ? "more than " : "") + std::to_string(r.trailingBytes) + " bytes";
}

// Gathers every kind of damage found, not just the first, and returns an empty string when there
// is none. The JSON field, the status line and the final error all use this text, so they agree.
std::string damageText(const TopologyReport& r) {
    std::string s;
    // Puts the separator in front of every part but the first, so two findings read "a; b" with
    // nothing trailing.
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : "; ") + part; };
    if (!r.headerComplete) add("shorter than the 8-byte header");
    // The header's link count is judged only when the header is complete; a file of 5 bytes gets
    // the line above and not this one.
    if (r.headerComplete && r.headerLinks < 0) add("negative link count in the header");
    if (r.missingRecords > 0)
        add(std::to_string(r.missingRecords) + " of " + std::to_string(r.headerLinks) +
            " records missing (file cut short)");
    if (r.badDirection > 0) add(std::to_string(r.badDirection) + " records with a bad direction");
    if (r.trailingBytes > 0)
        add(trailingText(r) + " after the header's " + std::to_string(r.headerLinks) +
            " records (the header's link count does not match the file; loading ignores them)");
    return s;
}

}  // namespace

// Prints the full report first and judges the file afterwards, so a damaged file is still
// described in detail before the command fails.
int runInfo(Args& args) {
    const bool json = args.flag("--json");
    // The profile and the weight matter only to the OpenStreetMap branch; for a topology file they
    // change nothing.
    const std::string profile = args.option("--profile", "car");
    const std::string weight = args.option("--weight", "length");
    const std::string path = args.positionals(1, 1)[0];
    // This branch either returns or fails in both builds, so everything below deals with topology
    // files only.
    if (isOsmPath(path)) {
#if defined(VIAPATH_TOOL_HAVE_OSM)
        return infoOsm({path, "", profile, weight, json});
#else
        fail(kUsage, "this build of viapath reads no OpenStreetMap files (built without "
                     "libosmium)");
#endif
    }
    // The inspection reads input.path(), while the report and the errors keep showing the path as
    // the user gave it.
    const StdinCopy input(path);
    const TopologyReport r = inspectTopologyFile(input.path());
    // A 64-bit integer is long on some platforms and long long on others, and %lld needs exactly
    // long long.
    const auto ll = [](std::int64_t v) { return static_cast<long long>(v); };
    // The JSON form writes the same fields whatever their values, with zeros and an empty damage
    // text for a sound file. The text form drops lines that have nothing to tell.
    if (json) {
        Json j;
        j.beginObject()
            .field("command", "info")
            .field("file", path)
            .field("bytes", static_cast<std::int64_t>(r.fileBytes))
            .fieldBool("header_complete", r.headerComplete)
            .field("header_nodes", r.headerNodes)
            .field("header_links", r.headerLinks)
            .field("records", r.records)
            .field("missing_records", r.missingRecords)
            .field("truncated_tail_bytes", r.partialRecordBytes)
            .field("trailing_bytes", static_cast<std::int64_t>(r.trailingBytes))
            .fieldBool("trailing_open_ended", r.trailingOpenEnded)
            .field("nodes", r.nodes)
            .fieldBool("node_zero", r.hasNodeZero)
            .field("one_way", r.oneWay)
            .field("one_way_reversed", r.oneWayReversed)
            .field("two_way", r.twoWay)
            .field("bad_direction", r.badDirection)
            .field("self_loops", r.selfLoops)
            .field("duplicate_links", r.duplicateLinks)
            .field("reused_link_ids", r.reusedLinkIds)
            .field("unusable_lengths", r.unusableLengths)
            .field("components", r.components)
            .field("largest_component", r.largestComponent)
            .fieldBool("damaged", r.damaged())
            .field("damage", damageText(r))
            .endObject();
        std::printf("%s\n", j.text().c_str());
    } else {
        std::printf("file:              %s (%s%llu bytes)\n", path.c_str(),
                    r.trailingOpenEnded ? "more than " : "",
                    static_cast<unsigned long long>(r.fileBytes));
        // Without a complete header there are no counts to show, and the comparison with the
        // header's node count further down is skipped as well.
        if (r.headerComplete)
            std::printf("header:            %d nodes, %d links\n", r.headerNodes, r.headerLinks);
        else
            std::printf("header:            incomplete\n");
        std::printf("records:           %lld complete", ll(r.records));
        if (r.missingRecords > 0) std::printf(", %lld missing", ll(r.missingRecords));
        std::printf("\n");
        // The string built here is a temporary that lives until the end of the whole printf call,
        // so its c_str() stays valid while it is printed. The status line below relies on the same
        // rule.
        std::printf(
            "truncated tail:    %s\n",
            r.partialRecordBytes > 0
                ? (std::to_string(r.partialRecordBytes) + " bytes of a cut-short record").c_str()
                : "none");
        if (r.trailingBytes > 0)
            std::printf("trailing bytes:    %s after the last record (ignored when loading)\n",
                        trailingText(r).c_str());
        std::printf("nodes:             %lld%s\n", ll(r.nodes),
                    r.hasNodeZero ? " (node 0 among them: pi and pv cannot report on it)" : "");
        // A differing node count is only a remark here; it is not among the findings of
        // damageText.
        if (r.headerComplete && r.nodes != r.headerNodes)
            std::printf(
                "                   (the header says %d; loading does not use that number)\n",
                r.headerNodes);
        std::printf(
            "links by direction: %lld one-way a to b (1), %lld one-way b to a (-1), %lld two-way "
            "(0), "
            "%lld bad\n",
            ll(r.oneWay), ll(r.oneWayReversed), ll(r.twoWay), ll(r.badDirection));
        std::printf("self-loops:        %lld\n", ll(r.selfLoops));
        std::printf("duplicate links:   %lld (same nodes and travel as an earlier record)\n",
                    ll(r.duplicateLinks));
        std::printf("reused link ids:   %lld\n", ll(r.reusedLinkIds));
        if (r.unusableLengths > 0)
            std::printf(
                "unusable lengths:  %lld (negative, NaN or infinite: no search uses them)\n",
                ll(r.unusableLengths));
        std::printf("components:        %lld strongly connected", ll(r.components));
        // With no components there is no largest one to name, so the line ends after the count.
        if (r.components > 0)
            std::printf(", the largest has %lld nodes (smallest id %d)", ll(r.largestComponent),
                        r.largestComponentNode);
        std::printf("\n");
        std::printf("status:            %s\n",
                    r.damaged() ? ("damaged: " + damageText(r)).c_str() : "ok");
    }
    // Comes before the damage check because fail does not return: for a file that is not a
    // topology at all, the hint says more than a list of damage would.
    const std::string hint = notTopologyHint(path, r);
    if (!hint.empty()) fail(kFailed, hint);
    if (r.damaged())
        fail(kFailed, path + " is damaged (" + damageText(r) + "); convert or write it again");
    return kOk;
}

}  // namespace tool
