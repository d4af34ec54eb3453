// Shared pieces of the viapath command: exit statuses, the one-line error
// report and numbers as text; the arguments and the JSON writer have their own files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/json_writer.h"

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

}  // namespace tool
