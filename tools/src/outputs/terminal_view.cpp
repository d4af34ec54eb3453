/*
 * Shows a table export's progress and turns a caught signal into a stop code for the library.
 * Progress enters through report(), which records the row count, has draw() repaint one terminal
 * line, and returns 1 once an interrupt was seen before the last row. draw() remembers the
 * percentage and time of its last output to hold back repaints, and the destructor reads that
 * percentage to know whether a line is left to end.
 */
#include "outputs/terminal_view.h"

#include <algorithm>
#include <cstdio>

namespace tool {
namespace {

// Rounds to the nearest second: 59.6 gives "1:00" and 3725 gives "1:02:05". draw() passes -1 while
// it has no rate, which comes out as "?".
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

std::string progressBar(int percent) {
    const int filled = std::max(0, std::min(40, percent * 40 / 100));
    return std::string(filled, '#') + std::string(40 - filled, '.');
}

TerminalView::TerminalView(bool draw) : draw_(draw), start_(std::chrono::steady_clock::now()) {}

TerminalView::~TerminalView() {
    if (drawnPercent_ >= 0) std::fputc('\n', stderr);
}

int VIAPATH_CALL TerminalView::report(void* self, std::int32_t done, std::int32_t total) {
    auto& view = *static_cast<TerminalView*>(self);
    view.done_ = done;
    if (view.draw_) view.draw(done, total);
    // Ctrl-C after the last row changes nothing: the table is complete.
    if (InterruptCatch::requested() && done < total) view.interrupted_ = true;
    return view.interrupted_ ? 1 : 0;
}

void TerminalView::draw(std::int32_t done, std::int32_t total) {
    const auto now = std::chrono::steady_clock::now();
    // The product is taken in 64 bits, since done * 100 would overflow 32 bits past 21,474,836
    // rows.
    const int percent = total > 0 ? static_cast<int>(std::int64_t{done} * 100 / total) : 100;
    // A new percentage, or a few times a second: never a flood of lines.
    if (percent == drawnPercent_ && now - drawnAt_ < std::chrono::milliseconds(200)) return;
    drawnPercent_ = percent;
    drawnAt_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const double left = rate > 0 ? (total - done) / rate : -1;
    // The carriage return overwrites the previous bar in place, and the trailing blanks cover the
    // tail of a slightly longer one.
    std::fprintf(stderr, "\r[%s] %3d%%  %.0f rows/s  %s left  (Ctrl-C stops)  ",
                 progressBar(percent).c_str(), percent, rate, clock(left).c_str());
    std::fflush(stderr);
}

}  // namespace tool
