// The table export's progress on a terminal: a bar with the percentage, rows
// per second and the time left on standard error, and Ctrl-C as the request
// to stop while the export runs. The library asks after each whole row, so a
// stopped table holds whole rows only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "queries/interrupt_catch.h"
#include "viapath_ext.h"

namespace tool {

// The 40-character bar of `percent` (0..100) drawn by the table and the matrix.
std::string progressBar(int percent);

class TerminalView {
public:
    // draw: whether to draw the bar (standard error is a terminal). Ctrl-C is
    // caught from here until the view is gone, so that a second press cannot
    // kill the process in the middle of a row.
    explicit TerminalView(bool draw);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // A viapath_progress_fn; `self` is the view.
    static int VIAPATH_CALL report(void* self, std::int32_t done, std::int32_t total);

    bool interrupted() const { return interrupted_; }
    std::int32_t rowsDone() const { return done_; }

private:
    void draw(std::int32_t done, std::int32_t total);

    const bool draw_;
    bool interrupted_ = false;
    std::int32_t done_ = 0;
    int drawnPercent_ = -1;
    std::chrono::steady_clock::time_point start_, drawnAt_;
    InterruptCatch interrupt_;
};

}  // namespace tool
