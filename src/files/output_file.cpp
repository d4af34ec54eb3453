#include "files/output_file.h"

namespace viapath {

namespace {
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
}

OutputFile::~OutputFile() {
    if (f_) std::fclose(f_);
}

bool OutputFile::open(const char* path) {
    if (f_ || path == nullptr) return false;
    f_ = std::fopen(path, "wb");
    if (!f_) return false;
    // Larger writes than the default buffer; stdio writes a block of at
    // least the buffer's size straight through.
    std::setvbuf(f_, nullptr, _IOFBF, kBufferBytes);
    failed_ = false;
    return true;
}

bool OutputFile::write(const void* data, std::size_t bytes) {
    if (!f_ || failed_) return false;
    if (bytes != 0 && std::fwrite(data, 1, bytes, f_) != bytes) failed_ = true;
    return !failed_;
}

bool OutputFile::close() {
    if (!f_) return false;
    bool ok = !failed_;
    if (std::fflush(f_) != 0 || std::ferror(f_)) ok = false;
    if (std::fclose(f_) != 0) ok = false;
    f_ = nullptr;
    return ok;
}

}  // namespace viapath
