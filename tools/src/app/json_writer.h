// JSON documents built in call order (keys keep the order they are written
// in), serialized by nlohmann-json: strings escaped as RFC 8259 asks, a byte
// that is not UTF-8 (a file name's) written as U+FFFD. Numbers print as the
// tool prints them elsewhere: the shortest text that reads back as the same
// float (lengths, distances) or double (coordinates), whole values without a
// fraction; a value that is not finite is null.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tool {

class Json {
public:
    Json();
    ~Json();
    Json(const Json& other);
    Json& operator=(const Json& other);

    Json& beginObject();
    Json& endObject();
    Json& beginArray(const char* key = nullptr);
    Json& endArray();
    Json& key(const char* k);
    Json& value(const std::string& s);
    Json& value(const char* s) { return value(std::string(s)); }
    Json& value(std::int64_t n);
    Json& value(int n) { return value(static_cast<std::int64_t>(n)); }
    Json& number(double d);  // float-precision number; non-finite values become null
    Json& exact(double d);   // double-precision number (coordinates); non-finite: null
    Json& boolean(bool b);
    Json& field(const char* k, const std::string& s) { return key(k).value(s); }
    Json& field(const char* k, const char* s) { return key(k).value(s); }
    Json& field(const char* k, std::int64_t n) { return key(k).value(n); }
    Json& field(const char* k, int n) { return key(k).value(n); }
    Json& fieldNumber(const char* k, double d) { return key(k).number(d); }
    Json& fieldBool(const char* k, bool b) { return key(k).boolean(b); }
    // The text of the complete document; taking it counts as printing it
    // (main adds no JSON failure object after a command's own report).
    std::string text() const;
    static bool documentTaken() { return documentTaken_; }
    // The text of the complete value as a part of a larger document (the
    // matrix, written row by row), which is not taken by this.
    std::string part() const;
    // A document written in parts went to standard output.
    static void markDocumentTaken() { documentTaken_ = true; }

private:
    struct State;
    std::unique_ptr<State> state_;
    static std::atomic<bool> documentTaken_;  // set by the threads of a batch too
};

}  // namespace tool
