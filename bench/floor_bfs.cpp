/*
 * Provides a breadth-first search that ignores arc lengths, as a lower mark for what visiting the
 * network costs.
 */
#include <algorithm>

#include "peers.h"

namespace bench {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

class BfsFloor final : public OneToAll {
public:
    explicit BfsFloor(const ArcArrays& a) : arcs_(a), parent_(a.nodeCount), queue_(a.nodeCount) {}
    void run(std::uint32_t source) override {
        std::fill(parent_.begin(), parent_.end(), kNone);
        parent_[source] = source;
        queue_[0] = source;
        std::size_t head = 0, tail = 1;
        const std::uint32_t* firstOut = arcs_.firstOut.data();
        const std::uint32_t* to = arcs_.head.data();
        while (head < tail) {
            const std::uint32_t u = queue_[head++];
            for (std::uint32_t e = firstOut[u]; e < firstOut[u + 1]; ++e) {
                const std::uint32_t v = to[e];
                if (parent_[v] != kNone) continue;
                // The parent doubles as the visited mark. Each node therefore enters the queue at
                // most once, and nodeCount slots are enough.
                parent_[v] = u;
                queue_[tail++] = v;
            }
        }
    }
    // Tells only reached from unreached; the 0 is no length.
    float distance(std::uint32_t v) const override { return parent_[v] == kNone ? kUnreached : 0.0f; }

private:
    // Held by reference, so the arrays must outlive this object.
    const ArcArrays& arcs_;
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint32_t> queue_;
};

}  // namespace

std::unique_ptr<OneToAll> makeBfsFloor(const ArcArrays& g) { return std::make_unique<BfsFloor>(g); }

}  // namespace bench
