// The table export's progress shown on a terminal: a bar with the
// percentage, rows per second and the time left on standard error, and
// Ctrl-C as the dialog's button while the export runs. The finished table is
// accepted by itself, as pressing "OK" would.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "files/export_view.h"

namespace tool {

class TerminalView final : public viapath::ThreadedExportView {
public:
    // rows: the number of rows of the table, for the rate and time left.
    // draw: whether to draw the bar (standard error is a terminal).
    TerminalView(std::int64_t rows, bool draw);
    ~TerminalView() override;

    bool runDialog(viapath::ExportEvents& events) override;
    bool startWorker(viapath::ExportEvents& events) override;
    void setButtonText(const char* text) override;
    void setBar(int percent) override;
    void setCaption(int percent) override;
    void endDialog(std::uintptr_t result) override;

    bool interrupted() const { return interrupted_; }
    int lastPercent() const { return percent_; }

private:
    // Forwards to the export and notes when the worker has ended.
    class WorkerEvents final : public viapath::ExportEvents {
    public:
        explicit WorkerEvents(TerminalView& view) : view_(view) {}
        viapath::ExportEvents* inner = nullptr;
        void shown() noexcept override { inner->shown(); }
        bool command(std::uintptr_t wParam) noexcept override { return inner->command(wParam); }
        void runWorker() noexcept override;

    private:
        TerminalView& view_;
    };

    void draw(int percent);
    void wake();

    const std::int64_t rows_;
    const bool draw_;
    WorkerEvents workerEvents_{*this};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool complete_ = false;      // the button reads "OK"
    bool workerEnded_ = false;
    bool ended_ = false;         // endDialog was called
    bool interrupted_ = false;
    std::atomic<int> percent_{0};
    std::chrono::steady_clock::time_point start_;
    bool drawn_ = false;
    void (*previous_)(int) = nullptr;
};

}  // namespace tool
