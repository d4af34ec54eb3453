// An export view without a window: the host's progress callback runs on the
// calling thread (where a host may update its own window) after each row,
// while the worker waits for its answer; a nonzero answer presses Cancel, as
// the dialog's button would. When the worker has ended the view presses the
// button once more, which accepts a complete table.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "files/export_view.h"
#include "viapath_ext.h"

namespace viapath::ext {

class CallbackExportView final : public ThreadedExportView {
public:
    CallbackExportView(viapath_progress_fn progress, void* user)
        : progress_(progress), user_(user), signalling_(*this) {}
    ~CallbackExportView() override { waitForWorker(); }

    bool runDialog(ExportEvents& events) override;
    bool startWorker(ExportEvents& events) override;
    void setButtonText(const char*) override {}
    void setBar(int) override {}
    void setCaption(int) override {}
    void endDialog(std::uintptr_t) override {}
    void rowsWritten(std::size_t done, std::size_t total) override;
    void fileFailed(bool creating, int error) override;

    bool cancelled() const { return cancelled_; }
    // Whether the file failed, how, and the system's errno value.
    bool failed() const { return failed_; }
    bool failedCreating() const { return failedCreating_; }
    int error() const { return error_; }

private:
    // The export's worker body, followed by a word to the calling thread.
    class SignallingWorker final : public ExportEvents {
    public:
        explicit SignallingWorker(CallbackExportView& view) : view_(view) {}
        void shown() noexcept override { events_->shown(); }
        bool command(std::uintptr_t wParam) noexcept override { return events_->command(wParam); }
        void runWorker() noexcept override;
        ExportEvents* events_ = nullptr;

    private:
        CallbackExportView& view_;
    };

    viapath_progress_fn progress_;
    void* user_;
    SignallingWorker signalling_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool workerEnded_ = false;
    bool reportPending_ = false;  // a row waits for the callback's answer
    std::size_t done_ = 0;
    std::size_t total_ = 0;

    bool cancelled_ = false;
    bool failed_ = false;
    bool failedCreating_ = false;
    int error_ = 0;
};

}  // namespace viapath::ext
