// Running out of memory, through the failing allocator of
// unit/support/alloc_faults.h. For every k along each operation (insLink on a
// growing network, stp, stps, posToId): no exception escapes, a failed operation reports failure and
// leaves everything as it was (a search of a present node never fails: it
// does without what it could not allocate), and afterwards the engine goes on agreeing
// with the reference model.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "unit/support/alloc_faults.h"
#include "unit/support/model_comparison.h"
#include "unit/support/reference_model.h"

namespace viapath {
namespace {

// Everything both engines can be compared on: the stored network, every
// answer of pi and pv, LinkID for all pairs, and the registry's next id.
std::string difference(const Engine& engine, const reference::Engine& model) {
    std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    ids.push_back(424242);
    std::string d = reference::compareNetworks(engine, model);
    if (d.empty()) d = reference::compareAnswers(engine, model, ids);
    if (d.empty()) d = reference::compareLinkIds(engine, model, ids);
    return d;
}

// Runs `op` on the engine with the k-th allocation failing, for k = 0, 1,
// ... until it runs without reaching the failure. After each failed attempt
// the engine must still equal the model (which has not run `op`) and `op`
// must report failure; a search instead must not fail at all (`isSearch`):
// it completes as the model does. At the end the model runs `op` too and
// both must agree.
// Failed attempts so far, to show that failures were really injected.
long failedAttempts = 0;

template <class Op>
void runThroughEveryFailure(Engine& engine, reference::Engine& model, const Op& op,
                            const char* what, bool isSearch = false) {
    const std::size_t positionsBefore = engine.positions().size();
    const std::int32_t lastIdBefore = engine.positions().lastId();
    for (long k = 0;; ++k) {
        ASSERT_LT(k, 10000) << what << ": never completes";
        alloc_faults::arm(k);
        std::int64_t result = 0;
        bool escaped = false;
        try {
            result = op(engine);
        } catch (...) {
            escaped = true;
        }
        const bool failed = alloc_faults::disarm();
        ASSERT_FALSE(escaped) << what << ": exception escaped at allocation " << k;
        if (!failed) {
            ASSERT_EQ(result, op(model)) << what << " after " << k << " allocations";
            ASSERT_EQ(difference(engine, model), "") << what;
            return;
        }
        ++failedAttempts;
        if (isSearch) {
            ASSERT_EQ(result, op(model)) << what << ": allocation " << k << " failing";
            ASSERT_EQ(difference(engine, model), "") << what << ", allocation " << k << " failing";
            continue;
        }
        // A failure was injected: the engine reports it and changed nothing.
        ASSERT_TRUE(result == 0 || result == -1)
            << what << ": reported " << result << " with allocation " << k << " failing";
        ASSERT_EQ(difference(engine, model), "") << what << ", allocation " << k << " failing";
        ASSERT_EQ(engine.positions().size(), positionsBefore) << what;
        ASSERT_EQ(engine.positions().lastId(), lastIdBefore) << what;
    }
}

TEST(OutOfMemory, InjectionIsOffByDefault) {
    std::vector<int> v(1000, 1);
    EXPECT_EQ(v.size(), 1000u);
    alloc_faults::arm(1);
    void* first = ::operator new(16);  // the one allowed allocation
    EXPECT_THROW(::operator delete(::operator new(16)), std::bad_alloc);
    EXPECT_EQ(alloc_faults::count(), 2);
    EXPECT_TRUE(alloc_faults::disarm());
    ::operator delete(first);
    ::operator delete(::operator new(16));  // disarmed again after one failure
    EXPECT_FALSE(alloc_faults::disarm());
}

TEST(OutOfMemory, EveryOperationSurvivesEveryFailingAllocation) {
    failedAttempts = 0;
    std::mt19937 rng(77);
    const double lengths[] = {0.0, 1.0, 2.0, 0.5};
    Engine engine;
    reference::Engine model;
    for (int step = 0; step < 120; ++step) {
        const auto a = static_cast<std::int32_t>(rng() % 40) - 5;
        const auto b = static_cast<std::int32_t>(rng() % 40) - 5;
        const double length = lengths[rng() % 4];
        const auto direction = static_cast<std::int32_t>(rng() % 3) - 1;
        runThroughEveryFailure(
            engine, model,
            [&](auto& e) -> std::int64_t { return e.insLink(step, a, b, length, direction); },
            "insLink");
        if (step % 10 == 9) {
            const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
            const std::int32_t s = ids[rng() % ids.size()];
            const std::int32_t t = ids[rng() % ids.size()];
            runThroughEveryFailure(engine, model, [&](auto& e) -> std::int64_t { return e.stp(s); },
                                   "stp", true);
            if (::testing::Test::HasFatalFailure()) return;
            runThroughEveryFailure(engine, model,
                                   [&](auto& e) -> std::int64_t { return e.stps(s, t); }, "stps",
                                   true);
            // An insertion since the last search makes the next one rebuild.
            runThroughEveryFailure(engine, model,
                                   [&](auto& e) -> std::int64_t { return e.insLink(1, t, 99, 1.0, 0); },
                                   "insLink");
            runThroughEveryFailure(engine, model,
                                   [&](auto& e) -> std::int64_t { return e.stps(t, s); }, "stps",
                                   true);
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(failedAttempts, 100);
}

TEST(OutOfMemory, PositionRegistrySurvivesEveryFailingAllocation) {
    failedAttempts = 0;
    Engine engine;
    reference::Engine model;
    for (int i = 0; i < 300; ++i) {
        const double x = (i * 7) % 50;
        const double y = i % 3;
        runThroughEveryFailure(engine, model,
                               [&](auto& e) -> std::int64_t { return e.posToId(x, y); }, "posToId");
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GE(failedAttempts, 150);
    EXPECT_EQ(engine.positions().size(), 150u);
    EXPECT_EQ(engine.positions().lastId(), 150);
}

}  // namespace
}  // namespace viapath
