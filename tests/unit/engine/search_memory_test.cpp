// A search of a node that exists never fails for memory once its links were
// stored: links are inserted one at a time under an address-space limit until
// InsLink refuses one, the rest of the address space is then taken as well,
// and stp and stps must still succeed (on the stored lists, since the array
// form cannot be laid out) and agree with the literal model. And a first stps
// after stp has laid out the search forms still succeeds with no byte left.
// Runs in a forked child, whose limit leaves the test binary alone.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "unit/support/model_comparison.h"
#include "unit/support/reference_model.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIAPATH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIAPATH_ADDRESS_SANITIZER 1
#endif
#endif

namespace viapath {
namespace {

struct Link {
    std::int32_t id, a, b;
    double length;
    std::int32_t direction;
};

// Link k of a network over `nodes` ids: mostly two-way, every fifth one-way
// (so that the reverse graph has lists of its own), an odd negative length.
Link linkNumber(std::int32_t k, std::int32_t nodes) {
    const std::int32_t a = k % nodes;
    const std::int32_t b = static_cast<std::int32_t>((std::int64_t{k} * 7919 + 13) % nodes);
    const double length = k % 97 == 0 ? -1.0 : 1.0 + (k * 37) % 100;
    const std::int32_t direction = k % 5 == 0 ? (k % 10 == 0 ? 1 : -1) : 0;
    return Link{k, a, b, length, direction};
}

std::size_t addressSpaceBytes() {
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

bool limitAddressSpace(rlim_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Takes blocks until not even a small one is left; the blocks are returned
// when the ballast goes.
struct Ballast {
    std::vector<std::unique_ptr<char[]>> blocks;
    void takeEverything() {
        blocks.reserve(1u << 16);
        for (std::size_t size = std::size_t{1} << 20; size >= 256; size /= 4) {
            while (blocks.size() < blocks.capacity()) {
                char* p = new (std::nothrow) char[size];
                if (p == nullptr) break;
                p[0] = 1;
                blocks.emplace_back(p);
            }
        }
    }
};

// The whole scenario; returns what went wrong, "" when nothing did.
std::string searchAfterFillingMemory() {
    constexpr std::int32_t kNodes = 20000;
    Engine engine;
    std::vector<Link> stored;
    stored.reserve(1u << 20);
    std::int32_t k = 0;
    for (; k < 30000; ++k) {
        const Link l = linkNumber(k, kNodes);
        if (!engine.insLink(l.id, l.a, l.b, l.length, l.direction)) return "insLink before the limit";
        stored.push_back(l);
    }
    if (!engine.stp(1)) return "stp before the limit";  // the array form of the first links

    Ballast ballast;
    ballast.blocks.reserve(1u << 16);
    if (!limitAddressSpace(addressSpaceBytes() + (std::size_t{6} << 20))) return "setrlimit";
    const std::size_t before = stored.size();
    for (; stored.size() < stored.capacity(); ++k) {
        const Link l = linkNumber(k, kNodes);
        if (!engine.insLink(l.id, l.a, l.b, l.length, l.direction)) break;
        stored.push_back(l);
    }
    const std::size_t underLimit = stored.size() - before;
    ballast.takeEverything();
    const bool layoutFits = std::unique_ptr<char[]>(new (std::nothrow) char[1u << 16]) != nullptr;
    const std::int32_t source = stored.back().a, target = stored.back().b;
    const bool stpDone = engine.stp(source);
    const float someDistance = static_cast<float>(engine.pv(target, 1));
    const bool stpsDone = engine.stps(source, target);
    ballast.blocks.clear();
    limitAddressSpace(RLIM_INFINITY);

    if (stored.size() == stored.capacity()) return "InsLink never ran out of memory";
    if (underLimit < 1000) return "too few links under the limit: " + std::to_string(underLimit);
    if (layoutFits) return "memory was left after the ballast";
    if (!stpDone) return "stp failed on a present node";
    if (!stpsDone) return "stps failed on present nodes";

    reference::Engine model;
    for (const Link& l : stored) model.insLink(l.id, l.a, l.b, l.length, l.direction);
    model.stp(source);
    if (!reference::sameBits(someDistance, static_cast<float>(model.pv(target, 1))))
        return "stp's distance differs from the model's";
    model.stps(source, target);
    return reference::compareAnswers(engine, model, reference::modelNodeIds(model));
}

// The search forms laid out by stp, then every byte taken before the first
// stps: its searches must need nothing beyond the room insLink took.
std::string viaSearchWithNoMemoryLeft() {
    constexpr std::int32_t kNodes = 20000;
    Engine engine;
    reference::Engine model;
    for (std::int32_t k = 0; k < 30000; ++k) {
        const Link l = linkNumber(k, kNodes);
        if (!engine.insLink(l.id, l.a, l.b, l.length, l.direction)) return "insLink";
        model.insLink(l.id, l.a, l.b, l.length, l.direction);
    }
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    if (!engine.stp(ids[1])) return "stp before the limit";
    Ballast ballast;
    if (!limitAddressSpace(addressSpaceBytes() + (std::size_t{6} << 20))) return "setrlimit";
    ballast.takeEverything();
    const bool someLeft = std::unique_ptr<char[]>(new (std::nothrow) char[1u << 16]) != nullptr;
    const bool stpsDone = engine.stps(ids[2], ids[ids.size() / 2]);
    ballast.blocks.clear();
    limitAddressSpace(RLIM_INFINITY);

    if (someLeft) return "memory was left after the ballast";
    if (!stpsDone) return "stps failed on present nodes";
    model.stps(ids[2], ids[ids.size() / 2]);
    return reference::compareAnswers(engine, model, ids);
}

// Runs `scenario` in a forked child; what it returns, or why the child failed.
std::string inChild(std::string (*scenario)()) {
    int channel[2];
    if (pipe(channel) != 0) return "pipe";
    const pid_t child = fork();
    if (child < 0) return "fork";
    if (child == 0) {
        close(channel[0]);
        const std::string problem = scenario();
        const ssize_t written = write(channel[1], problem.data(), problem.size());
        _exit(written == static_cast<ssize_t>(problem.size()) ? 0 : 2);
    }
    close(channel[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "waitpid";
    if (!WIFEXITED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return "the child exited with " + std::to_string(WEXITSTATUS(status));
    return problem;
}

TEST(SearchMemory, SearchesSucceedAfterInsertionsFilledTheAddressSpace) {
#ifdef VIAPATH_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
    EXPECT_EQ(inChild(searchAfterFillingMemory), "");
#endif
}

TEST(SearchMemory, FirstViaSearchSucceedsWithNoMemoryLeft) {
#ifdef VIAPATH_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
    EXPECT_EQ(inChild(viaSearchWithNoMemoryLeft), "");
#endif
}

}  // namespace
}  // namespace viapath
