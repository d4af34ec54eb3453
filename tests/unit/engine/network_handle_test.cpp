// The library's own view of a handle: its network and its change counter,
// which moves on with every insertion and every load that stores links, and
// with nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "engine/network_handle.h"
#include "network/network.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using testing_files::TempPath;
using testing_files::topologyBytes;
using testing_files::writeBytes;

TEST(NetworkHandle, TheChangeCounterMovesWithEveryChangeAndNothingElse) {
    viapath_network net;
    Engine& e = net.engine;
    // Only differences from this reading count, so the test assumes no particular starting value.
    std::uint64_t last = generationOf(net);
    // Each call also takes the current value as the new baseline, so a check covers just the steps
    // since the previous call. Leaving one out would blame its change on the next step.
    const auto moved = [&] {
        const std::uint64_t now = generationOf(net);
        const bool changed = now != last;
        last = now;
        return changed;
    };
    EXPECT_TRUE(e.insLink(1, 1, 2, 1.0, 0));
    EXPECT_TRUE(moved()) << "insertion";
    // Direction 2 is what gets this link refused; the accepted links here use 0 or 1.
    EXPECT_FALSE(e.insLink(2, 1, 3, 1.0, 2));
    EXPECT_FALSE(moved()) << "a refused link changes nothing";
    EXPECT_TRUE(e.stp(1));
    EXPECT_GE(e.pv(2, 1), 0.0);
    e.posToId(1.0, 2.0);
    EXPECT_FALSE(moved()) << "searches and queries";

    std::vector<LinkInput> links = {{3, 2, 3, 1.0f, 1}};
    EXPECT_TRUE(e.addLinks(links));
    EXPECT_TRUE(moved()) << "bulk insertion";
    EXPECT_EQ(networkOf(net).nodes().size(), 3u);

    TempPath file("handle_generation");
    // Nothing has been written to this path yet, so the load fails at opening, before any link
    // could be stored.
    EXPECT_EQ(e.loadTopology(file.c_str(), nullptr), TopologyLoad::kCannotOpen);
    EXPECT_FALSE(moved()) << "a load that failed";
    writeBytes(file.c_str(), topologyBytes({{4, 3, 4, 1.0, 0}}, 1));
    EXPECT_EQ(e.loadTopology(file.c_str(), nullptr), TopologyLoad::kLoaded);
    EXPECT_TRUE(moved()) << "load";
    writeBytes(file.c_str(), topologyBytes({{5, 4, 5, 1.0, 0}}, 1));
    EXPECT_TRUE(e.readTopoFile(file.c_str()));
    EXPECT_TRUE(moved()) << "ReadTopoFile";
    // Nodes 1 to 5: the two loads brought in 4 and 5 and kept the earlier three, so loading adds
    // to the network instead of replacing it.
    EXPECT_EQ(networkOf(net).nodes().size(), 5u);
}

TEST(NetworkHandle, TheDefaultNetworkIsOneObject) {
    // Compares addresses, since equal contents would not prove that both calls return the same
    // object.
    EXPECT_EQ(&defaultNetwork(), &defaultNetwork());
    const viapath_network& d = defaultNetwork();
    EXPECT_EQ(&networkOf(d), &d.engine.network());
}

}  // namespace
}  // namespace viapath
