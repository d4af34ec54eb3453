#include "platform/file_names.h"

namespace viapath {

// File names are bytes here: the encoding changes nothing.
std::FILE* openNamedFile(const char* path, const char* mode, NameEncoding) noexcept {
    return std::fopen(path, mode);
}

}  // namespace viapath
