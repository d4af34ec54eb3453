// The text behind viapath_last_error: one per thread, so that a host thread
// reads the reason of its own last failure. A fixed buffer rather than a
// std::string: no allocation can fail while a failure is being reported, and
// no thread-exit destructor is needed.
#pragma once

namespace viapath::ext {

void clearLastError() noexcept;
// printf-style; texts longer than the buffer are cut.
void setLastError(const char* format, ...) noexcept
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
const char* lastError() noexcept;

}  // namespace viapath::ext
