#include "queries/table_target.h"

#include <filesystem>

#include "outputs/native_file.h"

namespace tool {

TableTarget::TableTarget(const std::string& out, const std::string& input) {
    refuseOverwritingInput(input, out);
    const FileStatus status = pathStatus(out);
    if (status.kind == FileKind::Device || status.kind == FileKind::Fifo) {
        writePath_ = out;
        shownName_ = out;
        return;
    }
    replaces_ = status.kind == FileKind::Regular;
    file_.emplace(out);
    shownName_ = file_->tempPath();
    const auto dir = std::filesystem::u8path(shownName_).parent_path();
    directory_ = dir.empty() ? "." : dir.u8string();
#if defined(__linux__)
    // The library opens the file by name; through the open descriptor it gets
    // this very file even if the name were swapped for a link meanwhile.
    writePath_ = "/proc/self/fd/" + std::to_string(fileno(file_->file()));
    if (pathStatus(writePath_, true).kind != FileKind::Regular) writePath_ = shownName_;
#else
    writePath_ = shownName_;
#endif
}

std::string TableTarget::narrowWritePath() const { return libraryPath(writePath_); }

std::int64_t TableTarget::bytesWritten() const {
    return file_ ? static_cast<std::int64_t>(openFileStatus(file_->file()).size) : 0;
}

void TableTarget::commit() {
    if (file_) file_->commit();
}

std::string TableTarget::keep() {
    const std::string kept = shownName_;
    if (file_) file_->keep();
    return kept;
}

}  // namespace tool
