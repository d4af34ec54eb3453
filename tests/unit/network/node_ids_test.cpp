// The id index: small non-negative ids in the direct array, all others in
// the hash table, and ids that move from one to the other when the direct
// range widens.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "network/node_index.h"

namespace viapath {
namespace {

NodeIndex add(NodeIds& ids, std::int32_t id) {
    ids.reserveRoom(1, id, id);
    bool created = false;
    return ids.findOrAdd(id, created);
}

TEST(NodeIds, EveryIdKeepsItsIndexAsTheDirectRangeWidens) {
    NodeIds ids;
    // Far beyond the direct range at first, then inside it once enough
    // nodes exist: it must move from the hash table without losing its index.
    const std::vector<std::int32_t> order = {
        50000, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
        0, 1, 7, 4095};
    std::vector<NodeIndex> index;
    for (const std::int32_t id : order) index.push_back(add(ids, id));
    for (std::int32_t id = 10; id < 13000; ++id) add(ids, id);
    add(ids, 50001);  // now within a few entries per node: widens past 50000

    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(ids.find(order[k]), index[k]) << order[k];
        EXPECT_EQ(ids.id(index[k]), order[k]);
    }
    for (std::int32_t id = 10; id < 13000; ++id) ASSERT_EQ(ids.id(ids.find(id)), id);
    for (const std::int32_t absent : {2, 9, 13000, 49999, 50002, -2, 1 << 30})
        EXPECT_EQ(ids.find(absent), kNoNode) << absent;
}

TEST(NodeIds, RepeatedIdsAreFoundNotCreated) {
    NodeIds ids;
    for (const std::int32_t id : {3, -3, 3, 100000000, -3, 100000000}) {
        const std::size_t before = ids.size();
        ids.reserveRoom(1, id, id);
        bool created = false;
        const NodeIndex v = ids.findOrAdd(id, created);
        EXPECT_EQ(created, ids.size() == before + 1) << id;
        EXPECT_EQ(ids.id(v), id);
    }
    EXPECT_EQ(ids.size(), 3u);
}

}  // namespace
}  // namespace viapath
