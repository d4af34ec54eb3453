/*
 * Turns the worker's row reports into calls of the host's callback on the thread that runs
 * runDialog. rowsWritten, on the worker, posts its counts and blocks; runDialog wakes, asks the
 * host and clears reportPending_, which releases the worker. The two threads meet through mutex_
 * and changed_, and the loop ends once the worker has signalled its end.
 */
#include "ext/callback_export_view.h"

#include <climits>

namespace viapath::ext {

void CallbackExportView::SignallingWorker::runWorker() noexcept {
    events_->runWorker();
    std::lock_guard<std::mutex> lock(view_.mutex_);
    view_.workerEnded_ = true;
    view_.changed_.notify_all();
}

bool CallbackExportView::startWorker(ExportEvents& events) {
    if (started_) return false;
    signalling_.events_ = &events;
    started_ = ThreadedExportView::startWorker(signalling_);
    return started_;
}

bool CallbackExportView::runDialog(ExportEvents& events) {
    events.shown();
    // started_ is read right after shown(), so the worker has to be started by then.
    std::unique_lock<std::mutex> lock(mutex_);
    // No worker (it could not be started): nothing will report.
    if (!started_) workerEnded_ = true;
    for (;;) {
        changed_.wait(lock, [&] { return reportPending_ || workerEnded_; });
        if (reportPending_) {
            const auto clamp = [](std::size_t n) {
                return static_cast<std::int32_t>(n > INT32_MAX ? INT32_MAX : n);
            };
            const std::int32_t done = clamp(done_), total = clamp(total_);
            // The host's callback runs without the mutex; reportPending_ stays set meanwhile and
            // keeps the worker waiting.
            lock.unlock();
            const bool stop = progress_(user_, done, total) != 0;
            if (stop && !cancelled_) {
                cancelled_ = true;
                events.command(1);
            }
            lock.lock();
            reportPending_ = false;
            changed_.notify_all();
        } else {
            break;
        }
    }
    lock.unlock();
    // Accepts a complete table; after a cancel or a failure it changes nothing.
    events.command(1);
    return true;
}

void CallbackExportView::rowsWritten(std::size_t done, std::size_t total) {
    // Without a callback no report is ever posted, so the worker runs through without waiting.
    if (!progress_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_ = done;
    total_ = total;
    reportPending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !reportPending_; });
}

void CallbackExportView::fileFailed(bool creating, int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first failure wins; later ones would hide its cause.
    if (failed_) return;
    failed_ = true;
    failedCreating_ = creating;
    error_ = error;
}

}  // namespace viapath::ext
