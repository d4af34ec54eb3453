#include "queries/interrupt_catch.h"

#include <atomic>
#include <csignal>
#include <cstddef>

namespace tool {
namespace {

// Lock-free, so the handler may set it and a library thread read it.
std::atomic<bool> gRequested{false};
extern "C" void viapathToolInterrupt(int) { gRequested = true; }

// A request to end the process is a request to stop after whole rows: the
// terminal's Ctrl-C, a service manager's or kill's SIGTERM, a closed
// terminal's SIGHUP (Ctrl-Break on Windows).
const int kStopSignals[] = {
    SIGINT, SIGTERM,
#if defined(SIGHUP)
    SIGHUP,
#endif
#if defined(SIGBREAK)
    SIGBREAK,
#endif
};
constexpr std::size_t kCount = sizeof kStopSignals / sizeof kStopSignals[0];

}  // namespace

static_assert(kCount <= InterruptCatch::kSignals, "room for every handler");

InterruptCatch::InterruptCatch() {
    gRequested = false;
    for (std::size_t i = 0; i < kCount; ++i)
        previous_[i] = std::signal(kStopSignals[i], viapathToolInterrupt);
}

InterruptCatch::~InterruptCatch() {
    for (std::size_t i = 0; i < kCount; ++i)
        std::signal(kStopSignals[i], previous_[i] == SIG_ERR ? SIG_DFL : previous_[i]);
}

bool InterruptCatch::requested() { return gRequested; }

}  // namespace tool
