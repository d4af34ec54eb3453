/*
 * Measures the free space of a directory and refuses an output that would not fit, with sizes
 * worded for people. Sizes are doubles throughout, so very large estimates do not overflow, at the
 * price of exactness beyond 2^53 bytes.
 */
#include "outputs/disk_space.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/cli.h"

namespace tool {

std::string bytesText(double bytes) {
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
    int u = 0;
    // Each division moves one unit up: 1234567890 becomes 1.2 GB after three. Beyond PB the number
    // simply grows, as there is no further unit.
    while (bytes >= 1000 && u < 5) {
        bytes /= 1000;
        ++u;
    }
    char buf[48];
    // Rounding comes after the unit is chosen, so 999999 bytes prints as 1000.0 kB.
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return buf;
}

double freeBytes(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code passed in, a failed query is reported there and not thrown, so it can be
    // turned into a message naming the directory.
    const fs::space_info space = fs::space(fs::u8path(directory), ec);
    if (ec)
        fail(kFailed, "cannot find the free space of " + directory + ": " + ec.message() +
                          "; check the path of OUT");
    return static_cast<double>(space.available);
}

void checkDiskSpace(const std::string& what, const std::string& directory,
                    const std::string& out, double bytes, bool replaces) {
    const double available = freeBytes(directory);
    // An output that takes exactly the free space is let through.
    if (bytes > available)
        fail(kNoSpace, what + " needs " + bytesText(bytes) + " but only " +
                           bytesText(available) + " is free for " + out +
                           (replaces ? " (the file there is replaced only once the new one is "
                                       "complete)"
                                     : "") +
                           "; free some space or write it to another disk");
}

}  // namespace tool
