// Random small networks and operation sequences, run through viapath::Engine
// and the reference model side by side; after every operation every answer
// of both must be bit for bit the same.
//
// Reproducible: network i uses the seed VIAPATH_DIFF_SEED + i (default base
// below); VIAPATH_DIFF_ITERATIONS sets the number of networks. A failure
// prints the seed and the operations that led to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "files/topology_reader.h"
#include "unit/support/files_test_support.h"
#include "unit/support/model_comparison.h"
#include "unit/support/reference_model.h"

namespace viapath {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

#if defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultIterations = 3000;
#else
constexpr long kDefaultIterations = 30000;
#endif
constexpr unsigned long kDefaultSeed = 20261222;

long envNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Lengths with many ties, ones lost in float sums beside 1 but not beside 0
// (1e-8, 2^-24, 1.5 * 2^-24), ones whose sums overflow (3e38), infinities,
// negative and NaN ones, one that is not a float (16777217), a negative zero,
// and one beyond the float range.
const double kLengths[] = {0.0,  1.0,  2.0,     0.5,        1e-8, 3e38, INFINITY, -1.0,
                           NAN,  16777217.0, -0.0, 1e300, 0.1,  1.0,  0.0,      1.0,
                           2.0,  0.5,  1.0,     0.0,        0x1p-24, 0x1.8p-24, 0.0, 1.0};
const std::int32_t kDirections[] = {1, 1, 1, -1, -1, 0, 0, 0, 2, -2, kMin};
const double kCoordinates[] = {0.0, -0.0, 1.0, 2.0, NAN, -NAN, 0x1.0000000000001p0};

struct Op {
    enum Kind { kInsLink, kStp, kStps, kPosToId, kLoadFile } kind;
    std::int32_t a, b, c, d;
    double length, x, y;
    std::vector<Op> batch;  // kLoadFile: the file's records, as insLink operations

    std::string text() const {
        std::ostringstream out;
        out.precision(17);
        switch (kind) {
            case kInsLink:
                out << "insLink(" << a << ", " << b << ", " << c << ", " << length << ", " << d
                    << ")";
                break;
            case kStp: out << "stp(" << a << ")"; break;
            case kStps: out << "stps(" << a << ", " << b << ")"; break;
            case kPosToId: out << "posToId(" << x << ", " << y << ")"; break;
            case kLoadFile:
                out << "a topology file of";
                for (const Op& l : batch) out << " " << l.text();
                break;
        }
        return out.str();
    }

    // Runs the operation on either engine; the result as a number.
    template <class E>
    std::int64_t apply(E& e) const {
        switch (kind) {
            case kInsLink: return e.insLink(a, b, c, length, d);
            case kStp: return e.stp(a);
            case kStps: return e.stps(a, b);
            case kPosToId: return e.posToId(x, y);
            case kLoadFile: return load(e);
        }
        return 0;
    }

    // The engine reads the file; the model, which has no reader, takes the
    // records one by one (those with a bad direction refuse themselves).
    std::int64_t load(Engine& e) const {
        using namespace testing_files;
        static MemoryFile file("diff");
        std::vector<unsigned char> bytes;
        putInt32(bytes, 0);
        putInt32(bytes, static_cast<std::int32_t>(batch.size()));
        for (const Op& l : batch) {
            for (const std::int32_t field : {l.a, l.b, l.c}) putInt32(bytes, field);
            putDouble(bytes, l.length);
            putInt32(bytes, l.d);
        }
        file.write(bytes);
        return loadTopologyFile(e.network(), file.c_str()) == TopologyLoad::kLoaded;
    }
    std::int64_t load(reference::Engine& model) const {
        for (const Op& l : batch) l.apply(model);
        return 1;
    }
};

class OpSource {
public:
    explicit OpSource(unsigned long seed) : rng_(seed) {
        // A pool of node ids: a small range (so there are parallel links and
        // self-loops), sometimes with 0 and the extremes.
        const int poolSize = 2 + pick(rng_() % 4 == 0 ? 14 : 7);
        const std::int32_t low = -pick(4);
        for (int i = 0; i < poolSize; ++i) pool_.push_back(low + i);
        if (pick(3) == 0) pool_.push_back(kMin);
        if (pick(3) == 0) pool_.push_back(kMax);
        if (pick(2) == 0) pool_.push_back(0);
        // Ids that are never inserted.
        absent_ = {low - 1000, 123456789};
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::int32_t anyNode() { return pick(12) == 0 ? absent_[pick(2)] : pool_[pick(pool_.size())]; }
    int pick(std::size_t n) { return pick(static_cast<int>(n)); }

    Op next() {
        Op op{Op::kInsLink, 0, 0, 0, 0, 0.0, 0.0, 0.0, {}};
        const int r = pick(100);
        if (r < 5) {
            op.kind = Op::kLoadFile;
            for (int n = 1 + pick(8); n > 0; --n) op.batch.push_back(link());
        } else if (r < 58) {
            op = link();
        } else if (r < 74) {
            op.kind = Op::kStp;
            op.a = anyNode();
        } else if (r < 95) {
            op.kind = Op::kStps;
            op.a = anyNode();
            op.b = pick(6) == 0 ? op.a : anyNode();
        } else {
            op.kind = Op::kPosToId;
            op.x = kCoordinates[pick(sizeof kCoordinates / sizeof kCoordinates[0])];
            op.y = kCoordinates[pick(sizeof kCoordinates / sizeof kCoordinates[0])];
        }
        return op;
    }

    Op link() {
        Op op{Op::kInsLink, 0, 0, 0, 0, 0.0, 0.0, 0.0, {}};
        const int idKind = pick(10);
        op.a = idKind == 0 ? kMin : idKind == 1 ? kMax : pick(6) - 1;
        op.b = pool_[pick(pool_.size())];
        op.c = pick(8) == 0 ? op.b : pool_[pick(pool_.size())];
        op.length = kLengths[pick(sizeof kLengths / sizeof kLengths[0])];
        op.d = kDirections[pick(sizeof kDirections / sizeof kDirections[0])];
        return op;
    }

    int operationCount() { return pick(8) == 0 ? 60 + pick(60) : 4 + pick(28); }
    const std::vector<std::int32_t>& absent() const { return absent_; }

private:
    std::mt19937 rng_;
    std::vector<std::int32_t> pool_;
    std::vector<std::int32_t> absent_;
};

// Runs one random network; returns the empty string or the failure report.
std::string runNetwork(unsigned long seed) {
    OpSource source(seed);
    Engine engine;
    reference::Engine model;
    std::vector<Op> done;  // the operations so far, written out only for a failure
    const auto fail = [&](const std::string& what) {
        std::ostringstream out;
        out << "seed " << seed << ": " << what << "\nafter:\n";
        for (const Op& op : done) out << "  " << op.text() << "\n";
        return out.str();
    };

    const int count = source.operationCount();
    std::vector<std::int32_t> ids;  // the model's nodes and the absent ones
    for (int i = 0; i < count; ++i) {
        done.push_back(source.next());
        const Op& op = done.back();
        const std::int64_t got = op.apply(engine);
        const std::int64_t want = op.apply(model);
        if (got != want) {
            std::ostringstream out;
            out << "result: engine " << got << ", model " << want;
            return fail(out.str());
        }
        const bool inserted = op.kind == Op::kInsLink || op.kind == Op::kLoadFile;
        if (inserted || i == 0) {  // only insertions add nodes
            ids = reference::modelNodeIds(model);
            ids.insert(ids.end(), source.absent().begin(), source.absent().end());
        }
        std::string d = reference::compareAnswers(engine, model, ids);
        if (d.empty() && inserted) {
            d = reference::compareLinkIds(engine, model, ids);
            if (d.empty()) d = reference::compareNetworks(engine, model);
        }
        if (!d.empty()) return fail(d);
    }
    return {};
}

TEST(Differential, RandomNetworksAgreeWithTheModel) {
    const long iterations = envNumber("VIAPATH_DIFF_ITERATIONS", kDefaultIterations);
    const auto base = static_cast<unsigned long>(envNumber("VIAPATH_DIFF_SEED", kDefaultSeed));
    int failures = 0;
    for (long i = 0; i < iterations && failures < 3; ++i) {
        const std::string report = runNetwork(base + static_cast<unsigned long>(i));
        if (!report.empty()) {
            ++failures;
            ADD_FAILURE() << report;
        }
    }
}

// Inserts one link into the model and into the library; the library's answer.
bool linkBoth(Engine& engine, reference::Engine& model, std::int32_t id, std::int32_t a,
              std::int32_t b, double length, std::int32_t direction) {
    model.insLink(id, a, b, length, direction);
    return engine.insLink(id, a, b, length, direction);
}

// Larger networks of the same kind, to exercise reordering in the queue:
// many equal distances, zero-length links and long relaxation chains.
TEST(Differential, DenseTiesAgreeWithTheModel) {
    const long iterations = envNumber("VIAPATH_DIFF_ITERATIONS", kDefaultIterations) / 20;
    const auto base = static_cast<unsigned long>(envNumber("VIAPATH_DIFF_SEED", kDefaultSeed));
    for (long i = 0; i < iterations; ++i) {
        const unsigned long seed = base * 7919 + static_cast<unsigned long>(i);
        std::mt19937 rng(seed);
        Engine engine;
        reference::Engine model;
        const int nodes = 20 + static_cast<int>(rng() % 40);
        const int links = nodes * (2 + static_cast<int>(rng() % 4));
        const double lengths[] = {0.0, 1.0, 1.0, 2.0, 3.0, 0.5, 1e-8};
        for (int l = 0; l < links; ++l) {
            const auto a = static_cast<std::int32_t>(rng() % nodes) - nodes / 2;
            const auto b = static_cast<std::int32_t>(rng() % nodes) - nodes / 2;
            const double length = lengths[rng() % 7];
            // Every third network is two-way only: its reverse searches run on
            // the forward graph's own arcs.
            const auto drawn = static_cast<std::int32_t>(rng() % 3) - 1;
            const std::int32_t direction = i % 3 == 0 ? 0 : drawn;
            ASSERT_EQ(engine.insLink(l, a, b, length, direction),
                      model.insLink(l, a, b, length, direction));
        }
        const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
        for (int q = 0; q < 6; ++q) {
            const std::int32_t a = ids[rng() % ids.size()];
            const std::int32_t b = ids[rng() % ids.size()];
            const bool viaSearch = q % 2 == 1;
            ASSERT_EQ(viaSearch ? engine.stps(a, b) : engine.stp(a),
                      viaSearch ? model.stps(a, b) : model.stp(a));
            const std::string d = reference::compareAnswers(engine, model, ids);
            ASSERT_TRUE(d.empty()) << "seed " << seed << " query " << q << ": " << d;
        }
    }
}

// Networks with a few hundred listed nodes, so that the via list is sorted
// by its large-input path as well; round trips list almost every node.
TEST(Differential, LargeViaListsAgreeWithTheModel) {
    const auto base = static_cast<unsigned long>(envNumber("VIAPATH_DIFF_SEED", kDefaultSeed));
    for (unsigned long i = 0; i < 4; ++i) {
        const unsigned long seed = base * 31 + i;
        std::mt19937 rng(seed);
        Engine engine;
        reference::Engine model;
        const int nodes = 300 + static_cast<int>(rng() % 400);
        const double lengths[] = {1.0, 2.0, 3.0, 0.5, 0.0, 1e-8, 7.0, 1.25};
        for (int v = 0; v < nodes; ++v) {
            // A ring keeps everything strongly connected; chords add ties.
            const std::int32_t id = v * 3 - nodes;
            const std::int32_t next = ((v + 1) % nodes) * 3 - nodes;
            const double ringLength = lengths[rng() % 8];
            ASSERT_TRUE(linkBoth(engine, model, v, id, next, ringLength, 1));
            const std::int32_t other = static_cast<std::int32_t>(rng() % nodes) * 3 - nodes;
            const double chordLength = lengths[rng() % 8];
            const std::int32_t direction = static_cast<std::int32_t>(rng() % 3) - 1;
            ASSERT_TRUE(linkBoth(engine, model, -v, id, other, chordLength, direction));
        }
        const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
        for (int q = 0; q < 3; ++q) {
            const std::int32_t a = ids[rng() % ids.size()];
            const std::int32_t b = q == 0 ? a : ids[rng() % ids.size()];
            ASSERT_TRUE(engine.stps(a, b));
            ASSERT_TRUE(model.stps(a, b));
            if (q == 0) {
                ASSERT_GT(model.pi(0, 0), 256) << "seed " << seed;
            }
            const std::string d = reference::compareAnswers(engine, model, ids);
            ASSERT_TRUE(d.empty()) << "seed " << seed << " stps(" << a << ", " << b << "): " << d;
        }
    }
}

// Distances that run far beyond the queue's ring of buckets, which reaches 16
// mean lengths ahead: a ring road of short links with longer chords to nodes
// two to four steps on, and now and then a link long enough to wait in the
// overflow, so that searches wrap around the ring many times and merge the
// overflow back in, as on real networks with a few long links.
TEST(Differential, DistancesBeyondTheBucketRingAgreeWithTheModel) {
    const auto base = static_cast<unsigned long>(envNumber("VIAPATH_DIFF_SEED", kDefaultSeed));
    for (unsigned long i = 0; i < 4; ++i) {
        const unsigned long seed = base * 104729 + i;
        std::mt19937 rng(seed);
        Engine engine;
        reference::Engine model;
        const int nodes = 1500 + static_cast<int>(rng() % 500);
        double total = 0;  // of the lengths, for the mean the queue's buckets are sized by
        const auto length = [&rng]() {
            const unsigned pick = rng() % 40;
            const double l = pick == 0   ? 200.0 + static_cast<double>(rng() % 50)
                             : pick == 1 ? 0.0
                                         : 1.0 + static_cast<double>(rng() % 4) * 0.5;
            return l;
        };
        const auto ringDirection = static_cast<std::int32_t>(i % 2);
        for (int v = 0; v < nodes; ++v) {
            const std::int32_t id = v + 1;
            const double ringLength = length();
            const double chordLength = length() * 3;
            total += ringLength + chordLength;
            const std::int32_t next = (v + 1) % nodes + 1;
            ASSERT_TRUE(linkBoth(engine, model, v, id, next, ringLength, ringDirection));
            const std::int32_t ahead = (v + 2 + static_cast<int>(rng() % 3)) % nodes + 1;
            const std::int32_t direction = static_cast<std::int32_t>(rng() % 3) - 1;
            ASSERT_TRUE(linkBoth(engine, model, -v - 1, id, ahead, chordLength, direction));
        }
        const double ringReach = 16 * total / (2 * nodes);
        const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
        for (int q = 0; q < 4; ++q) {
            const std::int32_t a = ids[rng() % ids.size()];
            const std::int32_t b = ids[rng() % ids.size()];
            const bool viaSearch = q % 2 == 1;
            ASSERT_EQ(viaSearch ? engine.stps(a, b) : engine.stp(a),
                      viaSearch ? model.stps(a, b) : model.stp(a));
            double farthest = 0;
            for (const std::int32_t v : ids) {
                const double d = model.pv(v, 1);
                if (d < kUnreachedDistance) farthest = std::max(farthest, d);
            }
            EXPECT_GT(farthest, 5 * ringReach) << "seed " << seed;
            const std::string d = reference::compareAnswers(engine, model, ids);
            ASSERT_TRUE(d.empty()) << "seed " << seed << " query " << q << ": " << d;
        }
    }
}

// Dense networks whose searches improve most nodes several times: far more
// arrivals than the queue has room for (one and a half per node), so that it
// drops superseded ones, in the middle of searches, many times over.
// One such network from `seed`, and four searches compared.
void checkSearchesOutgrowingTheQueue(unsigned long seed) {
    std::mt19937 rng(seed);
    Engine engine;
    reference::Engine model;
    const int nodes = 150 + static_cast<int>(rng() % 100);
    const bool twoWay = seed % 2 == 0;
    // Lengths falling with the distance from the node's own: a search
    // reaches most nodes first over long links, then over ever shorter.
    for (int l = 0; l < nodes * 40; ++l) {
        const auto a = static_cast<std::int32_t>(rng() % nodes);
        const auto b = static_cast<std::int32_t>(rng() % nodes);
        const double spread = 1000.0 / (1 + std::abs(a - b));
        const double length = rng() % 9 == 0 ? 1.0 : spread * (1 + rng() % 4);
        const std::int32_t direction = twoWay ? 0 : static_cast<std::int32_t>(rng() % 3) - 1;
        ASSERT_TRUE(linkBoth(engine, model, l, a, b, length, direction));
    }
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    for (int q = 0; q < 4; ++q) {
        const std::int32_t a = ids[rng() % ids.size()];
        const std::int32_t b = ids[rng() % ids.size()];
        ASSERT_TRUE(q % 2 == 1 ? engine.stps(a, b) : engine.stp(a));
        ASSERT_TRUE(q % 2 == 1 ? model.stps(a, b) : model.stp(a));
        const std::string d = reference::compareAnswers(engine, model, ids);
        ASSERT_TRUE(d.empty()) << "seed " << seed << " query " << q << ": " << d;
    }
}

TEST(Differential, SearchesThatOutgrowTheQueueRoomAgreeWithTheModel) {
    const auto base = static_cast<unsigned long>(envNumber("VIAPATH_DIFF_SEED", kDefaultSeed));
    for (unsigned long i = 0; i < 6; ++i) checkSearchesOutgrowingTheQueue(base * 15485863 + i);
}

}  // namespace
}  // namespace viapath
