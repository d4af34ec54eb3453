/*
 * Puts the tests' model of the search behind the benchmark's interface and compares its answers
 * with the engine's. Queries ask about the latest search, so the comparison runs the same search
 * on both sides, checks the answers, and only then starts the next one.
 */
#include <cstring>

#include "engine/engine.h"
#include "peers.h"
#include "unit/support/reference_model.h"

namespace bench {

namespace {

std::unique_ptr<viapath::reference::Engine> loadModel(const RoadNetwork& net) {
    auto model = std::make_unique<viapath::reference::Engine>();
    for (const LinkCall& l : net.links) model->insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
    return model;
}

class Reference final : public OneToAll {
public:
    explicit Reference(const RoadNetwork& net) : model_(loadModel(net)) {}
    // Indices are 0-based here and ids 1-based in the model: index 0 is id 1.
    void run(std::uint32_t source) override { model_->stp(static_cast<std::int32_t>(source + 1)); }
    float distance(std::uint32_t v) const override {
        return static_cast<float>(model_->pv(static_cast<std::int32_t>(v + 1), 1));
    }

private:
    std::unique_ptr<viapath::reference::Engine> model_;
};

// Stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the same bits count as
// equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool referenceAvailable() { return true; }

std::unique_ptr<OneToAll> makeReference(const RoadNetwork& net) {
    return std::make_unique<Reference>(net);
}

std::size_t referenceDifferences(const RoadNetwork& net, viapath::Engine& engine,
                                 const std::vector<std::int32_t>& sources) {
    auto model = loadModel(net);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        // The last source is paired with the first: sources {5, 9, 2} give 5-9, 9-2 and 2-5.
        const std::int32_t a = sources[k], b = sources[(k + 1) % sources.size()];
        differ += engine.stps(a, b) != model->stps(a, b);
        for (std::int32_t id = 1; id <= net.nodeCount; ++id)
            for (std::int32_t mode : {1, -1, 0}) {
                // pi(id, 0) is left for the position check below; pv(id, 0) is compared here.
                if (mode != 0) differ += engine.pi(id, mode) != model->pi(id, mode);
                differ += !sameBits(engine.pv(id, mode), model->pv(id, mode));
            }
        // The model answers list positions by walking its multimap; walk it
        // once here instead, so that the check stays linear.
        const std::int32_t entries = engine.pi(0, 0);
        differ += entries != model->pi(0, 0);
        // Indexed by id, with slot 0 unused; -1 stays for nodes that are not in the via list.
        std::vector<std::int32_t> position(static_cast<std::size_t>(net.nodeCount) + 1, -1);
        std::int32_t p = 0;
        for (const auto& [total, id] : model->viaNodeList()) {
            ++p;
            differ += engine.pi(0, p) != id;
            differ += !sameBits(engine.pv(0, p), static_cast<double>(total));
            if (id >= 1 && id <= net.nodeCount) position[static_cast<std::size_t>(id)] = p;
        }
        // One past the end must answer -1, so an engine list longer than the model's shows up.
        differ += engine.pi(0, p + 1) != -1;
        for (std::int32_t id = 1; id <= net.nodeCount; ++id) {
            const bool absent = model->pi(id, 1) == -2;  // an id that no link names
            differ += engine.pi(id, 0) != (absent ? -2 : position[static_cast<std::size_t>(id)]);
        }
        // The via list checks have to come before this search, as they ask about the results of
        // stps.
        differ += engine.stp(a) != model->stp(a);
        for (std::int32_t id = 1; id <= net.nodeCount; ++id) {
            differ += engine.pi(id, 1) != model->pi(id, 1);
            differ += !sameBits(engine.pv(id, 1), model->pv(id, 1));
        }
    }
    return differ;
}

}  // namespace bench
