// Line-by-line reading of a text file, a standard input stream ("-"), or
// either of them compressed with xz or gzip. Compression is recognised by the
// data's own magic bytes; a name that ends in .xz or .gz must hold such data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tool {

class TextInput {
public:
    // Throws Failure (status kFailed) when the input cannot be opened or its
    // compression is not readable by this build.
    explicit TextInput(const std::string& path);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // Next line without its line end (LF or CRLF), the first without a UTF-8
    // byte order mark; false at the end of input.
    // Throws Failure on a read or decompression error.
    bool readLine(std::string& line);
    std::int64_t lineNumber() const { return lineNumber_; }
    // Bytes of text the input holds, or -1 when it cannot tell (compressed
    // data, a pipe): what lets a reader size its arrays by the input rather
    // than by what the input claims.
    std::int64_t textBytes() const { return textBytes_; }

    class Decoder;

private:
    void open(const std::string& path);
    bool fill();  // more decoded bytes into buffer_; false at end

    std::string path_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::unique_ptr<Decoder> decoder_;
    std::string raw_;     // bytes read, not yet decoded
    std::string buffer_;  // decoded text
    std::size_t pos_ = 0;
    bool eof_ = false;         // the decoder gives no more
    bool inputEnded_ = false;  // the file gives no more
    std::int64_t textBytes_ = -1;
    std::int64_t lineNumber_ = 0;
};

}  // namespace tool
