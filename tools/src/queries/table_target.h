// Where `viapath table` writes. A regular file at OUT is replaced only by a
// complete table: the library writes it into the tool's exclusive temporary
// beside OUT (OutputFile), which becomes OUT when the table is complete; a
// stopped run keeps its whole rows in that temporary. A device or pipe at OUT
// (/dev/null, a FIFO) is written straight through: nothing may be renamed
// over it, and it has no free space to check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "outputs/output_file.h"

namespace tool {

class TableTarget {
public:
    // Throws Failure when OUT is the input file (by identity, not name), or
    // cannot take the table (a directory, a symbolic link; a temporary beside
    // it that cannot be created, with the system's reason).
    TableTarget(const std::string& out, const std::string& input);

    bool streams() const { return !file_; }
    // A regular file at OUT that a complete table replaces.
    bool replaces() const { return replaces_; }
    // The directory whose free space the table needs.
    const std::string& directory() const { return directory_; }
    // The name the library's viapath_save_table opens (UTF-8): it reaches
    // the very file created here.
    const std::string& writePath() const { return writePath_; }
    // The same for SaveStpFile, which takes the system's narrow names: on
    // Windows the ANSI name, or the short 8.3 one (Failure when the volume
    // keeps none).
    std::string narrowWritePath() const;
    // The name a user knows the written file by (for messages).
    const std::string& shownName() const { return shownName_; }
    // Bytes in the temporary so far (0 when streaming).
    std::int64_t bytesWritten() const;
    // Makes the complete table OUT. Throws Failure when it cannot.
    void commit();
    // Keeps the temporary (a stopped run's rows); returns its name.
    std::string keep();

private:
    std::optional<OutputFile> file_;
    bool replaces_ = false;
    std::string directory_, writePath_, shownName_;
};

}  // namespace tool
