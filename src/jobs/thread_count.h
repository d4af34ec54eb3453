// How many threads a matrix or table export uses when the host asks for 0.
#pragma once

namespace viapath {

// VIAPATH_THREADS when it holds a positive decimal number (nothing else in
// it), else the number of cores; at least 1.
unsigned defaultThreadCount() noexcept;

// The same rule for the variable's text (null when it is not set).
unsigned threadCountFrom(const char* variable, unsigned cores) noexcept;

}  // namespace viapath
