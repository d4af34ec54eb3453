// The routing engine over the library's own network: stp and the
// predecessors for routes (the answers of `viapath route`), stps' via nodes
// for alternatives (those of `viapath via`), viapath_matrix for tables
// (those of `viapath matrix`). A search replaces the network's one last
// search and a route is read from it in several calls, so every request that
// searches holds one lock for all of its calls, waiting at most `wait` for it;
// snapping reads only the coordinates and takes none.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "routing_backend.h"

namespace serve {

class LibraryBackend : public RoutingBackend {
public:
    // nodes: the network's node count (bounds every walk along the trees);
    // path: the topology file, named in messages.
    LibraryBackend(std::int64_t nodes, std::string path, std::chrono::milliseconds wait)
        : nodes_(nodes), path_(std::move(path)), wait_(wait) {}

    const char* name() const override { return "dijkstra"; }
    bool route(std::int32_t from, std::int32_t to, Path& out) override;
    std::vector<Path> routes(std::int32_t from, std::int32_t to, int extra) override;
    std::vector<float> table(const std::vector<std::int32_t>& sources,
                             const std::vector<std::int32_t>& targets) override;
    bool nearest(double x, double y, Snap& out) override;

protected:
    // Up to `extra` alternatives from `from` to `to` (reachable), best first.
    std::vector<Path> alternatives(std::int32_t from, std::int32_t to, int extra);

private:
    std::unique_lock<std::timed_mutex> hold();
    bool searchedRoute(std::int32_t from, std::int32_t to, Path& out);
    bool viaRoute(std::int32_t from, std::int32_t via, std::int32_t to, Path& out);

    const std::int64_t nodes_;
    const std::string path_;
    const std::chrono::milliseconds wait_;
    std::timed_mutex library_;
};

}  // namespace serve
