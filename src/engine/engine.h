// The whole state of one library instance: the network, the results of the
// last searches, the via list and the position registry, with the operations
// behind the exported functions. The exports use one process-wide instance;
// tests make as many fresh ones as they like.
//
// No member lets an exception escape: failures are the reserved results.
#pragma once

#include <cstdint>

#include "network/network.h"
#include "network/position_registry.h"
#include "paths/search.h"
#include "paths/via_list.h"

namespace viapath {

class Engine {
public:
    bool insLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                 std::int32_t direction) noexcept;
    bool stp(std::int32_t source) noexcept;
    bool stps(std::int32_t nodeA, std::int32_t nodeB) noexcept;
    std::int32_t pi(std::int32_t nodeId, std::int32_t mode) const noexcept;
    double pv(std::int32_t nodeId, std::int32_t mode) const noexcept;
    std::int32_t linkId(std::int32_t nodeA, std::int32_t nodeB,
                        std::int32_t direction) const noexcept;
    std::int32_t posToId(double x, double y) noexcept;

    Network& network() { return network_; }
    const Network& network() const { return network_; }
    PositionRegistry& positions() { return positions_; }
    // The trees of the last searches: stp and the first search of stps fill
    // the forward one, the second search of stps the reverse one.
    SearchResults& forwardResults() { return forward_; }
    const SearchResults& forwardResults() const { return forward_; }
    const SearchResults& reverseResults() const { return reverse_; }

    // Room for the searches of a network of `nodes` nodes and `arcs` arcs
    // per graph: taken when links are inserted (by insLink, or by a bulk load
    // before it stores anything), so that a search of a node that exists
    // never fails for memory. Throws std::bad_alloc.
    void reserveSearchRoom(std::size_t nodes, std::size_t arcs);

private:
    // One search over `links` into `results`: on its search form, or on its
    // lists when there is no memory to lay the form out.
    void search(LinkStore& links, NodeIndex source, SearchResults& results) noexcept;
    std::int32_t viaQuery(std::int32_t mode) const noexcept;

    Network network_;
    SearchResults forward_;
    SearchResults reverse_;
    ViaList via_;
    std::size_t viaRoom_ = 0;  // nodes the via list has room for
    PositionRegistry positions_;
    ShortestPathSearch search_;
};

}  // namespace viapath
