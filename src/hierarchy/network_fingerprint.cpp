/*
 * Feeds the node count, then each node's id and links, into one running hash. The order counts, so
 * the same links listed differently give another value, and changing what is fed here makes
 * loadHierarchy refuse files saved before.
 */
#include "hierarchy/network_fingerprint.h"

#include <cstring>

namespace viapath {
namespace {

// FNV-1a over 32-bit words: no key, so that files compare across processes.
struct Fnv {
    std::uint64_t state = 0xcbf29ce484222325ull;
    void add(std::uint32_t word) {
        // Lowest byte first by shifting, so the host's byte order has no effect.
        for (int i = 0; i < 4; ++i) {
            state ^= (word >> (8 * i)) & 0xFFu;
            state *= 0x100000001b3ull;
        }
    }
};

}  // namespace

std::uint64_t networkFingerprint(const Network& network) {
    Fnv f;
    const NodeIds& nodes = network.nodes();
    const LinkStore& links = network.forward();
    f.add(static_cast<std::uint32_t>(nodes.size()));
    for (NodeIndex v = 0; v < nodes.size(); ++v) {
        f.add(static_cast<std::uint32_t>(nodes.id(v)));
        links.forEachLink(v, [&f](const ListEntry& entry) {
            std::uint32_t bits;
            std::memcpy(&bits, &entry.length, sizeof bits);
            f.add(static_cast<std::uint32_t>(entry.linkId));
            f.add(entry.to);
            f.add(bits);
            return true;
        });
        f.add(0xFFFFFFFFu);  // the end of v's list
    }
    return f.state;
}

}  // namespace viapath
