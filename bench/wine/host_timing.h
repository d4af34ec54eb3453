// The clock and the median of the hosts that time the library through its C functions
// (header only: the floor host is also compiled on its own for 32-bit Windows).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace host {

inline double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace host
