// How many threads compute rows when a host asks for 0: the one rule of the
// table export (SaveStpFile and viapath_save_table alike) and the matrices,
// which viapath_default_threads() reports.
#pragma once

namespace viapath {

// More threads than anybody means: a larger count is cut to this.
constexpr unsigned kMostThreads = 1000000;

// VIAPATH_THREADS when it holds a count (digits only, 1 to kMostThreads);
// else one per core the process may run on (platform/usable_cores.h) but one,
// which the calling thread needs to hand the rows over in order (every core
// when there are only one or two). Read at each call.
unsigned defaultThreadCount() noexcept;

// The same rule for the variable's text (null when it is not set) and the
// count to use without one.
unsigned threadCountFrom(const char* variable, unsigned fallback) noexcept;

// Computing threads for `cores` usable cores: all but the delivering one.
unsigned threadsForCores(unsigned cores) noexcept;

}  // namespace viapath
