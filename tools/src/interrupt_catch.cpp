#include "interrupt_catch.h"

#include <atomic>
#include <csignal>

namespace tool {
namespace {

// Lock-free, so the handler may set it and a library thread read it.
std::atomic<bool> gRequested{false};
extern "C" void viapathToolInterrupt(int) { gRequested = true; }

}  // namespace

InterruptCatch::InterruptCatch() {
    gRequested = false;
    previous_ = std::signal(SIGINT, viapathToolInterrupt);
}

InterruptCatch::~InterruptCatch() {
    std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_);
}

bool InterruptCatch::requested() { return gRequested; }

}  // namespace tool
