// 64-bit file offsets also in 32-bit POSIX builds: tables pass 2 GiB.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "files/output_file.h"

#include <cerrno>

namespace viapath {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
}

OutputFile::~OutputFile() {
    if (f_) std::fclose(f_);
}

bool OutputFile::open(const char* path, NameEncoding encoding) {
    if (f_ || path == nullptr) return false;
    errno = 0;
    error_ = 0;
    f_ = openNamedFile(path, "wb", encoding);
    if (!f_) {
        error_ = errno;
        return false;
    }
    // Larger writes than the default buffer; stdio writes a block of at
    // least the buffer's size straight through.
    std::setvbuf(f_, nullptr, _IOFBF, kBufferBytes);
    failed_ = false;
    return true;
}

bool OutputFile::write(const void* data, std::size_t bytes) {
    if (!f_ || failed_) return false;
    errno = 0;
    if (bytes != 0 && std::fwrite(data, 1, bytes, f_) != bytes) return failedNow();
    return true;
}

bool OutputFile::failedNow() {
    if (!failed_) error_ = errno;
    failed_ = true;
    return false;
}

bool OutputFile::close() {
    if (!f_) return false;
    errno = 0;
    if (std::fflush(f_) != 0 || std::ferror(f_)) failedNow();
    errno = 0;
    if (std::fclose(f_) != 0) failedNow();
    f_ = nullptr;
    return !failed_;
}

}  // namespace viapath
