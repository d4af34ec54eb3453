#include "osm/osm_reader.h"

#include <algorithm>
#include <exception>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include "app/cli.h"
#include "geo/sphere.h"

namespace tool {
namespace {

constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

// The kept ways with their node references resolved to positions in the
// location array (kMissing where the extract lacks the node).
struct KeptWays {
    std::vector<std::int64_t> ids;
    std::vector<std::int8_t> direction;
    std::vector<double> speedKmh;
    std::vector<std::uint64_t> start{0};
    std::vector<std::uint32_t> refs;
};

class Collector : public osmium::handler::Handler {
public:
    Collector(OsmProfile profile, OsmReport& report) : profile_(profile), report_(report) {}

    void node(const osmium::Node& n) {
        if (waysStarted_)
            fail(kFailed, "node " + std::to_string(n.id()) +
                              " comes after the ways; the file must list its nodes first "
                              "(sort it, e.g. with osmium sort)");
        ++report_.nodesRead;
        last_ = {'n', n.id()};
        if (!n.location().valid()) return;  // a deleted node of a history file
        if (!ids.empty() && n.id() <= ids.back()) sorted_ = false;
        ids.push_back(n.id());
        x.push_back(n.location().x());
        y.push_back(n.location().y());
    }

    void way(const osmium::Way& w) {
        if (!waysStarted_) finishNodes();
        ++report_.waysRead;
        last_ = {'w', w.id()};
        const osmium::TagList& tags = w.tags();
        const OsmWayRule rule =
            osmWayRule(profile_, [&](const char* key) { return tags.get_value_by_key(key); });
        ++report_.ways[static_cast<int>(rule.verdict)];
        if (rule.verdict != OsmVerdict::Kept) return;
        bool clipped = false;
        std::size_t hint = 0;  // a way's nodes often follow each other in the file
        for (const osmium::NodeRef& r : w.nodes()) {
            const std::size_t at = find(r.ref(), hint);
            if (at == kNotFound) {
                if (!clipped && report_.clippedWays == 0) {
                    report_.firstClippedWay = w.id();
                    report_.firstMissingNode = r.ref();
                }
                clipped = true;
                ++report_.missingRefs;
                kept.refs.push_back(kMissing);
            } else {
                kept.refs.push_back(static_cast<std::uint32_t>(at));
                hint = at;
            }
        }
        if (clipped) ++report_.clippedWays;
        kept.ids.push_back(w.id());
        kept.direction.push_back(static_cast<std::int8_t>(rule.direction));
        kept.speedKmh.push_back(rule.speedKmh);
        kept.start.push_back(kept.refs.size());
    }

    // Called once the nodes are all read: ids ascending and unique, for
    // binary search.
    void finishNodes() {
        waysStarted_ = true;
        if (sorted_) return;
        std::vector<std::uint32_t> order(ids.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; });
        std::vector<std::int64_t> i2;
        std::vector<std::int32_t> x2, y2;
        for (std::uint32_t k : order) {
            if (!i2.empty() && i2.back() == ids[k]) {  // a later version replaces the earlier
                x2.back() = x[k], y2.back() = y[k];
                continue;
            }
            i2.push_back(ids[k]), x2.push_back(x[k]), y2.push_back(y[k]);
        }
        ids.swap(i2), x.swap(x2), y.swap(y2);
        sorted_ = true;
    }

    static constexpr std::size_t kNotFound = ~std::size_t{0};
    // The position of node `id`, looked for beside `hint` first.
    std::size_t find(std::int64_t id, std::size_t hint) const {
        for (std::size_t k = hint > 0 ? hint - 1 : 0; k < hint + 2 && k < ids.size(); ++k)
            if (ids[k] == id) return k;
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        return at == ids.end() || *at != id ? kNotFound : static_cast<std::size_t>(at - ids.begin());
    }

    void release() {
        std::vector<std::int64_t>().swap(ids);
        std::vector<std::int32_t>().swap(x);
        std::vector<std::int32_t>().swap(y);
        kept = KeptWays();
    }

    // "node 12" or "way 34": the last element read whole ("" before any).
    std::string lastElement() const {
        if (last_.first == 0) return "";
        return (last_.first == 'n' ? "node " : "way ") + std::to_string(last_.second);
    }

    std::vector<std::int64_t> ids;
    std::vector<std::int32_t> x, y;  // in 1e-7 degrees, as the file has them
    KeptWays kept;

private:
    OsmProfile profile_;
    OsmReport& report_;
    bool sorted_ = true, waysStarted_ = false;
    std::pair<char, std::int64_t> last_{0, 0};
};

double lonOf(const Collector& c, std::uint32_t k) { return c.x[k] / 1e7; }
double latOf(const Collector& c, std::uint32_t k) { return c.y[k] / 1e7; }

// Cuts the kept ways into links between junctions.
void buildLinks(const Collector& c, OsmWeight weight, OsmNetwork& net) {
    const KeptWays& w = c.kept;
    // 0 unused, 1 passed once, 2 a junction (or an end of a stretch). A way
    // is cut where its nodes are missing; a piece of one node is no road.
    std::vector<std::uint8_t> use(c.ids.size(), 0);
    for (std::size_t i = 0; i + 1 < w.start.size(); ++i) {
        std::uint64_t r = w.start[i];
        const std::uint64_t end = w.start[i + 1];
        while (r < end) {
            if (w.refs[r] == kMissing) {
                ++r;
                continue;
            }
            std::uint64_t last = r;  // the piece is [r, last]
            bool twoNodes = false;
            while (last + 1 < end && w.refs[last + 1] != kMissing) {
                twoNodes = twoNodes || w.refs[last + 1] != w.refs[r];
                ++last;
            }
            if (twoNodes) {
                for (std::uint64_t q = r; q <= last; ++q) {
                    const std::uint32_t k = w.refs[q];
                    if (q > r && k == w.refs[q - 1]) continue;  // repeated in place
                    use[k] = static_cast<std::uint8_t>(std::min(2, use[k] + 1));
                }
                use[w.refs[r]] = use[w.refs[last]] = 2;
            }
            r = last + 1;
        }
    }
    // Dense ids in ascending OSM id order.
    std::vector<std::int32_t> nodeId(c.ids.size(), 0);
    for (std::size_t k = 0; k < c.ids.size(); ++k) {
        if (use[k] == 0) continue;
        ++net.report.nodesUsed;
        if (use[k] < 2) continue;
        if (net.nodeOsmIds.size() >= static_cast<std::size_t>(INT32_MAX))
            fail(kFailed, "more junctions than node ids (2147483647)");
        net.nodeOsmIds.push_back(c.ids[k]);
        net.nodeLonLat.emplace_back(lonOf(c, static_cast<std::uint32_t>(k)),
                                    latOf(c, static_cast<std::uint32_t>(k)));
        nodeId[k] = static_cast<std::int32_t>(net.nodeOsmIds.size());
    }
    net.shapeStart.push_back(0);
    std::vector<std::uint32_t> shape;  // of the stretch in progress: node positions
    for (std::size_t i = 0; i + 1 < w.start.size(); ++i) {
        bool anyLink = false;
        std::uint32_t from = kMissing, previous = kMissing;
        double metres = 0;
        shape.clear();
        for (std::uint64_t r = w.start[i]; r < w.start[i + 1]; ++r) {
            const std::uint32_t k = w.refs[r];
            if (k == kMissing) {  // a cut: the next present node starts a new stretch
                shape.clear();
                from = previous = kMissing;
                continue;
            }
            if (k == previous) continue;  // a node repeated in place
            if (previous != kMissing)
                metres += viapath::greatCircleMetres(lonOf(c, previous), latOf(c, previous),
                                                     lonOf(c, k), latOf(c, k));
            shape.push_back(k);
            previous = k;
            if (nodeId[k] == 0) continue;
            // The first node of a stretch is always a junction (an end).
            if (from != kMissing) {
                Link l;
                l.linkId = static_cast<std::int32_t>(net.links.size() + 1);
                l.nodeA = nodeId[from];
                l.nodeB = nodeId[k];
                l.direction = w.direction[i];
                l.length = weight == OsmWeight::Length ? metres : metres / (w.speedKmh[i] / 3.6);
                net.links.push_back(l);
                net.linkWayIds.push_back(w.ids[i]);
                for (std::uint32_t p : shape) {
                    net.shapeX.push_back(c.x[p]);
                    net.shapeY.push_back(c.y[p]);
                }
                net.shapeStart.push_back(net.shapeX.size());
                anyLink = true;
                if (net.links.size() > static_cast<std::size_t>(INT32_MAX))
                    fail(kFailed, "more links than link ids (2147483647)");
            }
            shape.assign(1, k);
            from = k;
            metres = 0;
        }
        if (!anyLink) ++net.report.waysClippedAway;
    }
}

}  // namespace

OsmNetwork readOsm(const std::string& path, OsmProfile profile, OsmWeight weight) {
    OsmNetwork net;
    Collector collector(profile, net.report);
    try {
        osmium::io::File file(path);
        osmium::io::Reader reader(file,
                                  osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
        osmium::apply(reader, collector);
        reader.close();
#if defined(__GLIBC__)
        // The reader's threads freed their buffers into arenas of their own:
        // give those pages back before the links are built beside the nodes.
        malloc_trim(0);
#endif
    } catch (Failure&) {
        throw;
    } catch (const std::exception& e) {
        const std::string last = collector.lastElement();
        fail(kFailed, "cannot read " + path + ": " + e.what() +
                          (last.empty() ? std::string(" (before its first element)")
                                        : " (after " + last + ", the last element read whole)") +
                          "; the file is damaged or cut short (nothing was written)");
    }
    collector.finishNodes();
    buildLinks(collector, weight, net);
    collector.release();  // the locations are no longer needed
    if (net.links.empty())
        fail(kFailed, "no road for the " + std::string(osmProfileName(profile)) + " profile in " +
                          path + " (" + std::to_string(net.report.waysRead) + " ways, " +
                          std::to_string(net.report.ways[0]) +
                          " of them taken; nothing was written)");
    return net;
}

}  // namespace tool
