// Bytes as the text input of `viapath convert`: DIMACS, PACE or CSV, plain or
// compressed. The first byte chooses how the rest reaches the reader: as it
// is (so damaged compressed data too), or packed with gzip or xz first (so
// the decoders see whole streams of any text). A conversion either fails with
// a message or gives links that a topology file stores and gives back whole.
#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli.h"
#include "inputs/converters.h"
#include "outputs/output_file.h"
#include "tool_fuzz.h"

namespace {

std::string gzipped(const std::uint8_t* data, std::size_t size) {
    z_stream s{};
    TOOL_FUZZ_EXPECT(deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK, "deflateInit2");
    std::string out(deflateBound(&s, size) + 64, '\0');
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    TOOL_FUZZ_EXPECT(deflate(&s, Z_FINISH) == Z_STREAM_END, "deflate");
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string xzed(const std::uint8_t* data, std::size_t size) {
    std::string out(lzma_stream_buffer_bound(size), '\0');
    std::size_t written = 0;
    TOOL_FUZZ_EXPECT(lzma_easy_buffer_encode(0, LZMA_CHECK_CRC32, nullptr, data, size,
                                   reinterpret_cast<std::uint8_t*>(&out[0]), &written, out.size()) == LZMA_OK,
           "lzma_easy_buffer_encode");
    out.resize(written);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string in = viapath::fuzz::toolScratchPath() + ".in";
    const std::string topo = viapath::fuzz::toolScratchPath() + ".topo";
    std::string bytes;
    switch (data[0] % 3) {
        case 0: bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1); break;
        case 1: bytes = gzipped(data + 1, size - 1); break;
        default: bytes = xzed(data + 1, size - 1); break;
    }
    viapath::fuzz::writeScratch(in, bytes.data(), bytes.size());
    tool::Conversion c;
    try {
        tool::TextInput input(in);
        c = tool::convertText(input);
    } catch (const tool::Failure& f) {
        TOOL_FUZZ_EXPECT(f.status == tool::kFailed && !f.message.empty(), "a failure gives a message");
        return 0;
    }
    TOOL_FUZZ_EXPECT(c.format == "dimacs" || c.format == "pace" || c.format == "csv", "a known format");
    for (std::size_t k = 0; k < c.links.size(); ++k) {
        const tool::Link& l = c.links[k];
        TOOL_FUZZ_EXPECT(tool::validDirection(l.direction), "every link has a valid direction");
        TOOL_FUZZ_EXPECT(tool::usableLength(l.length), "every length is usable");
        if (c.format != "csv") {
            TOOL_FUZZ_EXPECT(l.linkId == static_cast<std::int32_t>(k + 1), "DIMACS and PACE number their links");
            TOOL_FUZZ_EXPECT(l.nodeA >= 1 && l.nodeA <= c.declaredNodes && l.nodeB >= 1 && l.nodeB <= c.declaredNodes,
                   "node ids within the p line's count");
        }
    }
    // What is converted is stored and read back whole.
    {
        tool::OutputFile out(topo);
        tool::writeTopologyFile(out, c.links);
    }
    std::vector<tool::Link> back;
    const tool::TopologyReport r = tool::inspectTopologyFile(topo, &back);
    TOOL_FUZZ_EXPECT(!r.damaged() && r.records == static_cast<std::int64_t>(c.links.size()), "the file holds every link");
    TOOL_FUZZ_EXPECT(r.nodes == tool::countNodes(c.links) && r.headerNodes == r.nodes, "node counts agree");
    for (std::size_t k = 0; k < back.size(); ++k) {
        const tool::Link &a = back[k], &b = c.links[k];
        TOOL_FUZZ_EXPECT(a.linkId == b.linkId && a.nodeA == b.nodeA && a.nodeB == b.nodeB && a.direction == b.direction &&
                   (a.length == b.length),
               "records read back as written");
    }
    return 0;
}
