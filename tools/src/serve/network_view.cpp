/*
 * Copies node coordinates from the library into a map once, then answers from that map and the
 * road shapes alone. The constructor walks the links, fills the map as it meets their nodes and
 * builds the drawing's JSON text in the same pass. Later calls to line and position only read what
 * it left, and line gets its node coordinates through position.
 */
#include "network_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "viapath_ext.h"

namespace serve {

NetworkView::NetworkView(const std::vector<tool::Link>& links, bool lonLat,
                         const std::string& topoPath)
    : lonLat_(lonLat), shapes_("serve", topoPath) {
    // Also stores what it finds, so a true result means at_ holds the node, which the at_[...]
    // lookups below depend on.
    const auto known = [this](std::int32_t node) {
        if (at_.count(node)) return true;
        double x = 0, y = 0;
        if (viapath_node_coords(node, &x, &y) != VIAPATH_OK) return false;
        at_.emplace(node, std::make_pair(x, y));
        return true;
    };
    // Pairs are stored smaller node first, so links 7 to 3 and 3 to 7 both count as (3, 7).
    std::set<std::pair<std::int32_t, std::int32_t>> drawn;
    nlohmann::json segments = nlohmann::json::array();
    double box[4] = {
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const tool::Link& l : links) {
        if (!tool::validDirection(l.direction) || l.nodeA == l.nodeB) continue;
        if (!known(l.nodeA) || !known(l.nodeB)) continue;
        const std::vector<std::pair<double, double>>* shape = shapes_.find(l.linkId);
        // Without a shape, parallel links draw the same segment once.
        if (!shape && !drawn.insert(std::minmax(l.nodeA, l.nodeB)).second) continue;
        const std::vector<std::pair<double, double>> straight{at_[l.nodeA], at_[l.nodeB]};
        const std::vector<std::pair<double, double>>& points = shape ? *shape : straight;
        // Three points give two segments and eight numbers, the middle point twice. Comparing i +
        // 1 with size() also copes with an empty shape, where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            for (const auto& p : {points[i], points[i + 1]}) {
                segments.push_back(p.first);
                segments.push_back(p.second);
                box[0] = std::min(box[0], p.first);
                box[1] = std::min(box[1], p.second);
                box[2] = std::max(box[2], p.first);
                box[3] = std::max(box[3], p.second);
            }
        }
    }
    nlohmann::json j{{"lonlat", lonLat_}, {"segments", std::move(segments)}};
    // The box is still infinite when nothing was drawn, and JSON has no infinity.
    if (std::isfinite(box[0]))
        j["bbox"] = {box[0], box[1], box[2], box[3]};
    else
        j["bbox"] = nullptr;
    drawing_ = j.dump();
}

std::vector<std::pair<double, double>> NetworkView::line(
    const std::vector<std::int32_t>& nodes, const std::vector<std::int32_t>& links) const {
    std::vector<std::pair<double, double>> out;
    std::pair<double, double> a, b;
    if (shapes_.present() && links.size() + 1 == nodes.size()) {
        for (std::size_t k = 0; k < links.size(); ++k) {
            if (!position(nodes[k], a.first, a.second) ||
                !position(nodes[k + 1], b.first, b.second))
                continue;
            shapes_.append(links[k], a, b, out);
        }
        // A route from a node to itself has one node and no links: the loop adds nothing and this
        // gives its single point.
        if (out.empty() && !nodes.empty() && position(nodes[0], a.first, a.second))
            out.push_back(a);
        return out;
    }
    for (std::int32_t n : nodes)
        if (position(n, a.first, a.second)) out.push_back(a);
    return out;
}

// x and y keep their old values when the node is unknown.
bool NetworkView::position(std::int32_t node, double& x, double& y) const {
    const auto it = at_.find(node);
    if (it != at_.end()) {
        x = it->second.first;
        y = it->second.second;
        return true;
    }
    return false;
}

}  // namespace serve
