#include "base/keyed_hash.h"

#include <chrono>
#include <random>

namespace viapath {
namespace {

std::uint64_t drawKey() noexcept {
    std::uint64_t key = 0;
    try {
        std::random_device device;
        key = (std::uint64_t{device()} << 32) ^ device();
    } catch (...) {
        // No random device: what differs between runs still makes the key
        // unknown in advance.
    }
    const int onTheStack = 0;
    key ^= static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    key ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&onTheStack)) << 16;
    key ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&drawKey));
    return mixBits(key);
}

}  // namespace

std::uint64_t processHashKey() noexcept {
    static const std::uint64_t key = drawKey();
    return key;
}

}  // namespace viapath
