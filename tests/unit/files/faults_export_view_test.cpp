// A view whose operations throw (as a host's dialog might when it runs out
// of memory building a text): the export skips the failed operation and goes
// on; no exception reaches the worker or the dialog's handling of the button,
// where it would end the process.
#include <gtest/gtest.h>

#include <stdexcept>

#include "files/export_dialog.h"
#include "unit/support/files_test_support.h"
#include "unit/files/threaded_view.h"

namespace viapath {
namespace {

using namespace testing_files;

class ThrowingView final : public ThreadedExportView {
public:
    bool pressWhileRunning = false;  // press at the first bar move instead of at the end
    int calls = 0;

    bool runDialog(ExportEvents& events) override {
        events_ = &events;
        events.shown();
        waitForWorker();
        if (!pressed_) events.command(1);
        return true;
    }
    void setButtonText(const char*) override { fail(); }
    void setBar(int) override {
        if (pressWhileRunning && !pressed_) {
            pressed_ = true;
            events_->command(1);
        }
        fail();
    }
    void setCaption(int) override { fail(); }
    void endDialog(std::uintptr_t) override { fail(); }

private:
    void fail() {
        ++calls;
        throw std::runtime_error("view failure");
    }
    ExportEvents* events_ = nullptr;
    bool pressed_ = false;
};

TEST(FaultsExportView, ThrowingViewOperationsAreSkipped) {
    Engine e;
    for (int i = 1; i < 30; ++i) e.insLink(i, i, i + 1, 1.0, 1);
    for (unsigned threads : {1u, 3u}) {
        for (bool pressWhileRunning : {false, true}) {
            SCOPED_TRACE("threads " + std::to_string(threads) +
                         (pressWhileRunning ? ", pressed while running" : ", pressed at the end"));
            TempPath path("faults_view");
            ThrowingView view;
            view.pressWhileRunning = pressWhileRunning;
            const bool result =
                saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), 0, view, ExportOptions{threads});
            const std::size_t rowBytes = 30 * 4;
            const std::size_t size = readBytes(path.c_str()).size();
            EXPECT_GT(view.calls, 2);
            if (pressWhileRunning) {
                EXPECT_FALSE(result);
                EXPECT_EQ(size, rowBytes);  // pressed during the first row
            } else {
                EXPECT_TRUE(result);
                EXPECT_EQ(size, 30 * rowBytes);
            }
        }
    }
}

}  // namespace
}  // namespace viapath
