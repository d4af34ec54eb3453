// A request the server refuses: the HTTP status, the error code of the
// answer ({"code": ..., "message": ...}) and a message for the person asking.
#pragma once

#include <string>

namespace serve {

struct ApiError {
    int status;
    std::string code;
    std::string message;
};

[[noreturn]] inline void refuse(const char* code, const std::string& message, int status = 400) {
    throw ApiError{status, code, message};
}

}  // namespace serve
