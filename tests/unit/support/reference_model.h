// A plain, literal model of the engine, used by the tests as an oracle.
//
// It keeps the network as the library describes it: one `node` record per id
// and graph in an ordered map (records never move, traversal by ascending
// signed id), link lists newest first, a search whose priority queue is a
// distance-sorted doubly linked list threaded through the records between two
// fixed sentinels, the via list as a float-keyed multimap and the coordinate
// registry as an ordered map. Nothing here is clever or fast: each step is
// written so that it can be checked by reading it.
//
// Choices of this library that the model shares with viapath::Engine:
// - a link whose stored length is negative or NaN is never used by a search;
// - a candidate that is not strictly below the target's distance is never
//   taken, so an overflowing sum never becomes a distance;
// - removing the first via entry from an empty list does nothing;
// - pv(0, 1) answers the first via entry's total;
// - coordinates: -0.0 equals 0.0, every NaN is one value ordered after every
//   number, and once id 2147483647 has been handed out a new pair gets -1.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "base/rules.h"

namespace viapath {
namespace reference {

struct LinkRecord;

struct node {
    std::int32_t id = 0;
    float distance = 0.0f;
    LinkRecord* firstLink = nullptr;
    bool settled = false;
    node* predecessor = nullptr;
    node* lower = nullptr;
    node* higher = nullptr;
};

struct LinkRecord {
    std::int32_t linkId = 0;
    std::int32_t from = 0;
    node* to = nullptr;
    float length = 0.0f;
    LinkRecord* next = nullptr;
};

// One graph: its records by id and the storage of its link entries.
struct NodeSet {
    std::map<std::int32_t, node> records;
    std::deque<LinkRecord> links;  // a deque never moves its elements
};

struct point {
    double x;
    double y;
};

// Lexicographic, exact; -0.0 == 0.0; all NaNs equal and after every number.
struct PointOrder {
    bool operator()(const point& p, const point& q) const;
};

using viapath::kUnreachedDistance;

class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool insLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                 std::int32_t direction);
    bool stp(std::int32_t source);
    bool stps(std::int32_t nodeA, std::int32_t nodeB);
    std::int32_t pi(std::int32_t nodeId, std::int32_t mode) const;
    double pv(std::int32_t nodeId, std::int32_t mode) const;
    std::int32_t linkId(std::int32_t nodeA, std::int32_t nodeB, std::int32_t direction) const;
    std::int32_t posToId(double x, double y);
    // linkId(nodeA, b, direction) for every b of `targets` (pairs of an id and
    // its place in `answers`, ascending), in one walk of nodeA's list.
    void linkIdsFrom(std::int32_t nodeA, std::int32_t direction,
                     const std::vector<std::pair<std::int32_t, std::size_t>>& targets,
                     std::vector<std::int64_t>& answers) const;

    const NodeSet& forwardGraph() const { return forward_; }
    const NodeSet& reverseGraph() const { return reverse_; }
    const std::multimap<float, std::int32_t>& viaNodeList() const { return via_; }
    void setLastIdForTesting(std::int32_t id) { lastPositionId_ = id; }

private:
    void addLink(std::int32_t linkId, std::int32_t fromId, std::int32_t toId, float length,
                 NodeSet& graph);
    static const node* find(const NodeSet& graph, std::int32_t id);

    NodeSet forward_;
    NodeSet reverse_;
    NodeSet* active_ = &forward_;
    std::multimap<float, std::int32_t> via_;
    std::map<point, std::int32_t, PointOrder> positions_;
    std::int32_t lastPositionId_ = 0;
    node head_;
    node tail_;
};

}  // namespace reference
}  // namespace viapath
