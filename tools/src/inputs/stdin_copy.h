// A topology file given as "-": standard input copied to a temporary file,
// since the library reads a network by name and the tool may read it twice
// (the reason a node is unreached). The copy is removed when this goes.
#pragma once

#include <memory>
#include <string>

#include "outputs/output_file.h"

namespace tool {

class StdinCopy {
public:
    // For "-" copies standard input; any other path is used as it is.
    // Throws Failure when standard input cannot be read or copied.
    explicit StdinCopy(const std::string& path);
    ~StdinCopy();
    StdinCopy(const StdinCopy&) = delete;
    StdinCopy& operator=(const StdinCopy&) = delete;
    // The path to read.
    const std::string& path() const { return path_; }

private:
    std::unique_ptr<OutputFile> copy_;  // removed, never committed
    std::string path_;
};

// `message` with the name of a copy of standard input replaced by
// "standard input" (what the user gave).
std::string withInputNames(std::string message);

}  // namespace tool
