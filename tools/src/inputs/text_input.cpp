#include "inputs/text_input.h"

#include <cstring>
#include <vector>

#include "app/cli.h"
#include "outputs/native_file.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif
#if defined(VIAPATH_TOOL_HAVE_LZMA)
#include <lzma.h>
#endif
#if defined(VIAPATH_TOOL_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace tool {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kLongestLine = 1 << 20;

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// Turns raw bytes of the file into text bytes.
class TextInput::Decoder {
public:
    virtual ~Decoder() = default;
    // Appends decoded bytes to `out` from `in` (consumed bytes are erased from
    // the front); `inputEnded` says no more raw bytes will come. Returns false
    // when the stream is finished.
    virtual bool decode(std::string& in, bool inputEnded, std::string& out) = 0;
};

namespace {

class PlainDecoder : public TextInput::Decoder {
public:
    bool decode(std::string& in, bool inputEnded, std::string& out) override {
        out += in;
        in.clear();
        return !inputEnded;
    }
};

#if defined(VIAPATH_TOOL_HAVE_LZMA)
class XzDecoder : public TextInput::Decoder {
public:
    explicit XzDecoder(const std::string& name) : name_(name) {
        if (lzma_stream_decoder(&s_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
            fail(kFailed, "cannot start the xz decoder for " + name_);
    }
    ~XzDecoder() override { lzma_end(&s_); }
    bool decode(std::string& in, bool inputEnded, std::string& out) override {
        // At most one chunk of text a call, whatever the input expands to:
        // the caller checks the line length between calls.
        std::uint8_t buf[kChunk];
        s_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        s_.avail_in = in.size();
        s_.next_out = buf;
        s_.avail_out = sizeof buf;
        // At the end of the input, go on until the stream says it is complete
        // (or that it cannot be): a file cut short must not pass as whole.
        const lzma_ret r = lzma_code(&s_, inputEnded ? LZMA_FINISH : LZMA_RUN);
        out.append(reinterpret_cast<char*>(buf), sizeof buf - s_.avail_out);
        in.erase(0, in.size() - s_.avail_in);
        if (r == LZMA_STREAM_END) return false;
        if (r == LZMA_OK || (r == LZMA_BUF_ERROR && !inputEnded)) return true;
        if (r == LZMA_BUF_ERROR)
            fail(kFailed, name_ + " ends in the middle of its xz data; the file is cut short");
        fail(kFailed, name_ + " is damaged xz data (lzma error " + std::to_string(r) +
                          "); check the file with xz -t");
    }

private:
    std::string name_;
    lzma_stream s_ = LZMA_STREAM_INIT;
};
#endif

#if defined(VIAPATH_TOOL_HAVE_ZLIB)
class GzipDecoder : public TextInput::Decoder {
public:
    explicit GzipDecoder(const std::string& name) : name_(name) {
        std::memset(&s_, 0, sizeof s_);
        if (inflateInit2(&s_, 15 + 16) != Z_OK)
            fail(kFailed, "cannot start the gzip decoder for " + name_);
    }
    ~GzipDecoder() override { inflateEnd(&s_); }
    bool decode(std::string& in, bool inputEnded, std::string& out) override {
        // At most one chunk of text a call, as for xz.
        unsigned char buf[kChunk];
        s_.next_out = buf;
        s_.avail_out = sizeof buf;
        while ((!in.empty() || pending_) && s_.avail_out != 0) {
            if (memberEnded_) {  // a further gzip member follows (concatenated files)
                inflateReset(&s_);
                memberEnded_ = false;
            }
            s_.next_in = reinterpret_cast<Bytef*>(in.empty() ? nullptr : &in[0]);
            s_.avail_in = static_cast<uInt>(in.size());
            const int r = inflate(&s_, Z_NO_FLUSH);
            in.erase(0, in.size() - s_.avail_in);
            // A full output may leave more inside zlib, to take with no input.
            pending_ = r == Z_OK && s_.avail_out == 0;
            if (r == Z_STREAM_END) {
                memberEnded_ = true;
                continue;
            }
            if (r == Z_BUF_ERROR) break;  // needs more input
            if (r != Z_OK)
                fail(kFailed, name_ + " is damaged gzip data; check the file with gzip -t");
        }
        out.append(reinterpret_cast<char*>(buf), sizeof buf - s_.avail_out);
        const bool more = !inputEnded || !in.empty() || pending_;
        if (!more && !memberEnded_)
            fail(kFailed, name_ + " ends in the middle of its gzip data; the file is cut short");
        return more;
    }

private:
    std::string name_;
    z_stream s_;
    bool memberEnded_ = false;
    bool pending_ = false;
};
#endif

}  // namespace

TextInput::TextInput(const std::string& path) : path_(path == "-" ? "standard input" : path) {
    if (path == "-") {
        file_ = stdin;
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    } else {
        file_ = openFile(path, "rb");
        if (!file_) fail(kFailed, "cannot open " + path + ": " + std::strerror(errno));
        ownsFile_ = true;
    }
    // The destructor does not run for a constructor that throws.
    try {
        open(path);
    } catch (...) {
        if (ownsFile_) std::fclose(file_);
        throw;
    }
}

void TextInput::open(const std::string& path) {
    const FileStatus status = openFileStatus(file_);
    if (status.kind == FileKind::Directory)
        fail(kFailed, "cannot read " + path + ": it is a directory");
    // Look at the first bytes to recognise compressed data.
    std::string head(6, '\0');
    head.resize(std::fread(&head[0], 1, head.size(), file_));
    if (head.empty() && std::ferror(file_))
        fail(kFailed, "cannot read " + path_ + ": " + std::strerror(errno));
    const bool xz = head.size() >= 6 && std::memcmp(head.data(),
                                                    "\xFD"
                                                    "7zXZ\0",
                                                    6) == 0;
    const bool gz = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F &&
                    static_cast<unsigned char>(head[1]) == 0x8B;
    if (endsWith(path, ".xz") && !xz)
        fail(kFailed, path + " is named .xz but does not hold xz data");
    if (endsWith(path, ".gz") && !gz)
        fail(kFailed, path + " is named .gz but does not hold gzip data");
    if (xz) {
#if defined(VIAPATH_TOOL_HAVE_LZMA)
        decoder_.reset(new XzDecoder(path_));
#else
#if defined(_WIN32)
        fail(kFailed, "viapath on Windows cannot read xz data (.gz it can); unpack " + path +
                          " first (7-Zip, or xz -dc FILE | viapath convert - OUT)");
#else
        fail(
            kFailed,
            "this build cannot read xz data; unpack it first: xz -dc FILE | viapath convert - OUT");
#endif
#endif
    } else if (gz) {
#if defined(VIAPATH_TOOL_HAVE_ZLIB)
        decoder_.reset(new GzipDecoder(path_));
#else
        fail(kFailed,
             "this build cannot read gzip data; unpack it first: gzip -dc FILE | viapath convert - "
             "OUT");
#endif
    } else {
        decoder_.reset(new PlainDecoder());
        if (status.kind == FileKind::Regular) textBytes_ = static_cast<std::int64_t>(status.size);
    }
    raw_ = head;
}

TextInput::~TextInput() {
    if (ownsFile_ && file_) std::fclose(file_);
}

bool TextInput::fill() {
    if (eof_) return false;
    // Raw bytes are read only once the decoder has taken the last ones in:
    // a small compressed piece can stand for far more text than one call gives.
    bool ended = inputEnded_;
    if (raw_.empty() && !inputEnded_) {
        raw_.resize(kChunk);
        const std::size_t got = std::fread(&raw_[0], 1, raw_.size(), file_);
        if (got < raw_.size() && std::ferror(file_))
            fail(kFailed, "cannot read " + path_ + ": " + std::strerror(errno));
        raw_.resize(got);
        ended = inputEnded_ = got == 0;
    }
    if (!decoder_->decode(raw_, ended, buffer_)) eof_ = true;
    return true;
}

bool TextInput::readLine(std::string& line) {
    for (;;) {
        const std::size_t nl = buffer_.find('\n', pos_);
        if (nl != std::string::npos) {
            line.assign(buffer_, pos_, nl - pos_);
            pos_ = nl + 1;
            break;
        }
        if (pos_ > 0) {
            buffer_.erase(0, pos_);
            pos_ = 0;
        }
        if (buffer_.size() - pos_ > kLongestLine)
            fail(kFailed, "line " + std::to_string(lineNumber_ + 1) +
                              ": longer than 1 MB; is this a text file?");
        if (eof_) {
            if (buffer_.empty()) return false;
            line.swap(buffer_);
            buffer_.clear();
            break;
        }
        fill();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber_;
    // A byte order mark, as editors on Windows write, in front of any text.
    if (lineNumber_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // A NUL would end a token early in every parser that reads the text.
    if (line.find('\0') != std::string::npos)
        fail(kFailed,
             "line " + std::to_string(lineNumber_) + ": holds a NUL byte; is this a text file?");
    return true;
}

}  // namespace tool
