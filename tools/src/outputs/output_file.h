// An output file that appears at its path complete or not at all. The bytes
// go to a temporary beside it, created exclusively under a random name (so
// nothing already there, a symbolic link least of all, is ever written
// through), which replaces the path only on commit(). A path that exists and
// is not a regular file (a directory, a device, a pipe, a symbolic link) is
// refused before anything is written. "-" writes to standard output.
#pragma once

#include <cstdio>
#include <string>

namespace tool {

class OutputFile {
public:
    // Throws Failure (kFailed) when the path cannot take the output.
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // removes the temporary unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* file() const { return file_; }
    // Flushes and closes the temporary and moves it to the path. Throws
    // Failure (the path then stays as it was) when any write failed.
    void commit();
    // The name for messages: the path, or "standard output".
    const std::string& name() const { return name_; }
    // The temporary beside the path ("" for standard output).
    const std::string& tempPath() const { return temp_; }
    // Closes the temporary and leaves it where it is (a stopped run's part);
    // the path stays as it was.
    void keep();

private:
    void discard();

    std::string path_, name_, temp_;
    std::FILE* file_ = nullptr;
    bool toStdout_ = false;
};

// Fails (kFailed) when `output` names the same file as `input`: writing it
// would destroy the input.
void refuseOverwritingInput(const std::string& input, const std::string& output);

}  // namespace tool
