// Arbitrary bytes as a topology file, loaded into a fresh Engine. The result
// and the network must be what the bytes say: a file shorter than its header
// and link count promise loads nothing and gives false; otherwise every
// record with direction 1, -1 or 0 is one link, in file order, and the result
// is true. Then searches run on what was loaded, all invariants checked.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/little_endian.h"
#include "engine/engine.h"
#include "engine_model.h"
#include "files/topology_reader.h"

using viapath::fuzz::EngineModel;

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/viapath_fuzz_topology_" +
               std::to_string(::getpid()) + ".bin";
    }();
    return path;
}

void writeFile(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    VIAPATH_FUZZ_EXPECT(f != nullptr, "cannot write %s", scratchPath().c_str());
    VIAPATH_FUZZ_EXPECT(size == 0 || std::fwrite(data, 1, size, f) == size, "short write");
    VIAPATH_FUZZ_EXPECT(std::fclose(f) == 0, "cannot close %s", scratchPath().c_str());
}

void removeScratch() { std::remove(scratchPath().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile(data, size);
    viapath::Engine engine;
    EngineModel model(engine);
    const bool got = viapath::readTopologyFile(engine.network(), scratchPath().c_str());

    bool expected = size >= 8;
    if (expected) {
        const std::int32_t linkCount = viapath::loadLEInt32(data + 4);
        const std::size_t count = linkCount > 0 ? static_cast<std::size_t>(linkCount) : 0;
        expected = (size - 8) / 24 >= count;
        for (std::size_t k = 0; expected && k < count; ++k) {
            const std::uint8_t* r = data + 8 + 24 * k;
            const std::int32_t direction = viapath::loadLEInt32(r + 20);
            if (direction != 1 && direction != -1 && direction != 0) continue;
            model.recordLink(viapath::loadLEInt32(r), viapath::loadLEInt32(r + 4),
                             viapath::loadLEInt32(r + 8), viapath::loadLEDouble(r + 12),
                             direction);
        }
    }
    VIAPATH_FUZZ_EXPECT(got == expected, "ReadTopoFile on %zu bytes gave %d", size, got);
    model.check(true);

    // Searches over what was loaded, from the first and the last node made.
    const std::size_t n = model.nodeCount();
    if (n == 0) {
        model.stp(1);
        model.stps(1, 2);
        model.check(false);
        return 0;
    }
    const std::int32_t first = model.nodeAt(0), last = model.nodeAt(n - 1);
    model.stp(last);
    model.check(false);
    model.stps(first, last);
    model.check(false);
    model.stps(last, first);
    model.check(false);
    return 0;
}
