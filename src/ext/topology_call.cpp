/*
 * Loads a topology file into the engine, copies the reader's counts into the host's report and
 * turns the load result into a status with a text. The report is filled before the status is made,
 * for failed loads too, so a host can see how far a broken file got. The size the host puts in the
 * report is checked before the load and decides how many bytes are written.
 */
#include "ext/topology_call.h"

#include <cstddef>
#include <cstring>

#include "engine/engine.h"
#include "ext/guarded_call.h"
#include "files/topology_format.h"
#include "files/topology_reader.h"

namespace viapath::ext {
namespace {

// The layout hosts compile against: fixed offsets on every platform.
static_assert(sizeof(viapath_topology_report) == VIAPATH_TOPOLOGY_REPORT_MIN_SIZE);
// Together with the total size, these stop the build when a field moves and shifts the ones after
// it.
static_assert(offsetof(viapath_topology_report, records) == 16);
static_assert(offsetof(viapath_topology_report, network_nodes) == 64);

// The host's report: the fields of this version, zeros in any it has beyond them.
void fill(viapath_topology_report* report, const TopologyCounts& c, const Network& network) {
    if (report == nullptr) return;
    // Kept because the copy below overwrites the size field too; r carries the host's own value
    // back.
    const std::uint32_t hostSize = report->size;
    // A negative count means the trailing bytes are not known. They are then reported as 0 with
    // the next field 0, while a real 0 comes with 1.
    const bool sized = c.trailingBytes >= 0;
    // In the order of the fields.
    const viapath_topology_report r{hostSize,
                                    c.headerComplete ? 1 : 0,
                                    c.headerNodes,
                                    c.headerLinks,
                                    c.records,
                                    c.linksStored,
                                    c.badDirection,
                                    c.missingRecords,
                                    sized ? static_cast<std::uint64_t>(c.trailingBytes) : 0,
                                    sized ? 1 : 0,
                                    static_cast<std::int32_t>(c.partialBytes),
                                    static_cast<std::int64_t>(network.nodes().size())};
    // Fits, because readTopology has refused any size below the minimum, which is asserted above
    // to equal sizeof r.
    std::memcpy(report, &r, sizeof r);
    if (hostSize > sizeof r) std::memset(reinterpret_cast<char*>(report) + sizeof r, 0, hostSize - sizeof r);
}

int statusOf(TopologyLoad result, const TopologyCounts& c, const char* path) {
    switch (result) {
        case TopologyLoad::kLoaded:
            return VIAPATH_OK;
        // One result covers both failures; the opened flag picks the verb.
        case TopologyLoad::kCannotOpen:
            return fail(VIAPATH_E_IO, "cannot %s %s: %s", c.opened ? "read" : "open", path,
                        c.systemError ? std::strerror(c.systemError) : "unknown reason");
        case TopologyLoad::kTruncated:
            // Inside the header only bytes can be counted. Past it, a file promising 10 links that
            // ends in the eighth record reads "7 of 10 complete".
            if (!c.headerComplete)
                return fail(VIAPATH_E_FORMAT, "%s is cut short in its header: %lld of %u bytes", path,
                            static_cast<long long>(c.partialBytes), unsigned{kTopologyHeaderBytes});
            return fail(VIAPATH_E_FORMAT,
                        "%s is cut short in its records: %lld of %d complete, %lld bytes of the next", path,
                        static_cast<long long>(c.records), c.headerLinks,
                        static_cast<long long>(c.partialBytes));
        case TopologyLoad::kOutOfMemory:
            break;
    }
    return fail(VIAPATH_E_MEMORY, "out of memory loading %s", path);
}

}  // namespace

int readTopology(Engine& engine, const char* path, viapath_topology_report* report) noexcept {
    return guardedCall([&] {
        if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
        // A null report is allowed. A size that is too small is refused before the load, so the
        // network stays as it was.
        if (report != nullptr && report->size < VIAPATH_TOPOLOGY_REPORT_MIN_SIZE)
            return fail(VIAPATH_E_ARGUMENT, "report size %u is below %d: set it to sizeof the report",
                        static_cast<unsigned>(report->size), VIAPATH_TOPOLOGY_REPORT_MIN_SIZE);
        TopologyCounts counts;
        // The extended interface's names are UTF-8 (any name Windows keeps).
        const TopologyLoad result = engine.loadTopology(path, &counts, NameEncoding::kUtf8);
        fill(report, counts, engine.network());
        return statusOf(result, counts, path);
    });
}

}  // namespace viapath::ext
