#include "app/cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tool {

void fail(int status, const std::string& message) { throw Failure{status, message}; }

bool parseInt32(const std::string& text, std::int32_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    if (text[0] == ' ' || text[0] == '\t' || text[0] == '+') return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || end == text.c_str()) return false;
    if (errno == ERANGE && std::isinf(v)) return false;  // overflow
    out = v;
    return true;
}

std::string formatFloat(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    // Every distance is a float: the shortest text that reads back as that
    // float, in plain decimals for the magnitudes of road networks.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    for (int digits = plain ? 0 : 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, plain ? "%.*f" : "%.*g", digits, value);
        if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(value)) break;
    }
    return buf;
}

std::string formatDouble(double value) {
    if (!std::isfinite(value)) return formatFloat(value);
    char buf[64];
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    // %g turns to an exponent once the integer part has more digits than the
    // precision: 60 would read 6e+01. Plain figures for everyday magnitudes.
    const double magnitude = std::fabs(value);
    if (std::strchr(buf, 'e') && magnitude >= 1e-4 && magnitude < 1e15) {
        const int integerDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        std::snprintf(buf, sizeof buf, "%.*g", std::max(std::min(digits, 17), integerDigits),
                      value);
    }
    return buf;
}

}  // namespace tool
