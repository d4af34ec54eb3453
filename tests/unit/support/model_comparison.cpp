/*
 * Checks the engine against the reference model by asking both the same questions and describing
 * the first answer that differs. compareAnswers covers the search results and compareLinkIds the
 * link lookup, both through public queries, while compareNetworks walks the stored adjacency lists
 * entry by entry. An empty string means agreement at every level, so each caller passes on the
 * first non-empty text and stops there. Doubles are compared by their bits, without a tolerance.
 */
#include "unit/support/model_comparison.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <sstream>

#include "unit/support/network_dump.h"

namespace viapath {
namespace reference {

namespace {

std::string describe(const char* what, std::int32_t a, std::int32_t b, std::int64_t engine,
                     std::int64_t model) {
    std::ostringstream out;
    out << what << "(" << a << ", " << b << "): engine " << engine << ", model " << model;
    return out.str();
}

std::string describe(const char* what, std::int32_t a, std::int32_t b, double engine,
                     double model) {
    std::ostringstream out;
    // 17 significant digits tell any two different finite doubles apart; with the default 6, a
    // difference in the last bits would print as two equal numbers.
    out.precision(17);
    out << what << "(" << a << ", " << b << "): engine " << engine << ", model " << model;
    return out.str();
}

std::string compareAt(const viapath::Engine& engine, const reference::Engine& model, std::int32_t id,
                      std::int32_t mode) {
    const std::int32_t ei = engine.pi(id, mode);
    const std::int32_t mi = model.pi(id, mode);
    // The widening to int64 selects the integer overload of describe; a plain int32 would convert
    // equally well to int64 and to double, and the call would be ambiguous.
    if (ei != mi) return describe("pi", id, mode, std::int64_t{ei}, std::int64_t{mi});
    const double ev = engine.pv(id, mode);
    const double mv = model.pv(id, mode);
    if (!sameBits(ev, mv)) return describe("pv", id, mode, ev, mv);
    return {};
}

// Looks up each node of the model in the engine and compares the two link lists in order. An extra
// node in the engine is not noticed here, so compareNetworks compares the node counts first.
std::string compareGraph(const char* name, const Network& net, int direction,
                         const reference::NodeSet& expected) {
    const NodeIds& nodes = net.nodes();
    for (const auto& entry : expected.records) {
        const reference::node& n = entry.second;
        const NodeIndex v = nodes.find(n.id);
        // Written only for a difference: this runs for every node after every insertion.
        const auto where = [&](const std::string& what) {
            std::ostringstream out;
            out << name << " node " << n.id << ": " << what;
            return out.str();
        };
        if (v == kNoNode) return where("missing in the engine");
        // Both lists walked side by side.
        const reference::LinkRecord* r = n.firstLink;
        std::size_t position = 0;
        std::string d;
        // A return inside the callback leaves only the callback, so the finding is kept in d and
        // examined after the walk. With three engine entries against two in the model, the third
        // call finds r null and reports a longer list.
        forEachEntry(net, direction, v, [&](const ListEntry& got) {
            if (r == nullptr) {
                d = where("engine list is longer");
                return false;
            }
            // The last condition checks the model itself: a record in the list of n must also name
            // n as its origin.
            if (got.linkId != r->linkId || nodes.id(got.to) != r->to->id ||
                bitsOf(got.length) != bitsOf(r->length) || n.id != r->from) {
                std::ostringstream entry;
                entry << "entry " << position << " differs (engine link " << got.linkId << " to "
                      << nodes.id(got.to) << ", model link " << r->linkId << " to " << r->to->id
                      << ")";
                d = where(entry.str());
                return false;
            }
            r = r->next;
            ++position;
            return true;
        });
        if (!d.empty()) return d;
        // The engine's entries all matched, but the model still has some: with two against three,
        // r stands on the third.
        if (r != nullptr) return where("engine list ends early");
    }
    return {};
}

}  // namespace

bool sameBits(double a, double b) {
    // memcpy reads the representation without breaking the aliasing rules, as a pointer cast
    // would.
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

std::vector<std::int32_t> modelNodeIds(const reference::Engine& model) {
    std::vector<std::int32_t> ids;
    for (const auto& entry : model.forwardGraph().records) ids.push_back(entry.first);
    return ids;
}

std::string compareAnswers(const viapath::Engine& engine, const reference::Engine& model,
                           const std::vector<std::int32_t>& ids) {
    for (const std::int32_t id : ids) {
        if (id == 0) continue;  // selects the list forms, checked below
        for (std::int32_t mode = -2; mode <= 2; ++mode) {
            std::string d = compareAt(engine, model, id, mode);
            if (!d.empty()) return d;
        }
    }
    const std::int32_t count = model.pi(0, 0);
    // Goes one step beyond the list on both sides, so the answers outside it are compared too.
    // With a count of 2, k runs from -1 to 3; k = 0 compares the counts themselves, which catches
    // an engine list of another length.
    for (std::int32_t k = -1; k <= count + 1; ++k) {
        std::string d = compareAt(engine, model, 0, k);
        if (!d.empty()) return d;
    }
    return {};
}

std::string compareLinkIds(const viapath::Engine& engine, const reference::Engine& model,
                           const std::vector<std::int32_t>& ids) {
    // The model's answers for one node and direction, all of `ids` at once:
    // this runs after every insertion, for every pair.
    std::vector<std::pair<std::int32_t, std::size_t>> byId;
    // Each id is paired with its position in ids before sorting, so that answers found in id order
    // can be put back in the caller's order. For ids 7, -2, 3 the sorted pairs are (-2, 1), (3,
    // 2), (7, 0), and the answer for 7 is read from wanted[0].
    for (std::size_t j = 0; j < ids.size(); ++j) byId.emplace_back(ids[j], j);
    std::sort(byId.begin(), byId.end());
    std::vector<std::int64_t> wanted;
    for (const std::int32_t a : ids)
        for (std::int32_t direction = -1; direction <= 2; ++direction) {
            model.linkIdsFrom(a, direction, byId, wanted);
            for (std::size_t j = 0; j < ids.size(); ++j) {
                const std::int32_t b = ids[j];
                const std::int32_t e = engine.linkId(a, b, direction);
                const std::int64_t m = wanted[j];
                // e is widened to 64 bits for this comparison, so a model value outside the int32
                // range counts as a difference and is not cut down to a match.
                if (e != m) {
                    std::ostringstream out;
                    out << "linkId(" << a << ", " << b << ", " << direction << "): engine " << e
                        << ", model " << m;
                    return out.str();
                }
            }
        }
    return {};
}

std::string compareNetworks(const viapath::Engine& engine, const reference::Engine& model) {
    const Network& net = engine.network();
    // Equal counts are what make the one-sided lookup in compareGraph enough: if the sizes agree
    // and each model node is found in the engine, the engine has no node left over.
    if (net.nodes().size() != model.forwardGraph().records.size() ||
        net.nodes().size() != model.reverseGraph().records.size()) {
        std::ostringstream out;
        out << "node count: engine " << net.nodes().size() << ", model "
            << model.forwardGraph().records.size();
        return out.str();
    }
    std::string d = compareGraph("forward", net, 1, model.forwardGraph());
    if (!d.empty()) return d;
    return compareGraph("reverse", net, -1, model.reverseGraph());
}

}  // namespace reference
}  // namespace viapath
