/*
 * Runs Boost's Dijkstra on the benchmark's networks in two settings. An adapter turns ready-made
 * arc arrays into a CSR graph once, then reuses that graph and its result arrays for each run. A
 * separate function starts from link records and does the whole job in one call: edge list, graph,
 * one search, count. Both use the same search helper.
 */
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>

#include <limits>

#include "peers.h"

namespace bench {

namespace {

struct Weight {
    float w;
};
using CsrGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Weight,
                                                    boost::no_property, std::uint32_t, std::uint32_t>;

// BGL's default mark for an unreached vertex is the largest value of the distance type, not an
// IEEE infinity.
constexpr float kBglInfinity = std::numeric_limits<float>::max();

// dist and pred must already hold one element per vertex, because BGL writes through the raw
// pointers and cannot grow them.
void search(const CsrGraph& g, std::uint32_t source, std::vector<float>& dist,
            std::vector<std::uint32_t>& pred) {
    boost::dijkstra_shortest_paths_no_color_map(
        g, source,
        boost::predecessor_map(pred.data()).distance_map(dist.data()).weight_map(boost::get(&Weight::w, g)));
}

class Bgl final : public OneToAll {
public:
    explicit Bgl(const ArcArrays& a) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        std::vector<Weight> weights;
        edges.reserve(a.arcCount());
        weights.reserve(a.arcCount());
        for (std::uint32_t v = 0; v < a.nodeCount; ++v)
            for (std::uint32_t e = a.firstOut[v]; e < a.firstOut[v + 1]; ++e) {
                edges.emplace_back(v, a.head[e]);
                weights.push_back(Weight{a.length[e]});
            }
        // edges_are_sorted needs the edges in order of source, which the ascending v gives;
        // weights[i] belongs to edges[i].
        graph_ = CsrGraph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(),
                          a.nodeCount);
        dist_.resize(a.nodeCount);
        pred_.resize(a.nodeCount);
    }
    void run(std::uint32_t source) override { search(graph_, source, dist_, pred_); }
    float distance(std::uint32_t v) const override {
        return dist_[v] == kBglInfinity ? kUnreached : dist_[v];
    }

private:
    CsrGraph graph_;
    std::vector<float> dist_;
    std::vector<std::uint32_t> pred_;
};

}  // namespace

std::unique_ptr<OneToAll> makeBgl(const ArcArrays& g) { return std::make_unique<Bgl>(g); }

std::size_t bglLoadAndSearch(const RoadNetwork& net, std::int32_t sourceId) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<Weight> weights;
    edges.reserve(net.links.size() * 2);
    weights.reserve(net.links.size() * 2);
    for (const LinkCall& l : net.links) {
        const auto a = static_cast<std::uint32_t>(l.nodeA - 1);
        const auto b = static_cast<std::uint32_t>(l.nodeB - 1);
        const Weight w{static_cast<float>(l.length)};
        // Direction 0 passes both tests and yields two edges, hence the reserve of twice the link
        // count.
        if (l.direction == 1 || l.direction == 0) {
            edges.emplace_back(a, b);
            weights.push_back(w);
        }
        if (l.direction == -1 || l.direction == 0) {
            edges.emplace_back(b, a);
            weights.push_back(w);
        }
    }
    const auto n = static_cast<std::uint32_t>(net.nodeCount);
    // The edges are in link order here, so BGL groups them by source itself, reading the range
    // more than once.
    CsrGraph g(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), weights.begin(), n);
    std::vector<float> dist(n);
    std::vector<std::uint32_t> pred(n);
    search(g, static_cast<std::uint32_t>(sourceId - 1), dist, pred);
    std::size_t reached = 0;
    // The source counts as reached, at distance 0.
    for (float d : dist) reached += d != kBglInfinity;
    return reached;
}

}  // namespace bench
