// The export's button pressed at random moments, on the dialog's thread
// while the worker and its helpers run, many times in a row on one engine
// and one path. After every export: the call did not return while its worker
// ran, one worker ran per export, the file holds whole rows of the table
// (all of them exactly when the result is true), "OK" was shown exactly when
// the result is true, and the forward results hold the search of the last row
// written.
//
// VIAPATH_STRESS_RUNS sets the number of exports (scripts/tsan.sh runs a
// thousand under ThreadSanitizer; the normal suite fewer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "files/export_dialog.h"
#include "unit/support/files_test_support.h"
#include "unit/files/threaded_view.h"

namespace viapath {
namespace {

using namespace testing_files;

int stressRuns() {
    const char* text = std::getenv("VIAPATH_STRESS_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : 150;
}

// How the dialog's thread presses the button in one export.
struct Plan {
    enum Kind { kAtOnce, kAtPercent, kAfterTheWorker } kind;
    int percent;     // kAtPercent: wait until the bar shows at least this
    unsigned spins;  // then wait this much longer
};

// A view whose dialog thread presses the button as the plan says, and that
// watches its worker: how many ran, whether one still runs, and whether any
// view operation came after the export had returned.
class PressingView final : public ThreadedExportView {
public:
    explicit PressingView(Plan plan) : plan_(plan) {}

    bool runDialog(ExportEvents& events) override {
        events.shown();
        if (plan_.kind == Plan::kAtPercent)
            while (bar_.load() < plan_.percent && !finished_.load()) std::this_thread::yield();
        if (plan_.kind != Plan::kAtOnce)
            for (volatile unsigned i = 0; i < plan_.spins; ++i) {
            }
        if (plan_.kind == Plan::kAfterTheWorker)
            while (!finished_.load()) std::this_thread::yield();
        events.command(1);
        return true;
    }
    bool startWorker(ExportEvents& events) override {
        tracked_.inner = &events;
        tracked_.view = this;
        return ThreadedExportView::startWorker(tracked_);
    }
    void setButtonText(const char* text) override {
        noteCall();
        if (std::string(text) == "OK") okShown_.store(true);
    }
    void setBar(int percent) override {
        noteCall();
        bar_.store(percent);
    }
    void setCaption(int) override { noteCall(); }
    void endDialog(std::uintptr_t) override { endings_.fetch_add(1); }

    // Set by the test once the export has returned.
    std::atomic<bool> returned{false};

    int workersRun() const { return workersRun_.load(); }
    bool workerRunning() const { return running_.load() != 0; }
    bool okShown() const { return okShown_.load(); }
    int endings() const { return endings_.load(); }
    int lateCalls() const { return lateCalls_.load(); }

private:
    // Passes everything on, counting the worker in and out.
    struct Tracked final : ExportEvents {
        void shown() noexcept override { inner->shown(); }
        bool command(std::uintptr_t w) noexcept override { return inner->command(w); }
        void runWorker() noexcept override {
            view->running_.fetch_add(1);
            view->workersRun_.fetch_add(1);
            inner->runWorker();
            view->running_.fetch_sub(1);
            view->finished_.store(true);
        }
        ExportEvents* inner = nullptr;
        PressingView* view = nullptr;
    };

    void noteCall() {
        if (returned.load()) lateCalls_.fetch_add(1);
    }

    const Plan plan_;
    Tracked tracked_;
    std::atomic<int> bar_{0}, running_{0}, workersRun_{0}, endings_{0}, lateCalls_{0};
    std::atomic<bool> finished_{false}, okShown_{false};
};

std::vector<std::int32_t> ascendingIds(const Engine& e) {
    std::vector<std::int32_t> ids;
    const NodeIds& nodes = e.network().nodes();
    for (std::size_t v = 0; v < nodes.size(); ++v) ids.push_back(nodes.id(static_cast<NodeIndex>(v)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<unsigned char> expectedTable(Engine& e, int mode) {
    std::vector<unsigned char> out;
    const std::vector<std::int32_t> ids = ascendingIds(e);
    for (std::int32_t s : ids) {
        e.stp(s);
        for (std::int32_t n : ids) mode == 0 ? putInt32(out, e.pi(n, 1)) : putDouble(out, e.pv(n, 1));
    }
    return out;
}

// The forward graph's results equal row `row` of the table.
bool holdsRow(const Engine& e, const std::vector<std::int32_t>& ids, int mode,
              const std::vector<unsigned char>& table, std::size_t row) {
    for (std::size_t c = 0; c < ids.size(); ++c) {
        const std::size_t cell = row * ids.size() + c;
        if (mode == 0 ? e.pi(ids[c], 1) != int32At(table, cell)
                      : e.pv(ids[c], 1) != doubleAt(table, cell))
            return false;
    }
    return true;
}

TEST(FaultsCancelStress, PressesAtRandomMomentsLeaveWholeRows) {
    Engine e = randomNetwork(21, 90, 260);
    const std::vector<std::int32_t> ids = ascendingIds(e);
    const std::vector<unsigned char> tables[2] = {expectedTable(e, 0), expectedTable(e, 1)};
    const std::string network = describe(e.network());
    const int runs = stressRuns();
    std::mt19937 rng(2024);
    TempPath path("faults_stress");
    int cancels = 0, completes = 0, emptyCancels = 0, fullCancels = 0;
    for (int run = 0; run < runs; ++run) {
        const int mode = static_cast<int>(rng() % 2);
        const unsigned threadChoices[] = {1u, 2u, 4u};
        const unsigned threads = threadChoices[rng() % 3];
        const unsigned pick = rng() % 10;
        const Plan plan{pick == 0 ? Plan::kAtOnce : pick == 1 ? Plan::kAfterTheWorker : Plan::kAtPercent,
                        static_cast<int>(rng() % 101), static_cast<unsigned>(rng() % 3000)};
        PressingView view(plan);
        const bool result = saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), mode, view, ExportOptions{threads});
        view.returned.store(true);
        const std::string what = "run " + std::to_string(run) + " mode " + std::to_string(mode) +
                                 " threads " + std::to_string(threads);

        ASSERT_FALSE(view.workerRunning()) << what << ": returned while the worker ran";
        ASSERT_EQ(view.workersRun(), 1) << what;
        ASSERT_EQ(view.endings(), 1) << what;
        const std::vector<unsigned char>& table = tables[mode];
        const std::vector<unsigned char> bytes = readBytes(path.c_str());
        const std::size_t rowBytes = ids.size() * (mode == 0 ? 4 : 8);
        ASSERT_EQ(bytes.size() % rowBytes, 0u) << what << ": " << bytes.size() << " bytes";
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), table.begin())) << what;
        ASSERT_EQ(view.okShown(), result) << what;
        if (result) {
            ASSERT_EQ(bytes.size(), table.size()) << what;
            ++completes;
        } else {
            ++cancels;
            emptyCancels += bytes.empty();
            fullCancels += bytes.size() == table.size();
        }
        if (!bytes.empty()) {
            ASSERT_TRUE(holdsRow(e, ids, mode, table, bytes.size() / rowBytes - 1)) << what;
        }
        ASSERT_EQ(describe(e.network()), network) << what;
        ASSERT_EQ(view.lateCalls(), 0) << what;
    }
    std::printf("[ faults   ] %d exports: %d cancelled (%d before any row, %d after the last), "
                "%d complete\n",
                runs, cancels, emptyCancels, fullCancels, completes);
    EXPECT_GT(cancels, 0);
    EXPECT_GT(completes, 0);
}

}  // namespace
}  // namespace viapath
