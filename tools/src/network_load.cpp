/*
 * Loads a topology file in two passes: the tool's own inspection first, then the library's reader.
 * Inspection decides whether the file is fit to load and collects the links or node ids a command
 * asked for; damage ends the run, while oddities that can be skipped give warnings. When a later
 * query finds no route, a separate function inspects the file again to word the reason.
 */
#include "network_load.h"

#include <cstdio>

#include "cli.h"
#include "components.h"
#include "native_file.h"
#include "viapath.h"

namespace tool {

LoadedNetwork loadNetwork(const std::string& command, const std::string& path, Keep keep) {
    LoadedNetwork net;
    // At most one of the two lists is filled, as keep asks; a null pointer tells the inspection
    // not to collect that list.
    net.report = inspectTopologyFile(path, keep == Keep::Links ? &net.links : nullptr, Inspection::ForLoading,
                                     keep == Keep::NodeIds ? &net.nodeIds : nullptr);
    const TopologyReport& r = net.report;
    // This comes before ReadTopoFile, so the library is not handed a file already known to be
    // short.
    if (!r.headerComplete || r.headerLinks < 0 || r.missingRecords > 0)
        fail(kFailed, path + " is damaged (cut short or a bad header); run viapath info " + path);
    if (r.badDirection > 0)
        std::fprintf(stderr, "viapath %s: warning: %lld records of %s have a bad direction and are left out\n",
                     command.c_str(), static_cast<long long>(r.badDirection), path.c_str());
    if (r.trailingBytes > 0)
        std::fprintf(stderr, "viapath %s: warning: %s has %s%llu bytes after its last record; they are ignored\n",
                     command.c_str(), path.c_str(), r.trailingOpenEnded ? "more than " : "",
                     static_cast<unsigned long long>(r.trailingBytes));
    if (!ReadTopoFile(libraryPath(path).c_str()))
        fail(kFailed, "the library could not load " + path + "; run viapath info " + path);
    return net;
}

std::string unreachedReason(const std::string& path, std::int32_t from, std::int32_t to) {
    const std::string a = std::to_string(from), b = std::to_string(to);
    std::vector<Link> links;
    inspectTopologyFile(path, &links, Inspection::ForLoading);
    // A direct link rules out different components, so the distance must have been too large.
    if (linked(links, from, to))
        return "node " + b + " is linked to node " + a + " but the shortest distance is 1e38 or more, beyond " +
               "the largest the library represents (its mark for unreached); lengths that large cannot be routed";
    return "node " + b + " cannot be reached from node " + a + "; they lie in different components (see viapath info)";
}

}  // namespace tool
