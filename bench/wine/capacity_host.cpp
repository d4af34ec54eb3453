// How large a network a build of the library holds: writes a full grid (every
// pair of row and column neighbours joined both ways, all lengths 1) as a
// topology file, or loads one through ReadTopoFile and searches it with stp
// and stps, checking the far corner's distance against the grid's own
// answer, (width - 1) + (height - 1). Built for 32-bit Windows to measure the
// DLL's capacity under Wine (bench/wine/capacity.sh).
//
//   viapath_capacity_host write WIDTH HEIGHT FILE
//   viapath_capacity_host load LIBRARY FILE WIDTH HEIGHT
// load prints "loaded|refused|searched|wrong ..." and exits 0 only when the
// searches succeeded and agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wine/host_support.h"

namespace {

void putLE32(unsigned char* at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(v >> (8 * k));
}

int writeGrid(long width, long height, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    const long links = (width - 1) * height + width * (height - 1);
    unsigned char header[8];
    putLE32(header, static_cast<std::uint32_t>(width * height));
    putLE32(header + 4, static_cast<std::uint32_t>(links));
    std::fwrite(header, 1, 8, f);
    std::vector<unsigned char> block;
    long id = 0;
    const double one = 1.0;
    std::uint64_t oneBits;
    std::memcpy(&oneBits, &one, 8);
    const auto record = [&](long a, long b) {
        unsigned char r[24];
        putLE32(r, static_cast<std::uint32_t>(++id));
        putLE32(r + 4, static_cast<std::uint32_t>(a + 1));
        putLE32(r + 8, static_cast<std::uint32_t>(b + 1));
        putLE32(r + 12, static_cast<std::uint32_t>(oneBits));
        putLE32(r + 16, static_cast<std::uint32_t>(oneBits >> 32));
        putLE32(r + 20, 0);
        block.insert(block.end(), r, r + 24);
    };
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const long v = y * width + x;
            if (x + 1 < width) record(v, v + 1);
            if (y + 1 < height) record(v, v + width);
        }
        std::fwrite(block.data(), 1, block.size(), f);
        block.clear();
    }
    return std::fclose(f) == 0 && id == links ? 0 : 1;
}

int loadGrid(const char* library, const char* path, long width, long height) {
    unsigned char(VIAPATH_HOST_CALL * readTopoFile)(const char*) = nullptr;
    unsigned char(VIAPATH_HOST_CALL * stp)(int) = nullptr;
    unsigned char(VIAPATH_HOST_CALL * stps)(int, int) = nullptr;
    double(VIAPATH_HOST_CALL * pv)(int, int) = nullptr;
    const host::Handle h = host::openCopy(library);
    if (!h || !host::bind(h, "ReadTopoFile", readTopoFile) || !host::bind(h, "stp", stp) ||
        !host::bind(h, "stps", stps) || !host::bind(h, "pv", pv)) {
        std::printf("no library %s\n", library);
        return 2;
    }
    const double start = host::seconds();
    if (!readTopoFile(path)) {
        std::printf("refused by ReadTopoFile\n");
        return 1;
    }
    const double loaded = host::seconds();
    const int corner = static_cast<int>(width * height);
    const double expected = static_cast<double>(width - 1 + height - 1);
    const bool searched = stp(1) && pv(corner, 1) == expected && stps(1, corner) &&
                          pv(corner, 1) == expected && pv(1, -1) == expected;
    const double done = host::seconds();
    std::printf("%s load %.1f s, stp + stps %.1f s\n", searched ? "searched" : "wrong",
                loaded - start, done - loaded);
    return searched ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "write") == 0)
        return writeGrid(std::atol(argv[2]), std::atol(argv[3]), argv[4]);
    if (argc == 6 && std::strcmp(argv[1], "load") == 0)
        return loadGrid(argv[2], argv[3], std::atol(argv[4]), std::atol(argv[5]));
    std::fprintf(stderr, "usage: %s write W H FILE | load LIBRARY FILE W H\n", argv[0]);
    return 2;
}
