#include "network_load.h"

#include <cstdio>
#include <unordered_map>

#include "cli.h"
#include "components.h"
#include "native_file.h"
#include "viapath.h"

namespace tool {

LoadedNetwork loadNetwork(const std::string& command, const std::string& path) {
    LoadedNetwork net;
    const bool keepLinks = command != "via" && command != "table";
    net.report = inspectTopologyFile(path, keepLinks ? &net.links : nullptr, Inspection::ForLoading);
    const TopologyReport& r = net.report;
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
    if (linked(links, from, to))
        return "node " + b + " is linked to node " + a + " but the shortest distance is 1e38 or more, beyond " +
               "the largest the library represents (its mark for unreached); lengths that large cannot be routed";
    return "node " + b + " cannot be reached from node " + a + "; they lie in different components (see viapath info)";
}

std::vector<std::int32_t> routeLinkIds(const std::vector<Link>& links,
                                       const std::vector<std::int32_t>& nodes,
                                       const std::vector<float>& distances) {
    auto key = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
    };
    struct Best {
        std::size_t step;
        bool found = false;
        float sum = 0;
        std::int32_t linkId = -1;
    };
    std::unordered_map<std::uint64_t, Best> steps;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) steps[key(nodes[i], nodes[i + 1])].step = i;
    auto consider = [&](std::int32_t from, std::int32_t to, const Link& l) {
        auto it = steps.find(key(from, to));
        if (it == steps.end() || !usableLength(l.length)) return;
        Best& b = it->second;
        const float sum = distances[b.step] + static_cast<float>(l.length);
        // File order is insertion order, so a later record is newer: it wins ties.
        if (!b.found || sum <= b.sum) {
            b.found = true;
            b.sum = sum;
            b.linkId = l.linkId;
        }
    };
    for (const Link& l : links) {
        if (l.direction == 1 || l.direction == 0) consider(l.nodeA, l.nodeB, l);
        if (l.direction == -1 || l.direction == 0) consider(l.nodeB, l.nodeA, l);
    }
    std::vector<std::int32_t> ids(nodes.size() > 0 ? nodes.size() - 1 : 0, -1);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const Best& b = steps[key(nodes[i], nodes[i + 1])];
        ids[i] = b.found ? b.linkId : LinkID(nodes[i], nodes[i + 1], 1);
    }
    return ids;
}

}  // namespace tool
