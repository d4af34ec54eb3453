/*
 * Runs an export's dialog protocol on a terminal instead of in a window. The dialog loop waits on
 * flags that the other callbacks set under one mutex, and answers Ctrl-C or a finished table by
 * sending the export the button command. It leaves when the export ends the dialog or the worker
 * stops without finishing. The mutex is not recursive, so the loop releases it before calling into
 * the export, which may call back here.
 */
#include "terminal_view.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace tool {
namespace {

// The handler does nothing but set this flag, as little else is allowed in a signal handler; the
// dialog loop polls it.
volatile std::sig_atomic_t gInterrupt = 0;
extern "C" void onInterrupt(int) { gInterrupt = 1; }

// Rounds to whole seconds first: 59.6 gives 1:00 and 3725.4 gives 1:02:05. Negative values mean
// unknown.
std::string clock(double seconds) {
    char buf[32];
    if (seconds < 0 || seconds > 1e7) return "?";
    const long s = static_cast<long>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

TerminalView::TerminalView(std::int64_t rows, bool draw) : rows_(rows), draw_(draw) {
    // Installed for the whole export, the wait for the last row included, so
    // that a second Ctrl-C cannot kill the process in the middle of a row.
    gInterrupt = 0;
    previous_ = std::signal(SIGINT, onInterrupt);
}

TerminalView::~TerminalView() {
    // Must come first: the worker still uses this object's mutex and flags.
    waitForWorker();
    std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_);
}

void TerminalView::WorkerEvents::runWorker() noexcept {
    inner->runWorker();
    std::lock_guard<std::mutex> lock(view_.mutex_);
    view_.workerEnded_ = true;
    view_.changed_.notify_all();
}

bool TerminalView::startWorker(viapath::ExportEvents& events) {
    workerEvents_.inner = &events;
    const bool started = ThreadedExportView::startWorker(workerEvents_);
    if (!started) {
        // No worker will report its end, so it is recorded here to let the dialog loop finish.
        std::lock_guard<std::mutex> lock(mutex_);
        workerEnded_ = true;
    }
    return started;
}

bool TerminalView::runDialog(viapath::ExportEvents& events) {
    start_ = std::chrono::steady_clock::now();
    workerEvents_.inner = &events;
    events.shown();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ended_) break;
        if (gInterrupt) {
            // Ctrl-C is the button while the table is running.
            interrupted_ = !complete_;
            lock.unlock();
            events.command(1);
            lock.lock();
            continue;
        }
        // Tested before workerEnded_, since a worker that completed the table has ended too and
        // its table must still be accepted.
        if (complete_) {
            lock.unlock();
            events.command(1);  // accept the finished table
            lock.lock();
            continue;
        }
        if (workerEnded_) break;  // the worker gave up (the file could not be written)
        // The timeout is needed because the signal handler cannot notify: Ctrl-C is noticed within
        // about 50 ms.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (draw_ && drawn_) std::fputc('\n', stderr);
    return true;
}

void TerminalView::setButtonText(const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::strcmp(text, "OK") == 0) complete_ = true;
    changed_.notify_all();
}

void TerminalView::setBar(int percent) {
    percent_ = percent;
    std::lock_guard<std::mutex> lock(mutex_);
    // Once the dialog has ended, a late update must not draw over the terminal's next line.
    if (draw_ && !ended_) draw(percent);
}

void TerminalView::setCaption(int) {}

void TerminalView::endDialog(std::uintptr_t) {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

// Called with mutex_ held. For 1000 rows at 25% after 5 seconds: 250 rows done, 50 rows/s, 750 /
// 50 = 15 seconds left, and 10 of 40 cells filled. At rate 0 the time left is -1, shown as "?".
void TerminalView::draw(int percent) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double done = static_cast<double>(rows_) * percent / 100.0;
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const double left = rate > 0 ? (static_cast<double>(rows_) - done) / rate : -1;
    char bar[41];
    const int filled = percent * 40 / 100;
    for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
    bar[40] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %.0f rows/s  %s left  (Ctrl-C stops)  ", bar, percent, rate,
                 clock(left).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace tool
