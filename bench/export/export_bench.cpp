// The table export of a 10,000-node road-like grid (every link both ways,
// lengths 1 to 1000), in both modes, computed by one thread and by all
// cores. The file goes to VIAPATH_BENCH_DIR (default /tmp); compare the
// bytes per second with the disk's own sequential rate, see
// compare_with_dd.sh next to this file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "files/table_export.h"

namespace {

viapath::Engine& grid() {
    static viapath::Engine* e = [] {
        auto* engine = new viapath::Engine;
        const int side = 100;
        int id = 1;
        std::uint32_t h = 12345;
        auto length = [&h] {
            h = h * 1103515245u + 12345u;
            return 1.0 + (h >> 8) % 1000;
        };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int v = y * side + x + 1;
                if (x + 1 < side) engine->insLink(id++, v, v + 1, length(), 0);
                if (y + 1 < side) engine->insLink(id++, v, v + side, length(), 0);
            }
        return engine;
    }();
    return *e;
}

std::string outputPath() {
    const char* dir = std::getenv("VIAPATH_BENCH_DIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/viapath_bench_export.stp";
}

// SaveStpFile on Linux: nothing watches, nothing stops.
class Unattended final : public viapath::TableProgress {
public:
    bool stopRequested() override { return false; }
    void rowsDone(std::size_t, std::size_t) override {}
};

void BM_Export(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    viapath::Engine& e = grid();
    const std::string path = outputPath();
    const std::int64_t n = static_cast<std::int64_t>(e.network().nodes().size());
    for (auto _ : state) {
        // A fresh file each time: truncating the last table's 400 to 800 MB
        // of page cache is the file system's work, not the export's.
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        Unattended nobody;
        if (viapath::writeTable(e.network(), e.forwardResults(), path.c_str(), mode, threads,
                                nobody)
                .outcome != viapath::TableOutcome::kComplete)
            state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(state.iterations() * n * n * (mode == 0 ? 4 : 8));
    std::remove(path.c_str());
}

// Arguments: mode, threads (0 = the default count).
BENCHMARK(BM_Export)
    ->ArgNames({"mode", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
