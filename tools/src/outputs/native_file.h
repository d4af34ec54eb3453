// Files named by UTF-8 paths on every platform. Windows keeps file names in
// UTF-16 and its narrow calls know only the ANSI code page, so every file the
// tool opens goes through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tool {

// std::fopen of a UTF-8 path (_wfopen on Windows); null with errno set.
std::FILE* openFile(const std::string& utf8Path, const char* mode);

enum class FileKind { Missing, Regular, Directory, Symlink, Device, Fifo, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;               // for a regular file
    std::uint64_t device = 0, inode = 0;  // identity (0 where the system has none)
};

// What sits at the path; a final symbolic link is reported as such unless
// `followLinks`.
FileStatus pathStatus(const std::string& utf8Path, bool followLinks = false);
// What an open file is (a regular file, a pipe, a device).
FileStatus openFileStatus(std::FILE* file);
// True when both paths name one existing file (compared by identity, not name).
bool sameFile(const std::string& a, const std::string& b);

// True when standard error is a terminal (where progress bars are drawn).
bool stderrIsTerminal();

// A path that the library's narrow ReadTopoFile can open: the path itself
// outside Windows; on Windows the ANSI path when the name fits the code page,
// else its short 8.3 form. Throws Failure when the volume keeps no short name.
std::string libraryPath(const std::string& utf8Path);

#if defined(_WIN32)
std::wstring widen(const std::string& utf8);
std::string narrowUtf8(const std::wstring& wide);
#endif

}  // namespace tool
