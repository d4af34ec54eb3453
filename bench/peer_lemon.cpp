/*
 * Runs LEMON's Dijkstra on the shared arc arrays. The constructor does the setup once: it builds
 * the static graph, fills the length map and creates one solver, which each run then reuses for a
 * new source. Distances come from the solver's state, so a run must come before a query.
 */
#include <lemon/dijkstra.h>
#include <lemon/static_graph.h>

#include "peers.h"

namespace bench {

namespace {

using Graph = lemon::StaticDigraph;
using LengthMap = Graph::ArcMap<float>;

class Lemon final : public OneToAll {
public:
    explicit Lemon(const ArcArrays& a) {
        std::vector<std::pair<int, int>> arcs;
        arcs.reserve(a.arcCount());
        for (std::uint32_t v = 0; v < a.nodeCount; ++v)
            for (std::uint32_t e = a.firstOut[v]; e < a.firstOut[v + 1]; ++e)
                arcs.emplace_back(static_cast<int>(v), static_cast<int>(a.head[e]));
        // build() wants the arcs sorted by source, which the ascending v gives.
        graph_.build(static_cast<int>(a.nodeCount), arcs.begin(), arcs.end());
        length_ = std::make_unique<LengthMap>(graph_);
        // StaticDigraph numbers the arcs in the order given.
        for (std::size_t e = 0; e < a.arcCount(); ++e)
            (*length_)[graph_.arc(static_cast<int>(e))] = a.length[e];
        dijkstra_ = std::make_unique<lemon::Dijkstra<Graph, LengthMap>>(graph_, *length_);
    }
    void run(std::uint32_t source) override { dijkstra_->run(graph_.node(static_cast<int>(source))); }
    float distance(std::uint32_t v) const override {
        const Graph::Node node = graph_.node(static_cast<int>(v));
        return dijkstra_->reached(node) ? dijkstra_->dist(node) : kUnreached;
    }

private:
    // The solver refers to the graph and the map, so it is declared last and destroyed first.
    Graph graph_;
    std::unique_ptr<LengthMap> length_;
    std::unique_ptr<lemon::Dijkstra<Graph, LengthMap>> dijkstra_;
};

}  // namespace

std::unique_ptr<OneToAll> makeLemon(const ArcArrays& g) { return std::make_unique<Lemon>(g); }

}  // namespace bench
