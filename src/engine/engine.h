// The whole state of one network of the library: the network, the results of
// the last searches, the via list and the position registry, with the
// operations behind the exported functions. Each network handle holds one;
// the nine functions use the default handle's, tests make as many fresh ones
// as they like.
//
// No member lets an exception escape: failures are the reserved results.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "files/topology_reader.h"
#include "network/network.h"
#include "network/position_registry.h"
#include "paths/search.h"
#include "paths/via_list.h"

namespace viapath {

// A counter that other threads may read while its owner changes the network
// (which the thread rules forbid, so the answer is only ever "changed");
// moved with its Engine.
class ChangeCount {
public:
    ChangeCount() = default;
    ChangeCount(ChangeCount&& other) noexcept : value_(other.value()) {}
    ChangeCount& operator=(ChangeCount&& other) noexcept {
        value_.store(other.value(), std::memory_order_release);
        return *this;
    }
    std::uint64_t value() const noexcept { return value_.load(std::memory_order_acquire); }
    void advance() noexcept { value_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint64_t> value_{0};
};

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

    // ReadTopoFile (with its notice), and the reader without the notice.
    bool readTopoFile(const char* path) noexcept;
    TopologyLoad loadTopology(const char* path, TopologyCounts* counts,
                              NameEncoding encoding = NameEncoding::kSystem) noexcept;
    // Stores `links` as a file's records are stored (the caller has refused
    // bad directions); false when out of memory, with nothing stored. The
    // array serves as scratch.
    bool addLinks(std::vector<LinkInput>& links) noexcept;

    // Counts the changes of the network: every insertion and every load that
    // stored links moves it on, so that what was derived from the network
    // (a hierarchy) can tell it no longer matches.
    std::uint64_t generation() const noexcept { return generation_.value(); }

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
    void changed() noexcept { generation_.advance(); }

    Network network_;
    SearchResults forward_;
    SearchResults reverse_;
    ViaList via_;
    std::size_t viaRoom_ = 0;  // nodes the via list has room for
    PositionRegistry positions_;
    ShortestPathSearch search_;
    ChangeCount generation_;
};

}  // namespace viapath
