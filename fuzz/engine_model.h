// A plain model of what an Engine must hold and answer, kept beside a real
// Engine by the fuzz targets: every call goes through both, every answer is
// compared, and check() proves the invariants of the whole state.
//
// The model stores the accepted links and the node ids in creation order. It
// does not run a search of its own; instead it proves that the engine's
// search results are a shortest-path tree of the links that existed when that
// search ran:
//   - the source has itself as predecessor and distance 0;
//   - every other reached node has a distance below 1e38f equal to
//     float(distance(pred) + length) of some usable link pred -> node, and
//     following predecessors ends at the source;
//   - every unreached node has exactly 1e38f and no predecessor; nodes made
//     after the search hold 0 and no predecessor;
//   - no usable link u -> v from a reached u could improve v:
//     d(v) <= float(d(u) + length).
// A usable link has a length in [0, FLT_MAX] and two different ends; every
// other link is stored and found by LinkID but no search takes it.
//
// Any disagreement prints what was expected and aborts, which libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace viapath {
class Engine;
}

namespace viapath::fuzz {

[[noreturn]] void fail(const char* format, ...);

#define VIAPATH_FUZZ_EXPECT(cond, ...)                \
    do {                                              \
        if (!(cond)) ::viapath::fuzz::fail(__VA_ARGS__); \
    } while (0)

struct ModelLink {
    std::int32_t linkId;
    std::int32_t nodeA;
    std::int32_t nodeB;
    float length;
    std::int32_t direction;
};

// The float a length is stored as: nearest float, an infinity beyond the
// float range, NaN stays NaN.
float modelLength(double length);

class EngineModel {
public:
    explicit EngineModel(Engine& engine) : engine_(engine) {}

    // Each runs the call on the engine and checks its answer.
    void insLink(std::int32_t linkId, std::int32_t a, std::int32_t b, double length,
                 std::int32_t direction);
    void stp(std::int32_t source);
    void stps(std::int32_t a, std::int32_t b);
    void pi(std::int32_t node, std::int32_t mode) const;
    void pv(std::int32_t node, std::int32_t mode) const;
    void linkId(std::int32_t a, std::int32_t b, std::int32_t direction) const;
    void posToId(double x, double y);

    // Records a link that reached the engine some other way (a file).
    void recordLink(std::int32_t linkId, std::int32_t a, std::int32_t b, double length,
                    std::int32_t direction);

    // Every invariant of the whole state; `structure` adds a full comparison
    // of both graphs' link lists with the model (cost: all links).
    void check(bool structure) const;

    std::size_t nodeCount() const { return order_.size(); }
    std::int32_t nodeAt(std::size_t k) const { return order_[k]; }
    bool hasNode(std::int32_t id) const { return seq_.count(id) != 0; }

private:
    // What one graph's last search was run on.
    struct Snapshot {
        bool ran = false;
        std::int32_t source = 0;
        std::size_t nodes = 0;  // nodes that existed, in creation order
        std::size_t links = 0;  // model links that existed
    };
    struct ViaEntry {
        float total;
        std::int32_t id;
    };
    struct Result {
        bool reached;
        std::int32_t pred;  // valid when reached
        float distance;
    };

    void addNode(std::int32_t id);
    // Arcs of link `l` in one graph, in the order they were stored.
    static std::vector<std::pair<std::int32_t, std::int32_t>> arcsOf(const ModelLink& l,
                                                                     bool forward);
    Result result(std::int32_t id, bool forward) const;
    void checkIds() const;
    void checkSearch(bool forward) const;
    void checkStructure(bool forward) const;
    void checkViaList() const;
    void rebuildExpectedVia(std::int32_t end);

    Engine& engine_;
    std::vector<ModelLink> links_;
    std::vector<std::int32_t> order_;
    std::unordered_map<std::int32_t, std::size_t> seq_;
    Snapshot forward_, reverse_;
    std::vector<ViaEntry> via_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int32_t> positions_;
};

}  // namespace viapath::fuzz
