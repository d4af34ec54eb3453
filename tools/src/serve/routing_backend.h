// What the server asks of a routing engine: shortest routes, alternatives,
// distance tables and snapping. The library's search (one network, calls one
// at a time) is one engine; a hierarchy loaded once can be another.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace serve {

// A route as nodes with the weight from its start at each node.
struct Path {
    std::vector<std::int32_t> nodes;  // start ... end
    std::vector<double> weights;      // cumulative, one per node (0 at the start)
    std::vector<std::int32_t> links;  // one per step: the link travelled, 0 when unknown
    double weight = 0;                // the route's total
};

// A point snapped to a node.
struct Snap {
    std::int32_t node = 0;
    double x = 0, y = 0;  // the node's coordinates
    double distance = 0;  // from the point to the node (metres for longitude/latitude)
};

// The engine could not be had within the time a request may wait for it.
struct Busy : std::runtime_error {
    Busy() : std::runtime_error("the router is busy; try again") {}
};

class RoutingBackend {
public:
    virtual ~RoutingBackend() = default;
    // A word for the log and the answers ("dijkstra", "hierarchy").
    virtual const char* name() const = 0;
    // The shortest route; false when `to` cannot be reached from `from`.
    virtual bool route(std::int32_t from, std::int32_t to, Path& out) = 0;
    // The shortest route first, then up to `extra` alternatives, best first;
    // empty when `to` cannot be reached.
    virtual std::vector<Path> routes(std::int32_t from, std::int32_t to, int extra) = 0;
    // Weights from every source to every target, row-major; +infinity where
    // a target is not reached.
    virtual std::vector<float> table(const std::vector<std::int32_t>& sources,
                                     const std::vector<std::int32_t>& targets) = 0;
    // The node nearest to (x, y) that is in the network; false when none has
    // coordinates.
    virtual bool nearest(double x, double y, Snap& out) = 0;
};

}  // namespace serve
