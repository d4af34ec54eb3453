// Shared pieces of the viapath command: exit statuses, the one-line error
// report, numbers as text and a small JSON writer; the arguments (arguments.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/arguments.h"

namespace tool {

// Exit statuses, the same for every command.
enum Exit : int {
    kOk = 0,
    kFailed = 1,       // bad input, damaged file, I/O error
    kUsage = 2,        // wrong arguments
    kNoSuchNode = 3,   // a node named on the command line is not in the network
    kUnreachable = 4,  // the end node cannot be reached from the start node
    kCancelled = 5,    // the user stopped the table export or the matrix
    kNoSpace = 6,      // the table would not fit the free disk space
    kSomeFailed = 7,   // some pairs of a batch could not be answered
};

// Thrown by the commands; main prints "viapath <command>: <message>" on one
// line of standard error and exits with `status`.
struct Failure {
    int status;
    std::string message;
};
[[noreturn]] void fail(int status, const std::string& message);

bool parseInt32(const std::string& text, std::int32_t& out);
bool parseDouble(const std::string& text, double& out);
// Shortest text that reads back as the same float (lengths and distances).
std::string formatFloat(double value);
// Shortest text that reads back as the same double (coordinates).
std::string formatDouble(double value);

// Appends JSON text; keys and values are written in call order.
class Json {
public:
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
    // The text; once the document is complete, taking it counts as printing
    // it (main adds no JSON failure object after a command's own report).
    const std::string& text() const;
    static bool documentTaken() { return documentTaken_; }
    // The text as a part of a larger document, which is not taken by this.
    const std::string& part() const { return out_; }
    // A document written in parts (the matrix) went to standard output.
    static void markDocumentTaken() { documentTaken_ = true; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
    static bool documentTaken_;
};

}  // namespace tool
