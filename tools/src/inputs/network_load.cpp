#include "inputs/network_load.h"

#include <cstdio>

#include "app/cli.h"
#include "outputs/native_file.h"
#include "queries/components.h"
#include "viapath.h"
#include "viapath_ext.h"

namespace tool {
namespace {

// Refuses a damaged file with the reason and warns of what loading leaves out.
void checkLoad(const std::string& command, const std::string& path, const TopologyReport& r) {
    const std::string hint = notTopologyHint(path, r);
    if (!hint.empty()) fail(kFailed, hint);
    if (!r.headerComplete || r.headerLinks < 0 || r.missingRecords > 0)
        fail(kFailed, path + " is damaged (cut short or a bad header); run viapath info " + path);
    if (r.badDirection > 0)
        std::fprintf(
            stderr,
            "viapath %s: warning: %lld records of %s have a bad direction and are left out\n",
            command.c_str(), static_cast<long long>(r.badDirection), path.c_str());
    if (r.trailingBytes > 0)
        std::fprintf(
            stderr,
            "viapath %s: warning: %s has %s%llu bytes after its last record; they are ignored\n",
            command.c_str(), path.c_str(), r.trailingOpenEnded ? "more than " : "",
            static_cast<unsigned long long>(r.trailingBytes));
}

[[noreturn]] void libraryFailed(const std::string& path) {
    fail(kFailed, "the library could not load " + path + "; run viapath info " + path);
}

// What the library's reader saw, in the tool's terms.
TopologyReport reportOf(const viapath_topology_report& lib) {
    TopologyReport r;
    r.headerComplete = lib.header_complete != 0;
    r.headerNodes = lib.header_nodes;
    r.headerLinks = lib.header_links;
    r.records = lib.records;
    r.missingRecords = lib.missing_records;
    r.partialRecordBytes = lib.partial_bytes;
    r.badDirection = lib.bad_direction;
    r.trailingBytes = lib.trailing_bytes;
    r.nodes = lib.network_nodes;
    return r;
}

// One read of the file, by the library, which reports what it saw.
TopologyReport loadOnce(const std::string& command, const std::string& path) {
    // Neither a directory nor a device is read; the examination names the
    // reason exactly as `info` does (it throws before reading a byte).
    const FileKind kind = pathStatus(path, true).kind;
    if (kind == FileKind::Directory || kind == FileKind::Device) inspectTopologyFile(path);
    viapath_topology_report lib{};
    lib.size = sizeof lib;
    const int status = viapath_read_topology(path.c_str(), &lib);  // UTF-8, as the tool has it
    if (status == VIAPATH_E_IO) {
        inspectTopologyFile(path);  // the system's reason, in the words of `info`
        fail(kFailed, std::string("cannot read ") + path + ": " + viapath_last_error());
    }
    TopologyReport r = reportOf(lib);
    checkLoad(command, path, r);
    if (status != VIAPATH_OK) libraryFailed(path);
    return r;
}

}  // namespace

LoadedNetwork loadNetwork(const std::string& command, const std::string& path, Keep keep) {
    LoadedNetwork net;
    if (keep == Keep::Nothing) {
        net.report = loadOnce(command, path);
        return net;
    }
    net.report =
        inspectTopologyFile(path, keep == Keep::Links ? &net.links : nullptr,
                            Inspection::ForLoading, keep == Keep::NodeIds ? &net.nodeIds : nullptr);
    checkLoad(command, path, net.report);
    if (!ReadTopoFile(libraryPath(path).c_str())) libraryFailed(path);
    return net;
}

std::string unreachedReason(const std::string& path, std::int32_t from, std::int32_t to) {
    const std::string a = std::to_string(from), b = std::to_string(to);
    std::vector<Link> links;
    inspectTopologyFile(path, &links, Inspection::ForLoading);
    if (linked(links, from, to))
        return "node " + b + " is linked to node " + a +
               " but the shortest distance is 1e38 or more, beyond " +
               "the largest the library represents (its mark for unreached); lengths that large "
               "cannot be routed";
    return "node " + b + " cannot be reached from node " + a +
           "; they lie in different components (see viapath info)";
}

}  // namespace tool
