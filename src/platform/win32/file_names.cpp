#include "platform/file_names.h"

#include <windows.h>

#include <cerrno>
#include <string>

namespace viapath {
namespace {

// The UTF-16 form of a UTF-8 name; false when the bytes are not valid UTF-8.
bool widen(const char* utf8, std::wstring& wide) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0) return false;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], n) != n)
        return false;
    wide.resize(static_cast<std::size_t>(n - 1));  // without the terminator
    return true;
}

}  // namespace

std::FILE* openNamedFile(const char* path, const char* mode, NameEncoding encoding) noexcept {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    if (encoding == NameEncoding::kUtf8) {
        try {
            std::wstring widePath, wideMode;
            if (widen(path, widePath) && widen(mode, wideMode))
                return _wfopen(widePath.c_str(), wideMode.c_str());
        } catch (...) {  // no memory for the wide name
            errno = ENOMEM;
            return nullptr;
        }
    }
    return std::fopen(path, mode);
}

}  // namespace viapath
