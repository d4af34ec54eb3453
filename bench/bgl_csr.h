// What the matrix and bounded-search benchmarks share: NY in the library's
// default network, and Boost.Graph's compressed sparse row graph of its arcs
// with float weights as the library stores them, their peer.
#pragma once

#include <boost/graph/compressed_sparse_row_graph.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "road_networks.h"
#include "viapath.h"

namespace bench {

struct CsrWeight {
    float w;
};
using CsrGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                    CsrWeight, boost::no_property, std::uint32_t,
                                                    std::uint32_t>;

inline CsrGraph csrOf(const ArcArrays& a) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<CsrWeight> weights;
    for (std::uint32_t v = 0; v < a.nodeCount; ++v)
        for (std::uint32_t e = a.firstOut[v]; e < a.firstOut[v + 1]; ++e) {
            edges.emplace_back(v, a.head[e]);
            weights.push_back(CsrWeight{a.length[e]});
        }
    return CsrGraph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(),
                    a.nodeCount);
}

// DIR/NY.gr.xz, every link of it given to InsLink; exits when it cannot be read.
inline RoadNetwork nyInLibrary(const std::string& dir) {
    RoadNetwork net = readPaceXz(dir + "/NY.gr.xz", "NY");
    if (net.links.empty()) {
        std::fprintf(stderr, "cannot read %s/NY.gr.xz\n", dir.c_str());
        std::exit(1);
    }
    for (const LinkCall& l : net.links) InsLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
    return net;
}

}  // namespace bench
