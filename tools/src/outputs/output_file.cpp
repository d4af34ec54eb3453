/*
 * Writes output into a hidden temporary in the destination's own directory and renames it over the
 * destination at commit. The constructor checks the path and creates the temporary, the caller
 * writes through file(), and then commit() or keep() ends the work; otherwise the destructor
 * discards the temporary. A non-empty `temp_` marks a temporary that this object still has to
 * remove, so each way of ending clears it. Standard output takes no temporary and is flushed but
 * not closed.
 */
#include "outputs/output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "app/cli.h"
#include "outputs/native_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tool {
namespace {

// Each step can be undone (a shifted xor or an odd multiplication modulo 2^64), so different
// inputs give different outputs.
std::uint64_t mix(std::uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The state is seeded once per process and then advanced by an odd constant, so it runs through
// all 2^64 values before repeating, and mix() keeps the suffixes distinct. The buffer holds 16 hex
// digits and the terminator.
std::string randomSuffix() {
    static std::uint64_t state = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    state += 0x9E3779B97F4A7C15ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mix(state)));
    return text;
}

std::string kindText(FileKind k) {
    switch (k) {
        case FileKind::Directory:
            return "a directory";
        case FileKind::Symlink:
            return "a symbolic link";
        case FileKind::Device:
            return "a device";
        case FileKind::Fifo:
            return "a pipe";
        default:
            return "not a regular file";
    }
}

void refuseNonRegular(const std::string& path) {
    // The link itself is examined, not its target, so a symbolic link is refused even when it
    // leads to a regular file. A missing path is accepted.
    const FileStatus s = pathStatus(path);
    if (s.kind != FileKind::Missing && s.kind != FileKind::Regular)
        fail(kFailed, path + " exists and is " + kindText(s.kind) +
                          "; give the path of a regular file to write (nothing was written)");
}

// The directory part of a path, with its separator ("" for the current one).
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(
#if defined(_WIN32)
        "/\\:"
#else
        "/"
#endif
    );
    // The separator stays on, so directory and file name can be joined again by plain
    // concatenation: "out/m.csv" gives "out/" and "m.csv" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a file that did not exist, never through a symbolic link; null with
// errno set otherwise.
std::FILE* createExclusive(const std::string& path, const std::string& modelPath) {
#if defined(_WIN32)
    (void)modelPath;
    const int fd = _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
#else
    // O_CREAT with O_EXCL fails with EEXIST if anything has the name, even a dangling link; the
    // constructor relies on that errno to try another name. The umask trims 0666 for a new file,
    // whereas fchmod below sets the replaced file's mode exactly.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    // A file that is replaced keeps its permissions.
    struct stat model;
    if (::stat(modelPath.c_str(), &model) == 0 && S_ISREG(model.st_mode))
        ::fchmod(fd, model.st_mode & 07777);
    std::FILE* f = ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds, so on failure it must be closed
    // here.
    if (!f) ::close(fd);
    return f;
#endif
}

bool replaceWith(const std::string& temp, const std::string& path) {
#if defined(_WIN32)
    return MoveFileExW(widen(temp).c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(temp.c_str(), path.c_str()) == 0;
#endif
}

void removeFile(const std::string& path) {
#if defined(_WIN32)
    _wremove(widen(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), name_(path) {
    if (path == "-") {
        toStdout_ = true;
        name_ = "standard output";
        file_ = stdout;
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        return;
    }
    refuseNonRegular(path);
    const std::string dir = directoryOf(path), base = path.substr(directoryOf(path).size());
    if (base.empty() || base == "." || base == "..")
        fail(kFailed,
             path + " names a directory; give the path of a file to write (nothing was written)");
    // Only a name collision is worth another attempt; any other error fails at once. For
    // "out/m.csv" the temporary is "out/.m.csv.", 16 hex digits and ".part". Sharing the directory
    // keeps both names on one file system, which rename needs.
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temp_ = dir + "." + base + "." + randomSuffix() + ".part";
        file_ = createExclusive(temp_, path);
        if (!file_ && errno != EEXIST)
            fail(kFailed, "cannot create a file beside " + path + ": " + std::strerror(errno) +
                              " (nothing was written)");
    }
    if (!file_)
        fail(kFailed, "cannot create a temporary file beside " + path + " (nothing was written)");
}

OutputFile::~OutputFile() { discard(); }

// Does nothing for standard output or once `temp_` is empty, so the destructor can call it after
// any ending. The file is closed first because Windows doesn't normally delete an open one.
void OutputFile::discard() {
    if (toStdout_ || temp_.empty()) return;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    removeFile(temp_);
    temp_.clear();
}

void OutputFile::commit() {
    if (toStdout_) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            fail(kFailed, "cannot write to standard output: " + std::string(std::strerror(errno)));
        return;
    }
    // The flush pushes out buffered bytes, and ferror catches an earlier write that failed
    // unnoticed. The fsync comes before the rename so that a crash can't leave the path naming
    // data that never reached the disk.
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
#if !defined(_WIN32)
    ok = ok && ::fsync(fileno(file_)) == 0;
#endif
    const int error = errno;
    // fclose stands first in the condition so that the file is closed even when an earlier step
    // failed.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        discard();
        fail(kFailed, "cannot write " + path_ + ": " + std::strerror(error) +
                          " (disk full?); nothing was written");
    }
    // Something may have taken the path since the start; never replace it then.
    try {
        refuseNonRegular(path_);
    } catch (...) {
        discard();
        throw;
    }
    if (!replaceWith(temp_, path_)) {
        const int e = errno;
        discard();
        fail(kFailed,
             "cannot replace " + path_ + ": " + std::strerror(e) + " (nothing was written)");
    }
    // The temporary's name is gone after the move; clearing it tells the destructor there is
    // nothing to remove.
    temp_.clear();
}

void OutputFile::keep() {
    // Standard output is left open, since this object doesn't own it.
    if (file_ && !toStdout_) std::fclose(file_);
    file_ = nullptr;
    temp_.clear();
}

void refuseOverwritingInput(const std::string& input, const std::string& output) {
    if (input != "-" && output != "-" && sameFile(input, output))
        fail(kFailed, output +
                          " is the input file itself; write the output to another path (nothing "
                          "was written)");
}

}  // namespace tool
