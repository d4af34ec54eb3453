// viapath_read_topology against files built byte by byte: the report's
// counts as worked out by hand for each file, the network the same as
// ReadTopoFile's reader gives and as the records inserted one by one, and
// failures told by status and reason, never by the notice.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ext/last_error.h"
#include "ext/topology_call.h"
#include "files/topology_reader.h"
#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using namespace testing_files;

// Node ids 1, 2, 3 and -7.
const std::vector<Link> kRecords = {{10, 1, 2, 2.5, 1}, {11, 2, 3, 1.25, -1}, {12, -7, 1, 0.1, 0}};
// Before every read (nodes 1, 9, 4): the reader adds to it.
const std::vector<Link> kExisting = {{1, 1, 9, 1.0, 1}, {2, 9, 4, 2.0, 0}};

// The counts a case expects, in the report's terms.
struct Expected {
    // Checked by the tests against the call's return value; expectReport does not look at it, as
    // the report has no such field.
    int status;
    // headerLinks is the count as the file claims it, even when it is negative or far beyond what
    // follows.
    std::int32_t headerComplete, headerLinks;
    // records counts whole records read, and bad those with a direction outside -1 to 1. A file
    // cut short stores nothing, so two whole records can go with stored 0.
    std::int64_t records, stored, bad, missing;
    std::uint64_t trailing;
    // partial is the number of bytes of an unfinished header or record: 5 for a file cut at byte
    // 5, 10 for one cut ten bytes into a record.
    std::int32_t trailingKnown, partial;
    // Includes the nodes there before the read: kExisting has 3, and kRecords shares node 1 with
    // it, giving 3 + 4 - 1 = 6.
    std::int64_t networkNodes;
};

// One file and what reading it must do. `gives` has to match expected.stored, since the links
// inserted by hand from it are compared with the loaded network.
struct ReportCase {
    const char* name;
    std::vector<unsigned char> bytes;
    Expected expected;
    std::vector<Link> gives;  // what the network holds beyond kExisting afterwards
};

// Keeps the first `size` bytes. The size must not exceed the file's, or resize would pad it with
// zeros instead of cutting.
std::vector<unsigned char> cut(std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<unsigned char> withTail(std::vector<unsigned char> bytes, std::size_t extra) {
    bytes.insert(bytes.end(), extra, 0x5A);
    return bytes;
}

// Sizes follow from a header of 8 bytes and records of 24. The whole file is 8 + 3 * 24 = 80
// bytes; when its header claims one record, 80 - 8 - 24 = 48 bytes are left as trailing.
std::vector<ReportCase> reportCases() {
    const auto whole = topologyBytes(kRecords, 3, 4);
    // The bad records stand between good ones, so the reader must go on after them. Their nodes 5,
    // 6 and 8 must not appear either: the node count stays 6, as for the complete file.
    const std::vector<Link> badMixed = {kRecords[0], {13, 5, 6, 1.0, 2}, kRecords[1], {14, 3, 8, 1.0, -5},
                                        kRecords[2]};
    // status, header complete, header links, records, stored, bad, missing, trailing, known, partial, nodes
    return {
        {"complete", whole, {VIAPATH_OK, 1, 3, 3, 3, 0, 0, 0, 1, 0, 6}, kRecords},
        {"empty file", {}, {VIAPATH_E_FORMAT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {}},
        {"cut in the header", cut(whole, 5), {VIAPATH_E_FORMAT, 0, 0, 0, 0, 0, 0, 0, 0, 5, 3}, {}},
        {"cut in a record", cut(whole, 8 + 2 * 24 + 10), {VIAPATH_E_FORMAT, 1, 3, 2, 0, 0, 1, 0, 0, 10, 3}, {}},
        {"a record missing", cut(whole, 8 + 2 * 24), {VIAPATH_E_FORMAT, 1, 3, 2, 0, 0, 1, 0, 0, 0, 3}, {}},
        {"huge claim", topologyBytes({kRecords[0]}, INT_MAX, 2),
         {VIAPATH_E_FORMAT, 1, INT_MAX, 1, 0, 0, INT_MAX - 1, 0, 0, 0, 3}, {}},
        {"bad directions", topologyBytes(badMixed, 5, 7), {VIAPATH_OK, 1, 5, 5, 3, 2, 0, 0, 1, 0, 6}, kRecords},
        {"trailing bytes", withTail(whole, 7), {VIAPATH_OK, 1, 3, 3, 3, 0, 0, 7, 1, 0, 6}, kRecords},
        {"fewer records claimed", topologyBytes(kRecords, 1, 2),
         {VIAPATH_OK, 1, 1, 1, 1, 0, 0, 48, 1, 0, 4}, {kRecords[0]}},
        {"negative count", topologyBytes({kRecords[0]}, -3, 2), {VIAPATH_OK, 1, -3, 0, 0, 0, 0, 24, 1, 0, 3}, {}},
        {"header only", topologyBytes({}, 0, 9), {VIAPATH_OK, 1, 0, 0, 0, 0, 0, 0, 1, 0, 3}, {}},
    };
}

// Compares the fields that Expected covers. header_nodes is not among them and is checked by the
// test that has the file's bytes.
void expectReport(const viapath_topology_report& r, const Expected& e) {
    EXPECT_EQ(r.size, sizeof r);
    EXPECT_EQ(r.header_complete, e.headerComplete);
    EXPECT_EQ(r.header_links, e.headerLinks);
    EXPECT_EQ(r.records, e.records);
    EXPECT_EQ(r.links_stored, e.stored);
    EXPECT_EQ(r.bad_direction, e.bad);
    EXPECT_EQ(r.missing_records, e.missing);
    EXPECT_EQ(r.trailing_bytes, e.trailing);
    EXPECT_EQ(r.trailing_known, e.trailingKnown);
    EXPECT_EQ(r.partial_bytes, e.partial);
    EXPECT_EQ(r.network_nodes, e.networkNodes);
}

viapath_topology_report freshReport() {
    viapath_topology_report r;
    std::memset(&r, 0xEE, sizeof r);  // every field must be written
    r.size = sizeof r;
    return r;
}

// Loads the same bytes in two ways and inserts the expected links in a third, all on top of
// kExisting. Equal descriptions show that the reporting call loads what the plain reader does, and
// that both match the hand-made list.
TEST(TopologyReport, CountsWhatTheFileHoldsAndLoadsAsReadTopoFile) {
    for (const ReportCase& c : reportCases()) {
        SCOPED_TRACE(c.name);
        TempPath path("topo");
        writeBytes(path.c_str(), c.bytes);

        Engine reported, byReader, byHand;
        for (Engine* e : {&reported, &byReader, &byHand}) insertAll(*e, kExisting);
        insertAll(byHand, c.gives);

        viapath_topology_report r = freshReport();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ext::readTopology(reported, path.c_str(), &r), c.expected.status);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        expectReport(r, c.expected);
        // The node count is reported once the whole 8-byte header is there. A file cut at 5 bytes
        // already holds these first four, yet the report must say 0.
        EXPECT_EQ(r.header_nodes, c.bytes.size() >= 8 ? int32At(c.bytes, 0) : 0);
        // The reason is empty exactly when the call succeeds. The "bad directions" case follows
        // several failures, so a success must also clear the earlier reason.
        EXPECT_EQ(std::string(ext::lastError()).empty(), c.expected.status == VIAPATH_OK) << ext::lastError();

        EXPECT_EQ(readTopologyFile(byReader.network(), path.c_str()), c.expected.status == VIAPATH_OK);
        EXPECT_EQ(describe(reported.network()), describe(byReader.network()));
        EXPECT_EQ(describe(reported.network()), describe(byHand.network()));
    }
}

// Cuts the file at byte 6, inside the header, and at byte 8 + 24 + 3 = 35, which leaves one whole
// record and 3 bytes of the second. The texts are compared in full, so a change of wording must be
// made here too.
TEST(TopologyReport, SaysWhereTheFileIsCutShort) {
    const auto whole = topologyBytes(kRecords, 3, 4);
    TempPath header("topo"), record("topo");
    writeBytes(header.c_str(), cut(whole, 6));
    writeBytes(record.c_str(), cut(whole, 8 + 24 + 3));
    Engine e;
    EXPECT_EQ(ext::readTopology(e, header.c_str(), nullptr), VIAPATH_E_FORMAT);
    EXPECT_EQ(ext::lastError(), std::string(header.c_str()) + " is cut short in its header: 6 of 8 bytes");
    EXPECT_EQ(ext::readTopology(e, record.c_str(), nullptr), VIAPATH_E_FORMAT);
    EXPECT_EQ(ext::lastError(),
              std::string(record.c_str()) + " is cut short in its records: 1 of 3 complete, 3 bytes of the next");
}

// A missing file and a directory: VIAPATH_E_IO with the system's reason, no
// notice, the network as it was, and the report's counts all zero.
TEST(TopologyReport, FilesThatCannotBeReadGiveTheSystemsReason) {
    TempPath missing("absent");
    TempPath dir("dir");
    // TempPath gives a name without making the file, so mkdir can use it. A directory fails at
    // reading and not at opening, which is why its reason begins with "cannot read".
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    struct Case {
        const char* path;
        std::string reason;
    };
    for (const Case& c : {Case{missing.c_str(), std::string("cannot open ") + missing.c_str() + ": " +
                                                    std::strerror(ENOENT)},
                          Case{dir.c_str(), std::string("cannot read ") + dir.c_str() + ": " +
                                                std::strerror(EISDIR)}}) {
        SCOPED_TRACE(c.path);
        Engine e;
        insertAll(e, kExisting);
        const std::string before = describe(e.network());
        viapath_topology_report r = freshReport();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ext::readTopology(e, c.path, &r), VIAPATH_E_IO);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ext::lastError(), c.reason);
        // The node count is the exception to the zeros: it still tells the 3 nodes the network
        // held before the call.
        expectReport(r, {VIAPATH_E_IO, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3});
        EXPECT_EQ(describe(e.network()), before);
    }
    ::rmdir(dir.c_str());
}

// The size the host fills in decides how much may be written: too small is refused, and a longer
// one is served with zeros in the part this library does not know.
TEST(TopologyReport, TheSizeFieldGuardsTheLayout) {
    TempPath path("topo");
    writeBytes(path.c_str(), topologyBytes(kRecords, 3, 4));

    Engine e;
    EXPECT_EQ(ext::readTopology(e, path.c_str(), nullptr), VIAPATH_OK) << "the report is optional";
    EXPECT_EQ(e.linkId(1, 2, 1), 10);

    Engine small;
    viapath_topology_report r = freshReport();
    // One byte under the minimum, the nearest size that must be refused.
    r.size = VIAPATH_TOPOLOGY_REPORT_MIN_SIZE - 1;
    EXPECT_EQ(ext::readTopology(small, path.c_str(), &r), VIAPATH_E_ARGUMENT);
    EXPECT_EQ(small.network().nodes().size(), 0u) << "nothing read";
    // A fresh report holds the 0xEE pattern, so an equal field was left untouched.
    EXPECT_EQ(r.records, freshReport().records) << "nothing written";
    EXPECT_EQ(ext::readTopology(small, nullptr, nullptr), VIAPATH_E_ARGUMENT);

    // A host with a later, longer layout: the fields beyond this one are zeroed.
    struct Longer {
        viapath_topology_report known;
        std::int64_t later[2];
    } longer;
    // The pattern also covers `later`, so the zeros expected there must come from the call.
    std::memset(&longer, 0xEE, sizeof longer);
    longer.known.size = sizeof longer;
    Engine big;
    EXPECT_EQ(ext::readTopology(big, path.c_str(), &longer.known), VIAPATH_OK);
    // The host's size is kept and not replaced by the library's own, smaller one.
    EXPECT_EQ(longer.known.size, sizeof longer);
    EXPECT_EQ(longer.known.records, 3);
    EXPECT_EQ(longer.later[0], 0);
    EXPECT_EQ(longer.later[1], 0);
}

// Through the built shared library, as a host calls it: exported, loads the
// network ReadTopoFile would, and shows no notice where ReadTopoFile shows one.
TEST(TopologyReport, ExportedWithoutTheNotice) {
    testing_ext::ExtLibrary x;
    ASSERT_TRUE(x.open());
    // Taking the pointer type from the header's declaration keeps the cast in step with the
    // signature, as dlsym itself checks no types.
    const auto readTopology = reinterpret_cast<decltype(&viapath_read_topology)>(
        dlsym(x.handle, "viapath_read_topology"));
    const auto readTopoFile = reinterpret_cast<decltype(&ReadTopoFile)>(dlsym(x.handle, "ReadTopoFile"));
    const auto linkId = reinterpret_cast<decltype(&LinkID)>(dlsym(x.handle, "LinkID"));
    ASSERT_TRUE(readTopology && readTopoFile && linkId);

    TempPath missing("absent"), path("topo");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readTopology(missing.c_str(), nullptr), VIAPATH_E_IO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(x.viapath_last_error(),
              std::string("cannot open ") + missing.c_str() + ": " + std::strerror(ENOENT));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readTopoFile(missing.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No such file!\n");

    writeBytes(path.c_str(), topologyBytes(kRecords, 3, 4));
    viapath_topology_report r = freshReport();
    EXPECT_EQ(readTopology(path.c_str(), &r), VIAPATH_OK);
    EXPECT_STREQ(x.viapath_last_error(), "");
    // 4 nodes and not 6: the default network starts empty here, without kExisting, and the failed
    // reads above added nothing.
    expectReport(r, {VIAPATH_OK, 1, 3, 3, 3, 0, 0, 0, 1, 0, 4});
    EXPECT_EQ(linkId(1, 2, 1), 10);
    // Record 11 has tail 2, head 3 and direction -1, so it is found from 3 to 2.
    EXPECT_EQ(linkId(3, 2, 1), 11);
    EXPECT_EQ(linkId(1, -7, 1), 12);
    EXPECT_EQ(linkId(-7, 1, -1), 12);
    ASSERT_TRUE(x.stp(1));
    EXPECT_EQ(x.pv(2, 1), 2.5);
    // 0.1 is not exact in binary and the length is held as float32, so the distance is 0.1f
    // widened to double; 2.5 above is exact in both.
    EXPECT_EQ(x.pv(-7, 1), static_cast<double>(0.1f));
}

}  // namespace
}  // namespace viapath
