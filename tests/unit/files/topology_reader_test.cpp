// The topology reader against the network that the same links give when
// inserted one by one.
#include <gtest/gtest.h>

#include <climits>

#include "files/topology_reader.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using namespace testing_files;

// The fixed start of a topology file: bytes 0 to 3 hold the node count and bytes 4 to 7 the link
// count. The two values are written as given, so a case can claim a link count that its records
// don't match.
std::vector<unsigned char> header(std::int32_t nodeCount, std::int32_t linkCount) {
    std::vector<unsigned char> v;
    putInt32(v, nodeCount);
    putInt32(v, linkCount);
    return v;
}

// Appends the fields one by one, so no struct padding gets in. A record takes 4 + 4 + 4 + 8 + 4 =
// 24 bytes, and the truncation sizes in readCases() depend on that.
void putRecord(std::vector<unsigned char>& v, const Link& l) {
    putInt32(v, l.linkId);
    putInt32(v, l.nodeA);
    putInt32(v, l.nodeB);
    putDouble(v, l.length);
    putInt32(v, l.direction);
}

// Builds a well-formed file, with the link count taken from the list. Cases that need a damaged
// file cut or patch the bytes afterwards.
std::vector<unsigned char> topologyFile(std::int32_t nodeCount, const std::vector<Link>& links) {
    std::vector<unsigned char> v = header(nodeCount, static_cast<std::int32_t>(links.size()));
    for (const Link& l : links) putRecord(v, l);
    return v;
}

// Covers each direction value, a negative and a zero node id, a self-loop, a second link from 1 to
// 2, and a huge and a negative length. The links name five nodes (-7, 0, 1, 2, 3).
const std::vector<Link> kSample = {
    {10, 1, 2, 2.5, 1}, {11, 2, 3, 1.25, -1}, {12, -7, 1, 0.1, 0}, {13, 3, 3, 4.0, 1},
    {14, 1, 2, 1e300, 1}, {15, 0, 2, -3.0, 1},
};

// One input file with the result its load must report. The links in gives come on top of
// kExisting, so an empty list means the read adds nothing.
struct ReadCase {
    const char* name;
    std::vector<unsigned char> bytes;
    TopologyLoad expected;
    std::vector<Link> gives;  // what the network must hold afterwards
};

std::vector<ReadCase> readCases() {
    std::vector<ReadCase> cases;
    cases.push_back({"header only", header(5, 0), TopologyLoad::kLoaded, {}});
    cases.push_back({"negative count", header(5, -3), TopologyLoad::kLoaded, {}});
    {
        auto b = header(0, INT_MIN);
        putRecord(b, kSample[0]);  // never read
        cases.push_back({"most negative count", b, TopologyLoad::kLoaded, {}});
    }
    cases.push_back({"sample", topologyFile(4, kSample), TopologyLoad::kLoaded, kSample});
    // The header's node count must not affect the result, whether it is zero, negative or far
    // above the nodes used.
    for (std::int32_t nodeCount : {0, -1, 1000000, INT_MAX})
        cases.push_back({"any nodeCount", topologyFile(nodeCount, kSample), TopologyLoad::kLoaded,
                         kSample});
    // Only directions -1, 0 and 1 are taken. A record with another value is passed over without
    // failing the load, so links 2 and 5 remain.
    cases.push_back({"bad directions skipped",
                     topologyFile(3, {{1, 1, 2, 1.0, 2}, {2, 5, 6, 1.0, 1}, {3, 8, 9, 1.0, -2},
                                      {4, 6, 7, 1.0, INT_MIN}, {5, 7, 5, 1.0, -1}}),
                     TopologyLoad::kLoaded,
                     {{2, 5, 6, 1.0, 1}, {5, 7, 5, 1.0, -1}}});
    cases.push_back({"direction 0", topologyFile(2, {{9, 4, 5, 3.0, 0}}), TopologyLoad::kLoaded,
                     {{9, 4, 5, 3.0, 0}}});
    {
        auto b = topologyFile(4, kSample);
        // 30 bytes are more than a whole 24-byte record, so a reader that ran past the link count
        // would find one to insert.
        for (int i = 0; i < 30; ++i) b.push_back(0xAB);
        cases.push_back({"trailing bytes ignored", b, TopologyLoad::kLoaded, kSample});
    }
    {
        auto b = topologyFile(4, kSample);
        // Byte 4 is the low byte of the link count, so this turns 6 into 2.
        b[4] = 2;  // linkCount 2 of 6 records: the rest are trailing bytes
        cases.push_back({"fewer records claimed", b, TopologyLoad::kLoaded,
                         {kSample[0], kSample[1]}});
    }
    for (std::size_t size : {0, 3, 7}) {
        auto b = topologyFile(4, kSample);
        b.resize(size);
        cases.push_back({"truncated inside the header", b, TopologyLoad::kTruncated, {}});
    }
    // The sizes are 9 + 120 - 0 at most one byte into a record, then midway and one byte short: 9,
    // 129, 140 and 151 of 152 bytes. Whole records ahead of the cut must not be inserted either.
    for (std::size_t size : {8 + 1, 8 + 24 * 5 + 1, 8 + 24 * 5 + 12, 8 + 24 * 6 - 1}) {
        auto b = topologyFile(4, kSample);
        b.resize(size);
        cases.push_back({"truncated inside a record", b, TopologyLoad::kTruncated, {}});
    }
    {
        auto b = topologyFile(4, kSample);
        b[4] = 7;  // one record more than present
        cases.push_back({"one record missing", b, TopologyLoad::kTruncated, {}});
    }
    {
        // The claimed records would need about 51.5 billion bytes, more than 32 bits can count.
        // The one record present must not be inserted.
        auto b = header(1, INT_MAX);
        putRecord(b, kSample[0]);
        cases.push_back({"huge claimed count", b, TopologyLoad::kTruncated, {}});
    }
    return cases;
}

// A network that is there before every read: reads add to it.
const std::vector<Link> kExisting = {{1, 1, 9, 1.0, 1}, {2, 9, 4, 2.0, 0}};

TEST(TopologyReader, GivesTheNetworkOfItsRecords) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        TempPath path("topo");
        writeBytes(path.c_str(), c.bytes);

        Engine loaded;
        insertAll(loaded, kExisting);
        Engine expected;
        insertAll(expected, kExisting);
        insertAll(expected, c.gives);

        // The networks are compared before readTopologyFile() runs, because that second read of
        // the same file inserts its links again.
        EXPECT_EQ(loadTopologyFile(loaded.network(), path.c_str()), c.expected);
        EXPECT_EQ(describe(loaded.network()), describe(expected.network()));
        EXPECT_EQ(readTopologyFile(loaded.network(), path.c_str()) , c.expected == TopologyLoad::kLoaded);
    }
}

TEST(TopologyReader, LeavesSearchResultsOfExistingNodes) {
    Engine e;
    insertAll(e, kExisting);
    ASSERT_TRUE(e.stp(1));
    TempPath path("topo");
    writeBytes(path.c_str(), topologyFile(2, {{5, 4, 77, 1.0, 1}}));
    ASSERT_EQ(loadTopologyFile(e.network(), path.c_str()), TopologyLoad::kLoaded);
    // The search ran before the load and isn't repeated. Node 4 keeps its path 1, 9, 4 of length
    // 1.0 + 2.0 = 3.0, although the file attached a new link to it.
    EXPECT_EQ(e.pi(4, 1), 9);
    EXPECT_EQ(e.pv(4, 1), 3.0);
}

TEST(TopologyReader, MissingFileChangesNothing) {
    Engine e;
    insertAll(e, kExisting);
    const std::string before = describe(e.network());
    TempPath path("absent");
    EXPECT_EQ(loadTopologyFile(e.network(), path.c_str()), TopologyLoad::kCannotOpen);
    EXPECT_EQ(loadTopologyFile(e.network(), nullptr), TopologyLoad::kCannotOpen);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readTopologyFile(e.network(), path.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No such file!\n");
    EXPECT_EQ(describe(e.network()), before);
}

TEST(TopologyReader, TwoFilesInARowKeepBoth) {
    const std::vector<Link> first = {{1, 1, 2, 1.0, 1}, {2, 2, 3, 1.0, 0}};
    // The last link repeats one from the first file exactly, and must act like a second insertion
    // of it.
    const std::vector<Link> second = {{3, 3, 4, 2.0, -1}, {1, 1, 2, 1.0, 1}};
    TempPath a("topo"), b("topo");
    writeBytes(a.c_str(), topologyFile(3, first));
    writeBytes(b.c_str(), topologyFile(3, second));
    Engine loaded;
    ASSERT_TRUE(readTopologyFile(loaded.network(), a.c_str()));
    ASSERT_TRUE(readTopologyFile(loaded.network(), b.c_str()));
    Engine expected;
    insertAll(expected, first);
    insertAll(expected, second);
    EXPECT_EQ(describe(loaded.network()), describe(expected.network()));
    EXPECT_EQ(loaded.linkId(1, 2, 1), 1);
}

TEST(TopologyReader, LoadsARealRoadNetwork) {
    // rome99 as a topology file: one-way arcs, ids by position.
    std::ifstream in(VIAPATH_TEST_DATA "/rome99.gr");
    ASSERT_TRUE(in) << VIAPATH_TEST_DATA "/rome99.gr";
    std::vector<Link> links;
    std::string tag;
    while (in >> tag) {
        if (tag == "a") {
            // The id is the position counted from 1, taken before the link is appended.
            Link l{static_cast<std::int32_t>(links.size() + 1), 0, 0, 0.0, 1};
            in >> l.nodeA >> l.nodeB >> l.length;
            links.push_back(l);
        } else {
            // Drops the rest of a line that isn't an arc, so its words aren't taken for tags.
            std::getline(in, tag);
        }
    }
    ASSERT_EQ(links.size(), 4444u);
    TempPath path("rome");
    writeBytes(path.c_str(), topologyFile(3353, links));
    Engine loaded;
    ASSERT_TRUE(readTopologyFile(loaded.network(), path.c_str()));
    Engine expected;
    insertAll(expected, links);
    EXPECT_EQ(describe(loaded.network()), describe(expected.network()));
}

}  // namespace
}  // namespace viapath
