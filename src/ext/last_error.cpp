/*
 * Formats each failure text into a fixed per-thread buffer and hands out a pointer to that buffer,
 * so the thread's next clear or failure changes the text behind it.
 */
#include "ext/last_error.h"

#include <cstdarg>
#include <cstdio>

namespace viapath::ext {
namespace {
thread_local char message[512];
}

void clearLastError() noexcept { message[0] = '\0'; }

void setLastError(const char* format, ...) noexcept {
    std::va_list args;
    va_start(args, format);
    if (std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);
}

const char* lastError() noexcept { return message; }

}  // namespace viapath::ext
