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

bool Json::documentTaken_ = false;

const std::string& Json::text() const {
    if (first_.empty() && !out_.empty()) documentTaken_ = true;
    return out_;
}

void Json::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

Json& Json::beginObject() {
    separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}
Json& Json::endObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}
Json& Json::beginArray(const char* k) {
    if (k) key(k);
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}
Json& Json::endArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}
Json& Json::key(const char* k) {
    value(std::string(k));
    out_ += ':';
    afterKey_ = true;
    return *this;
}
namespace {

// Bytes of the well-formed UTF-8 sequence at `i` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size() || at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

Json& Json::value(const std::string& s) {
    separate();
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = utf8Length(s, i);
        if (n == 0) {
            out_ += "\\ufffd";  // a byte that is not UTF-8 (a file name's): the replacement
            ++i;
        } else if (n > 1) {
            out_.append(s, i, n);
            i += n;
        } else if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out_ += buf;
            ++i;
        } else {
            out_ += static_cast<char>(c);
            ++i;
        }
    }
    out_ += '"';
    return *this;
}
Json& Json::value(std::int64_t n) {
    separate();
    out_ += std::to_string(n);
    return *this;
}
Json& Json::number(double d) {
    separate();
    out_ += std::isfinite(d) ? formatFloat(d) : "null";
    return *this;
}
Json& Json::exact(double d) {
    separate();
    out_ += std::isfinite(d) ? formatDouble(d) : "null";
    return *this;
}
Json& Json::boolean(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}

}  // namespace tool
