// Runs the body of an extended call so that no exception crosses the C
// interface: the last error is cleared first, and an exception becomes a
// status with its reason. Everything the library throws is a failure to get
// memory or threads (std::bad_alloc, std::system_error), so every exception
// reads as VIAPATH_E_MEMORY.
#pragma once

#include <exception>
#include <new>

#include "ext/last_error.h"
#include "viapath_ext.h"

namespace viapath::ext {

template <class Body>
int guardedCall(Body body) noexcept {
    clearLastError();
    try {
        return body();
    } catch (const std::bad_alloc&) {
        setLastError("out of memory");
    } catch (const std::exception& e) {
        setLastError("out of resources: %s", e.what());
    } catch (...) {
        setLastError("out of resources");
    }
    return VIAPATH_E_MEMORY;
}

// Records the reason and returns the status, for `return fail(...)`.
template <class... Args>
int fail(int status, const char* format, Args... args) noexcept {
    setLastError(format, args...);
    return status;
}

}  // namespace viapath::ext
