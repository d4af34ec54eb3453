/*
 * Builds a forward and a reverse graph from inserted links, searches them for shortest paths and
 * answers queries about the outcome. insLink enters both ends of a link into both graphs, so the
 * two maps hold the same ids, and stps depends on that when it walks them side by side. stp
 * searches whichever graph active_ points to and leaves distances and predecessors in the records;
 * stps runs it once per graph and merges the results into the via list. pi and pv only read what
 * the last search left behind.
 */
#include "unit/support/reference_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace viapath {
namespace reference {

namespace {

// The nearest float, with an infinity of the same sign beyond the float
// range. Every magnitude from 2^128 up is an infinity. Below that, large
// values are scaled down by an exact power of two, rounded to float there,
// and scaled back in float arithmetic, whose overflow gives the infinity
// (a direct conversion of an out-of-range double is not defined).
float nearestFloat(double length) {
    if (std::isnan(length) || std::fabs(length) < 0x1p100) return static_cast<float>(length);
    if (std::fabs(length) >= 0x1p128) return length > 0 ? INFINITY : -INFINITY;
    // Values just under 2^128 can still become an infinity here: 2^128 - 2^102 lies nearer to
    // 2^128 than to the largest float, 2^128 - 2^104, so scaled rounds to 2^64 and the product
    // overflows.
    const float scaled = static_cast<float>(length * 0x1p-64);
    return scaled * 0x1p64f;
}

}  // namespace

bool PointOrder::operator()(const point& p, const point& q) const {
    // a before b for one coordinate; NaN is one value, after every number.
    const auto before = [](double a, double b) {
        // A NaN is not before another NaN either, which keeps the ordering strict, as std::map
        // requires.
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    };
    if (before(p.x, q.x)) return true;
    if (before(q.x, p.x)) return false;
    return before(p.y, q.y);
}

Engine::Engine() {
    head_.higher = &tail_;
    tail_.lower = &head_;
    // The sentinels bound the search in stp. A candidate distance is at least 0, so head_ at -1
    // stops the walk down the list at the latest, and tail_, which never gets a predecessor, ends
    // the main loop.
    head_.distance = -1.0f;
    tail_.distance = kUnreachedDistance;
}

void Engine::addLink(std::int32_t linkId, std::int32_t fromId, std::int32_t toId, float length,
                     NodeSet& graph) {
    // Missing records are created here. std::map keeps references valid across insertions, so from
    // survives the lookup of toId, also when both ids are the same.
    node& from = graph.records[fromId];
    from.id = fromId;
    node& to = graph.records[toId];
    to.id = toId;
    // The entry takes the old list head as its successor and then becomes the head, which gives
    // the newest-first order.
    graph.links.push_back(LinkRecord{linkId, fromId, &to, length, from.firstLink});
    from.firstLink = &graph.links.back();
}

bool Engine::insLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                     std::int32_t direction) {
    // Checked before anything is stored, so a refused call leaves no node behind.
    if (direction != 1 && direction != -1 && direction != 0) return false;
    const float stored = nearestFloat(length);
    if (direction == 1) {
        addLink(linkId, nodeA, nodeB, stored, forward_);
        addLink(linkId, nodeB, nodeA, stored, reverse_);
    } else if (direction == -1) {
        addLink(linkId, nodeB, nodeA, stored, forward_);
        addLink(linkId, nodeA, nodeB, stored, reverse_);
    } else {
        // A two-way link becomes two entries in each graph: link 7 between 1 and 2 is stored as 1
        // -> 2 and 2 -> 1, both with id 7.
        addLink(linkId, nodeA, nodeB, stored, forward_);
        addLink(linkId, nodeB, nodeA, stored, forward_);
        addLink(linkId, nodeA, nodeB, stored, reverse_);
        addLink(linkId, nodeB, nodeA, stored, reverse_);
    }
    return true;
}

const node* Engine::find(const NodeSet& graph, std::int32_t id) {
    const auto it = graph.records.find(id);
    return it == graph.records.end() ? nullptr : &it->second;
}

bool Engine::stp(std::int32_t source) {
    NodeSet& graph = *active_;
    const auto found = graph.records.find(source);
    if (found == graph.records.end()) return false;

    for (auto& entry : graph.records) {
        node& n = entry.second;
        n.distance = kUnreachedDistance;
        n.predecessor = nullptr;
        n.settled = false;
        // The neighbours are crossed on purpose for a record not yet queued. Its lower is tail_,
        // so its first insertion walks down from the far end of the list.
        n.lower = &tail_;
        n.higher = &head_;
    }

    node* s = &found->second;
    s->settled = true;
    // Being its own predecessor lets the main loop start and marks where the path walk in stps
    // ends.
    s->predecessor = s;
    s->distance = 0.0f;
    s->lower = &head_;
    s->higher = &tail_;
    head_.higher = s;
    tail_.lower = s;

    node* cursor = s;
    while (cursor->predecessor != nullptr) {
        for (LinkRecord* link = cursor->firstLink; link != nullptr; link = link->next) {
            if (!(link->length >= 0.0f)) continue;  // negative or NaN: never used
            node* target = link->to;
            if (target->settled) continue;
            const float candidate = cursor->distance + link->length;
            if (!(candidate < target->distance)) continue;
            target->distance = candidate;
            target->predecessor = cursor;

            // A distance only falls, so a queued record can only move down from its present
            // neighbour. The walk stops at the first distance not above the candidate, which puts
            // ties last: with 2, 5 and 9 queued, a record falling from 9 to 5 stays behind the
            // older 5.
            node* stop = target->lower;
            while (candidate < stop->distance) stop = stop->lower;
            if (stop != target->lower) {
                // Unlinks the record, then inserts it just above stop. For a record not yet
                // queued, the unlinking writes only tail_.higher and head_.lower, which the search
                // never follows.
                target->lower->higher = target->higher;
                target->higher->lower = target->lower;
                node* above = stop->higher;
                target->lower = stop;
                target->higher = above;
                above->lower = target;
                stop->higher = target;
            }
        }
        // The next record is the nearest unsettled one. Its distance is final, because no usable
        // link has a negative length.
        cursor = cursor->higher;
        cursor->settled = true;
    }
    return true;
}

bool Engine::stps(std::int32_t nodeA, std::int32_t nodeB) {
    active_ = &forward_;
    // A missing nodeA changes nothing. A missing nodeB is noticed only after the forward search,
    // so the forward results are then new while the reverse ones and the via list are still the
    // old ones.
    if (!stp(nodeA)) return false;
    active_ = &reverse_;
    if (!stp(nodeB)) {
        active_ = &forward_;
        return false;
    }
    active_ = &forward_;

    via_.clear();
    auto f = forward_.records.begin();
    auto r = reverse_.records.begin();
    for (; f != forward_.records.end() && r != reverse_.records.end(); ++f, ++r) {
        const node& fr = f->second;
        const node& rr = r->second;
        if (fr.predecessor == nullptr || rr.predecessor == nullptr) continue;
        // Arriving from and leaving to the same neighbour is a detour out and back: if 5 hangs
        // only off 2, both its predecessors are 2 and it is left out.
        if (fr.predecessor->id == rr.predecessor->id) continue;
        const float total = fr.distance + rr.distance;
        via_.insert({total, fr.id});  // after every entry of an equal total
    }

    // Drops one entry per link of the path found. With only 1 -> 2 (3) and 2 -> 3 (4), all three
    // nodes are listed at total 7; two are dropped, and node 3, the last of the ties, remains.
    const node* at = &forward_.records.at(nodeB);
    while (at->predecessor != nullptr && at->predecessor != at) {
        if (!via_.empty()) via_.erase(via_.begin());
        at = at->predecessor;
    }
    return true;
}

// -2 stands for an unknown node or mode, -1 for a valid question without an answer, such as an
// unreached node. Id 0 addresses the via list, so a node with id 0 cannot be queried.
std::int32_t Engine::pi(std::int32_t nodeId, std::int32_t mode) const {
    if (nodeId == 0) {
        if (mode < 0) return -2;
        if (mode == 0) return static_cast<std::int32_t>(via_.size());
        auto it = via_.begin();
        for (std::int32_t step = 1; step < mode && it != via_.end(); ++step) ++it;
        return it == via_.end() ? -1 : it->second;
    }
    if (mode == 1 || mode == -1) {
        const node* n = find(mode == 1 ? forward_ : reverse_, nodeId);
        if (n == nullptr) return -2;
        return n->predecessor == nullptr ? -1 : n->predecessor->id;
    }
    if (mode == 0) {
        if (find(forward_, nodeId) == nullptr) return -2;
        std::int32_t position = 1;
        for (auto it = via_.begin(); it != via_.end(); ++it, ++position)
            if (it->second == nodeId) return position;
        return -1;
    }
    return -2;
}

double Engine::pv(std::int32_t nodeId, std::int32_t mode) const {
    if (nodeId == 0) {
        if (mode < 0 || via_.empty()) return -1.0;
        // The multimap ascends by total, so its last entry has the largest.
        if (mode == 0) return static_cast<double>(std::prev(via_.end())->first);
        auto it = via_.begin();
        for (std::int32_t step = 1; step < mode && it != via_.end(); ++step) ++it;
        return it == via_.end() ? -1.0 : static_cast<double>(it->first);
    }
    if (mode == 1 || mode == -1) {
        const node* n = find(mode == 1 ? forward_ : reverse_, nodeId);
        // A record added since the last search still has its initial distance 0, although pi
        // answers -1 for it.
        return n == nullptr ? -1.0 : static_cast<double>(n->distance);
    }
    if (mode == 0) {
        const node* f = find(forward_, nodeId);
        const node* r = find(reverse_, nodeId);
        if (f == nullptr || r == nullptr) return -1.0;
        // Added in double, whereas stps rounds its totals to float, so the two can differ
        // slightly.
        return static_cast<double>(f->distance) + static_cast<double>(r->distance);
    }
    return -1.0;
}

std::int32_t Engine::linkId(std::int32_t nodeA, std::int32_t nodeB,
                            std::int32_t direction) const {
    // With direction -1 the list of nodeA in the reverse graph is read, which finds links running
    // from nodeB to nodeA.
    const NodeSet* graph = direction == 1 ? &forward_ : direction == -1 ? &reverse_ : nullptr;
    if (graph == nullptr) return -1;
    const node* a = find(*graph, nodeA);
    if (a == nullptr) return -1;
    for (const LinkRecord* link = a->firstLink; link != nullptr; link = link->next)
        if (link->to->id == nodeB) return link->linkId;
    return -1;
}

void Engine::linkIdsFrom(std::int32_t nodeA, std::int32_t direction,
                         const std::vector<std::pair<std::int32_t, std::size_t>>& targets,
                         std::vector<std::int64_t>& answers) const {
    // Lies outside the 32-bit link ids, so a newest link whose id is -1 counts as found and no
    // older link replaces it.
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    answers.assign(targets.size(), kNone);
    const NodeSet* graph = direction == 1 ? &forward_ : direction == -1 ? &reverse_ : nullptr;
    const node* a = graph == nullptr ? nullptr : find(*graph, nodeA);
    // Newest first: a target keeps the first link found to it.
    for (const LinkRecord* link = a ? a->firstLink : nullptr; link != nullptr; link = link->next) {
        // Place 0 is the smallest, so this finds the first pair with the id, and the loop below
        // then serves duplicate targets too.
        auto it = std::lower_bound(targets.begin(), targets.end(),
                                   std::make_pair(link->to->id, std::size_t{0}));
        for (; it != targets.end() && it->first == link->to->id; ++it)
            if (answers[it->second] == kNone) answers[it->second] = link->linkId;
    }
    for (std::int64_t& answer : answers)
        if (answer == kNone) answer = -1;
}

std::int32_t Engine::posToId(double x, double y) {
    const point p{x, y};
    const auto found = positions_.find(p);
    if (found != positions_.end()) return found->second;
    // Tested before the increment, which would overflow; known pairs have already been answered
    // above.
    if (lastPositionId_ == std::numeric_limits<std::int32_t>::max()) return -1;
    ++lastPositionId_;
    positions_.emplace(p, lastPositionId_);
    return lastPositionId_;
}

}  // namespace reference
}  // namespace viapath
