/*
 * Lets code that opens its input by name also take standard input. For "-" the constructor drains
 * the stream into an OutputFile and hands out that file's temporary path; any other path goes
 * through unchanged. The name of the copy is also kept in a file-wide string, which withInputNames
 * uses afterwards to put readable words in messages.
 */
#include "inputs/stdin_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/cli.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace tool {
namespace {

std::string gCopyName;  // the copy of standard input, for messages

}  // namespace

StdinCopy::StdinCopy(const std::string& path) : path_(path) {
    if (path != "-") return;
#if defined(_WIN32)
    // Text mode would turn CR LF into LF and stop at a Ctrl-Z byte, which would damage binary
    // records.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = ".";
    copy_ = std::make_unique<OutputFile>((dir / "viapath-stdin.topo").u8string());
    std::vector<char> block(1 << 16);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stdin);
        if (got > 0 && std::fwrite(block.data(), 1, got, copy_->file()) != got)
            fail(kFailed, "cannot copy standard input to " + copy_->tempPath() + ": " +
                              std::strerror(errno) + " (disk full?)");
        if (got < block.size()) break;
    }
    if (std::ferror(stdin))
        fail(kFailed, "cannot read standard input: " + std::string(std::strerror(errno)));
    // Readers open the copy by name, so bytes still held in this stream's buffer would be missing
    // for them.
    if (std::fflush(copy_->file()) != 0)
        fail(kFailed, "cannot copy standard input to " + copy_->tempPath() + ": " +
                          std::strerror(errno) + " (disk full?)");
    path_ = copy_->tempPath();
    gCopyName = path_;
}

// The name stays known after the copy is gone: the failure that ended the
// command is reported once it has unwound.
StdinCopy::~StdinCopy() = default;

std::string withInputNames(std::string message) {
    if (gCopyName.empty()) return message;
    const std::string shown = "standard input";
    for (std::size_t at = message.find(gCopyName); at != std::string::npos;
         at = message.find(gCopyName, at + shown.size()))
        message.replace(at, gCopyName.size(), shown);
    return message;
}

}  // namespace tool
