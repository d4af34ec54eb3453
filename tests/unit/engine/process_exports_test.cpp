// The exported C functions of the built shared library, loaded into this
// process on purpose: right after load the process-wide engine is empty, the
// exports report through their results alone, and unloading and loading
// again starts from an empty network and registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "viapath.h"

namespace viapath {
namespace {

struct Exports {
    void* handle = nullptr;
    decltype(&::InsLink) insLink = nullptr;
    decltype(&::stp) stp = nullptr;
    decltype(&::stps) stps = nullptr;
    decltype(&::pi) pi = nullptr;
    decltype(&::pv) pv = nullptr;
    decltype(&::LinkID) linkId = nullptr;
    decltype(&::PosToID) posToId = nullptr;

    template <class F>
    void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle, name));
    }

    bool open() {
        handle = dlopen(VIAPATH_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        bind(insLink, "InsLink");
        bind(stp, "stp");
        bind(stps, "stps");
        bind(pi, "pi");
        bind(pv, "pv");
        bind(linkId, "LinkID");
        bind(posToId, "PosToID");
        return insLink && stp && stps && pi && pv && linkId && posToId;
    }
};

// Checks that only read (or fail without changing anything) on a fresh
// library, then a first use of every part.
void expectFreshLibrary(const Exports& x) {
    for (const int s : {0, 1, -1, 2147483647}) EXPECT_EQ(x.stp(s), 0) << s;
    EXPECT_EQ(x.stps(1, 2), 0);
    EXPECT_EQ(x.linkId(1, 2, 1), -1);
    for (const int mode : {1, -1, 0}) {
        EXPECT_EQ(x.pi(5, mode), -2) << mode;
        EXPECT_EQ(x.pv(5, mode), -1.0) << mode;
    }
    EXPECT_EQ(x.pi(0, 0), 0);
    EXPECT_EQ(x.pi(0, 1), -1);
    EXPECT_EQ(x.pv(0, 0), -1.0);
    EXPECT_EQ(x.insLink(7, 1, 2, 3.0, 2), 0);
    EXPECT_EQ(x.pi(1, 1), -2);
    EXPECT_EQ(x.posToId(0.5, 0.5), 1);
}

TEST(ProcessExports, FreshAfterLoadAndAgainAfterReload) {
    Exports x;
    ASSERT_TRUE(x.open()) << dlerror();
    for (const char* name : {"ReadTopoFile", "SaveStpFile"})
        EXPECT_NE(dlsym(x.handle, name), nullptr) << name;
    expectFreshLibrary(x);

    // Use it: one link, a ranking, a second coordinate pair.
    EXPECT_EQ(x.insLink(7, 1, 2, 3.0, 1), 1);
    EXPECT_EQ(x.linkId(1, 2, 1), 7);
    EXPECT_EQ(x.stps(1, 2), 1);
    EXPECT_EQ(x.pi(2, 1), 1);
    EXPECT_EQ(x.pv(2, 1), 3.0);
    EXPECT_EQ(x.pi(0, 0), 1);
    EXPECT_EQ(x.pi(0, 1), 2);
    EXPECT_EQ(x.posToId(0.5, 0.5), 1);
    EXPECT_EQ(x.posToId(1.5, 0.5), 2);

    ASSERT_EQ(dlclose(x.handle), 0);
    if (dlopen(VIAPATH_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr)
        GTEST_SKIP() << "the loader kept the library loaded; reload not testable here";

    Exports again;
    ASSERT_TRUE(again.open()) << dlerror();
    expectFreshLibrary(again);
    dlclose(again.handle);
}

}  // namespace
}  // namespace viapath
