// A binary output file written through one large buffer, with every write
// and the close checked: a short write or a failed close (a full disk shows
// up there) is a failure, never a silent loss.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/file_names.h"

namespace viapath {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file or empties an existing one, its name read in
    // `encoding`. false when it cannot.
    bool open(const char* path, NameEncoding encoding = NameEncoding::kSystem);
    bool write(const void* data, std::size_t bytes);
    // Flushes and closes; true only when everything reached the file.
    bool close();
    // The errno value of the first failure, 0 when the system gave none.
    int error() const { return error_; }

private:
    bool failedNow();

    std::FILE* f_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace viapath
