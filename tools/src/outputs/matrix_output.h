// Writers of a distance matrix, one row at a time in source order, so that
// only the rows in flight are ever held. Unreachable cells: empty in CSV,
// +inf in npy and bin, null in JSON. finish() closes the file with the rows
// written so far (after Ctrl-C: the whole rows before it). A file is written
// beside its path and replaces it only when closed; after a failed write it
// is never made, and the path keeps what it held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"

namespace tool {

class MatrixOutput {
public:
    virtual ~MatrixOutput() = default;
    virtual void row(std::int32_t source, const float* cells) = 0;
    // complete: every source's row was written; otherwise `failure` says why
    // (JSON puts it in the document, so that a failure after the first rows
    // on standard output still leaves one JSON document there). Throws
    // Failure on a write error.
    virtual void finish(bool complete, const Failure& failure) = 0;
    // Whole rows written so far; on standard output, rows that reached it.
    virtual std::size_t rowsWritten() const = 0;
};

// format: csv, npy, json or bin (layout in docs/formats.md). path "-" is
// standard output (csv and json only). Throws Failure.
std::unique_ptr<MatrixOutput> openMatrixOutput(const std::string& format, const std::string& path,
                                               const std::vector<std::int32_t>& sources,
                                               const std::vector<std::int32_t>& targets);

// The fewest bytes the format takes for the matrix (exact for npy and bin,
// a lower bound for the text formats): what the free space must hold.
double matrixBytesAtLeast(const std::string& format, std::size_t sources, std::size_t targets);

}  // namespace tool
