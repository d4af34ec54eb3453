// How the library opens a file its caller names. The nine functions take
// names in the system's narrow encoding (the ANSI code page on Windows), as
// hosts written for them pass them; the extended interface takes UTF-8, so
// that any name Windows keeps (in UTF-16) can be given.
#pragma once

#include <cstdio>

namespace viapath {

enum class NameEncoding { kSystem, kUtf8 };

// std::fopen of `path` read in `encoding`; null with errno set. On Windows a
// UTF-8 name is opened by its wide form (_wfopen); a name that is not valid
// UTF-8 is taken in the ANSI code page, as hosts did before. Elsewhere names
// are bytes and both encodings open the same file.
std::FILE* openNamedFile(const char* path, const char* mode, NameEncoding encoding) noexcept;

}  // namespace viapath
