/*
 * Translates between UTF-8 paths and what each system's file calls accept, and answers what kind
 * of file sits at a path. The Windows half converts names to UTF-16 with widen() before calling
 * the wide API, while the other half passes the bytes through unchanged. Both halves reduce the
 * system's stat record to a FileStatus through their own fromStat(), and sameFile() compares two
 * such records by device and inode. A status query that fails for whatever reason yields a default
 * FileStatus, whose kind is Missing.
 */
#include "outputs/native_file.h"

#include <cerrno>

#include "app/cli.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tool {

#if defined(_WIN32)

// Converts in two passes: the first call, given no buffer, returns the length needed and the
// second fills the string. The length is passed explicitly, so no terminator is counted; "é" is
// two UTF-8 bytes and gives one wide character. Empty input returns early because the API treats a
// zero length as an error.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

std::string narrowUtf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &s[0], n, nullptr,
                        nullptr);
    return s;
}

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
    return _wfopen(widen(utf8Path).c_str(), widen(mode).c_str());
}

namespace {
// The file type is a multi-bit field, so it is masked out and compared whole rather than tested
// bit by bit. Device and inode stay 0 here; pathStatus() fills them from an open handle.
FileStatus fromStat(const struct _stat64& st) {
    FileStatus s;
    if ((st.st_mode & _S_IFMT) == _S_IFREG)
        s.kind = FileKind::Regular;
    else if ((st.st_mode & _S_IFMT) == _S_IFDIR)
        s.kind = FileKind::Directory;
    else if ((st.st_mode & _S_IFMT) == _S_IFCHR)
        s.kind = FileKind::Device;
    else if ((st.st_mode & _S_IFMT) == _S_IFIFO)
        s.kind = FileKind::Fifo;
    else
        s.kind = FileKind::Other;
    s.size = static_cast<std::uint64_t>(st.st_size);
    return s;
}
}  // namespace

FileStatus pathStatus(const std::string& utf8Path, bool followLinks) {
    const std::wstring w = widen(utf8Path);
    // This call describes a link itself rather than its target, so the link test must come before
    // _wstat64, which follows links. Any reparse point, a junction included, is reported as
    // Symlink.
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileStatus{};
    if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FileStatus s;
        s.kind = FileKind::Symlink;
        return s;
    }
    struct _stat64 st;
    if (_wstat64(w.c_str(), &st) != 0) return FileStatus{};
    FileStatus s = fromStat(st);
    // Asking for no access rights is enough to read the identity and, with full sharing, doesn't
    // collide with other users of the file. FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be
    // opened. If the open fails, the status is still returned, with identity 0.
    HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info)) {
            s.device = info.dwVolumeSerialNumber;
            // The 64-bit index arrives in two halves: high 1 and low 5 give 4294967301.
            s.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        }
        CloseHandle(h);
    }
    return s;
}

FileStatus openFileStatus(std::FILE* file) {
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0) return FileStatus{};
    return fromStat(st);
}

std::string libraryPath(const std::string& utf8Path) {
    const std::wstring w = widen(utf8Path);
    // The ANSI form, if converting it back gives the same name.
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS stops Windows from silently substituting look-alike characters, which
    // would name a different file without setting `lossy`. The length -1 means up to the
    // terminator, so `n` counts it and the resize below drops it.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), -1, nullptr, 0,
                                      nullptr, &lossy);
    if (n > 0 && !lossy) {
        std::string ansi(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), -1, &ansi[0], n, nullptr,
                            &lossy);
        ansi.resize(static_cast<std::size_t>(n - 1));
        if (!lossy) return ansi;
    }
    // A first call returns the size with the terminator, the second the length without it. A path
    // that doesn't exist has no short name either, gives 0 here and ends in the failure below.
    const DWORD need = GetShortPathNameW(w.c_str(), nullptr, 0);
    if (need > 0) {
        std::wstring shortName(need, L'\0');
        const DWORD got = GetShortPathNameW(w.c_str(), &shortName[0], need);
        shortName.resize(got);
        const int m = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortName.c_str(), -1,
                                          nullptr, 0, nullptr, &lossy);
        if (got > 0 && m > 0 && !lossy) {
            std::string ansi(static_cast<std::size_t>(m), '\0');
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortName.c_str(), -1, &ansi[0], m,
                                nullptr, &lossy);
            ansi.resize(static_cast<std::size_t>(m - 1));
            if (!lossy) return ansi;
        }
    }
    fail(kFailed,
         "the library cannot open " + utf8Path +
             ": its name has characters outside this system's code page and the volume keeps no "
             "short name for it; rename the file or copy it to a plain name");
}

#else

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

namespace {
FileStatus fromStat(const struct stat& st) {
    FileStatus s;
    if (S_ISREG(st.st_mode))
        s.kind = FileKind::Regular;
    else if (S_ISDIR(st.st_mode))
        s.kind = FileKind::Directory;
    else if (S_ISLNK(st.st_mode))
        s.kind = FileKind::Symlink;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        s.kind = FileKind::Device;
    else if (S_ISFIFO(st.st_mode))
        s.kind = FileKind::Fifo;
    else
        s.kind = FileKind::Other;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    return s;
}
}  // namespace

FileStatus pathStatus(const std::string& utf8Path, bool followLinks) {
    struct stat st;
    // lstat describes a final link itself, stat its target. A dangling link is therefore Symlink
    // without `followLinks` and Missing with it.
    if ((followLinks ? stat(utf8Path.c_str(), &st) : lstat(utf8Path.c_str(), &st)) != 0)
        return FileStatus{};
    return fromStat(st);
}

FileStatus openFileStatus(std::FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return FileStatus{};
    return fromStat(st);
}

std::string libraryPath(const std::string& utf8Path) { return utf8Path; }

#endif

bool sameFile(const std::string& a, const std::string& b) {
    // Links are followed, so a link to a file counts as that file. Two files without an identity
    // would both carry zeros and look equal, hence the test that device and inode are not both 0;
    // such a pair is reported as different.
    const FileStatus x = pathStatus(a, true), y = pathStatus(b, true);
    return x.kind != FileKind::Missing && y.kind != FileKind::Missing &&
           (x.device | x.inode) != 0 && x.device == y.device && x.inode == y.inode;
}

bool stderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(2) != 0;
#else
    return isatty(2) != 0;
#endif
}

}  // namespace tool
