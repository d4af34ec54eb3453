#include "outputs/matrix_output.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/cli.h"
#include "outputs/output_file.h"

namespace tool {
namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The file (or standard output) and the checks every writer needs. A file is
// written through the tool's one output path: a temporary beside it that
// becomes the file when closed, so a failed write leaves what was there.
// Standard output is flushed after every row, so that the count of rows
// written is the count that reached it.
class Sink {
public:
    Sink(const std::string& path) : path_(path), file_(path) {}
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    void write(const void* data, std::size_t size) {
        if (broken_ || std::fwrite(data, 1, size, file_.file()) != size) broken();
    }
    // The end of a row: on standard output it has reached the reader.
    void endRow() {
        if (path_ == "-" && std::fflush(stdout) != 0) broken();
    }
    // Rewrites `bytes` at `offset` (header fields known only at the end).
    void patch(long offset, const std::string& bytes) {
        if (std::fseek(file_.file(), offset, SEEK_SET) != 0) broken();
        write(bytes);
        if (std::fseek(file_.file(), 0, SEEK_END) != 0) broken();
    }
    // Whether a write failed (the file is then never made).
    bool failed() const { return broken_; }
    void close() {
        if (broken_) broken();
        file_.commit();
    }

private:
    [[noreturn]] void broken() {
        broken_ = true;
        fail(kFailed, "cannot write " + file_.name() + " (disk full or not writable?)" +
                          (path_ == "-" ? "" : "; " + path_ + " was left as it was"));
    }
    std::string path_;
    OutputFile file_;
    bool broken_ = false;
};

class CsvMatrix final : public MatrixOutput {
public:
    CsvMatrix(const std::string& path, const std::vector<std::int32_t>& targets) : sink_(path) {
        std::string head = "source";
        for (std::int32_t t : targets) head += "," + std::to_string(t);
        sink_.write(head + "\n");
        columns_ = targets.size();
    }
    void row(std::int32_t source, const float* cells) override {
        std::string line = std::to_string(source);
        for (std::size_t k = 0; k < columns_; ++k)
            line += "," + (std::isinf(cells[k]) ? "" : formatFloat(cells[k]));
        sink_.write(line + "\n");
        sink_.endRow();
        ++rows_;
    }
    void finish(bool, const Failure&) override { sink_.close(); }
    std::size_t rowsWritten() const override { return rows_; }

private:
    Sink sink_;
    std::size_t columns_, rows_ = 0;
};

class JsonMatrix final : public MatrixOutput {
public:
    JsonMatrix(const std::string& path, const std::vector<std::int32_t>& sources,
               const std::vector<std::int32_t>& targets)
        : sink_(path), toStdout_(path == "-"), columns_(targets.size()), total_(sources.size()) {
        Json j;
        j.beginObject().field("command", "matrix").beginArray("sources");
        for (std::int32_t s : sources) j.value(s);
        j.endArray().beginArray("targets");
        for (std::int32_t t : targets) j.value(t);
        const std::string head = j.endArray().endObject().part();
        // The object stays open: the rows follow, then the counts.
        sink_.write(head.substr(0, head.size() - 1) + ",\"distances\":[");
    }
    void row(std::int32_t, const float* cells) override {
        Json line;
        line.beginArray();
        for (std::size_t k = 0; k < columns_; ++k) line.number(cells[k]);  // inf: null
        sink_.write((rows_ ? ",\n" : "\n") + line.endArray().part());
        sink_.endRow();
        ++rows_;
    }
    void finish(bool complete, const Failure& failure) override {
        Json tail;  // the document's last fields, written after its open part
        tail.beginObject()
            .field("rows_written", static_cast<std::int64_t>(rows_))
            .field("rows_total", static_cast<std::int64_t>(total_))
            .fieldBool("complete", complete);
        if (!complete) tail.field("error", failure.message).field("status", failure.status);
        sink_.write("]," + tail.endObject().part().substr(1) + "\n");
        sink_.close();
        if (toStdout_) Json::markDocumentTaken();
    }
    std::size_t rowsWritten() const override { return rows_; }

private:
    Sink sink_;
    bool toStdout_;
    std::size_t columns_, total_, rows_ = 0;
};

std::string floatCells(const float* cells, std::size_t n) {
    std::string out;
    out.reserve(4 * n);
    for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t bits;
        std::memcpy(&bits, &cells[k], 4);
        put32(out, bits);
    }
    return out;
}

// NumPy's .npy, version 1.0: float32 little-endian, C order. The shape is
// written for every row and rewritten at the end with the rows written; the
// header is padded so that the rewrite always fits.
class NpyMatrix final : public MatrixOutput {
public:
    NpyMatrix(const std::string& path, std::size_t rows, std::size_t columns)
        : sink_(path), rows_(rows), columns_(columns) {
        sink_.write(header(rows));
    }
    void row(std::int32_t, const float* cells) override {
        sink_.write(floatCells(cells, columns_));
        ++written_;
    }
    void finish(bool, const Failure&) override {
        if (written_ != rows_) sink_.patch(0, header(written_));
        sink_.close();
    }
    std::size_t rowsWritten() const override { return written_; }

private:
    std::string header(std::size_t rows) const {
        std::string dict = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                           std::to_string(rows) + ", " + std::to_string(columns_) + "), }";
        // Magic, version, length, the dict, spaces, a line end: 128 bytes in all.
        dict.resize(128 - 10 - 1, ' ');
        dict += '\n';
        std::string h("\x93NUMPY\x01\x00", 8);
        h += static_cast<char>(dict.size() & 0xFF);
        h += static_cast<char>(dict.size() >> 8);
        return h + dict;
    }
    Sink sink_;
    std::size_t rows_, columns_, written_ = 0;
};

// docs/formats.md, "Distance matrix (bin)".
class BinMatrix final : public MatrixOutput {
public:
    BinMatrix(const std::string& path, const std::vector<std::int32_t>& sources,
              const std::vector<std::int32_t>& targets)
        : sink_(path), columns_(targets.size()) {
        std::string h = "VPMATRIX";
        put32(h, 1);
        put32(h, static_cast<std::uint32_t>(sources.size()));
        put32(h, static_cast<std::uint32_t>(targets.size()));
        put32(h, 0);  // rows written: set at the end
        for (std::int32_t s : sources) put32(h, static_cast<std::uint32_t>(s));
        for (std::int32_t t : targets) put32(h, static_cast<std::uint32_t>(t));
        sink_.write(h);
    }
    void row(std::int32_t, const float* cells) override {
        sink_.write(floatCells(cells, columns_));
        ++written_;
    }
    void finish(bool, const Failure&) override {
        std::string n;
        put32(n, static_cast<std::uint32_t>(written_));
        sink_.patch(20, n);
        sink_.close();
    }
    std::size_t rowsWritten() const override { return written_; }

private:
    Sink sink_;
    std::size_t columns_, written_ = 0;
};

}  // namespace

double matrixBytesAtLeast(const std::string& format, std::size_t sources, std::size_t targets) {
    const double s = static_cast<double>(sources), t = static_cast<double>(targets);
    if (format == "npy") return 128 + 4 * s * t;
    if (format == "bin") return 24 + 4 * (s + t) + 4 * s * t;
    if (format == "json") return 2 * s * t;  // a digit and a comma a cell
    return s * (t + 2);                      // CSV: a comma a cell, an id and a line end a row
}

std::unique_ptr<MatrixOutput> openMatrixOutput(const std::string& format, const std::string& path,
                                               const std::vector<std::int32_t>& sources,
                                               const std::vector<std::int32_t>& targets) {
    const bool binary = format == "npy" || format == "bin";
    if (binary && path == "-") fail(kUsage, "--format " + format + " needs -o OUT (a file)");
    if (format == "csv") return std::make_unique<CsvMatrix>(path, targets);
    if (format == "json") return std::make_unique<JsonMatrix>(path, sources, targets);
    if (format == "npy") return std::make_unique<NpyMatrix>(path, sources.size(), targets.size());
    if (format == "bin") return std::make_unique<BinMatrix>(path, sources, targets);
    fail(kUsage, "--format is csv, npy, json or bin, not " + format);
}

}  // namespace tool
