/*
 * Writes a network's table to a file and reduces how that ended to one outcome. writeTable narrows
 * the mode and calls run, which opens the file, lets writeTableRows push rows through a FileRows
 * adapter, and closes the file before judging the result. The adapter also carries stop requests
 * and row counts to and from the caller's progress. saveStpFile runs the same job, behind a dialog
 * on Windows and unattended elsewhere.
 */
#include "files/table_export.h"

#include <string>

#include "files/broken_pipe_guard.h"
#include "files/output_file.h"
#include "jobs/table_rows.h"
#include "network/network.h"

#if defined(_WIN32)
#include <memory>

#include "files/export_dialog.h"
#include "files/export_view.h"
#include "platform/export_view_factory.h"
#endif

namespace viapath {
namespace {

// The rows as they reach the file, with the progress told of each.
class FileRows final : public RowSink {
public:
    FileRows(OutputFile& out, std::size_t total, TableProgress& progress)
        : out_(out), total_(total), progress_(progress) {}

    bool stopRequested() override { return progress_.stopRequested(); }
    bool writeRow(const unsigned char* bytes, std::size_t size) override {
        if (out_.write(bytes, size)) return true;
        // Remembered here because kFailed from writeTableRows can also mean that memory ran out.
        failed_ = true;
        return false;
    }
    void rowWritten(std::size_t rowNumber) override { progress_.rowsDone(rowNumber, total_); }
    bool failed() const { return failed_; }

private:
    OutputFile& out_;
    const std::size_t total_;
    TableProgress& progress_;
    bool failed_ = false;
};

TableResult run(Network& network, SearchResults& lastRow, const std::string& path,
                std::int16_t mode, unsigned threads, TableProgress& progress,
                NameEncoding encoding) {
    // Every write and the close happen on this thread, inside the guard.
    const BrokenPipeGuard quietPipe;
    // Declared after the guard, so destroyed before it: a close left to the destructor still runs
    // with SIGPIPE blocked.
    OutputFile out;
    if (!out.open(path.c_str(), encoding)) return {TableOutcome::kCannotCreate, out.error()};
    // Any other mode skips the rows and leaves the file empty.
    if (mode == 0 || mode == 1) {
        FileRows rows(out, network.nodes().size(), progress);
        const CellKind kind = mode == 0 ? CellKind::kPredecessor : CellKind::kDistance;
        const RowsOutcome outcome = writeTableRows(network, lastRow, kind, threads, rows);
        // The test below closes the file first, whichever failure it was; error() keeps the first
        // errno, so a failed write is not masked by a failing close.
        if (outcome == RowsOutcome::kFailed) {
            // Rows that ran out of memory leave a sound file: only a file
            // that failed reports so.
            if (!out.close() || rows.failed()) return {TableOutcome::kWriteFailed, out.error()};
            return {TableOutcome::kNoMemory, 0};
        }
    }
    if (!out.close()) return {TableOutcome::kWriteFailed, out.error()};
    // Catches a stop between rows as well as one after the last row.
    if (progress.stopRequested()) return {TableOutcome::kStopped, 0};
    return {TableOutcome::kComplete, 0};
}

#if !defined(_WIN32)
// Nobody watches and nobody stops.
class Unattended final : public TableProgress {
public:
    bool stopRequested() override { return false; }
    void rowsDone(std::size_t, std::size_t) override {}
};
#endif

}  // namespace

std::int16_t tableMode(int mode) {
    // For example, 65537 keeps 1, while 65535 is at least 0x8000 and becomes 65535 - 65536 = -1,
    // so the final cast stays in range.
    const auto low = static_cast<std::uint16_t>(static_cast<unsigned>(mode) & 0xFFFFu);
    return static_cast<std::int16_t>(low >= 0x8000u ? static_cast<int>(low) - 0x10000
                                                    : static_cast<int>(low));
}

TableResult writeTable(Network& network, SearchResults& lastRow, const char* path, int mode,
                       unsigned threads, TableProgress& progress,
                       NameEncoding encoding) noexcept {
    if (path == nullptr) return {TableOutcome::kCannotCreate, 0};
    try {
        // The path is copied into a std::string here, inside the try, so a failed allocation also
        // ends as kNoMemory.
        return run(network, lastRow, path, tableMode(mode), threads, progress, encoding);
    } catch (...) {
        return {TableOutcome::kNoMemory, 0};
    }
}

bool saveStpFile(Network& network, SearchResults& lastRow, const char* path, int mode) noexcept {
#if defined(_WIN32)
    try {
        const std::unique_ptr<ExportView> dialog = makeExportView();
        return saveStpFileWithView(network, lastRow, path, mode, *dialog);
    } catch (...) {
        return false;
    }
#else
    Unattended nobody;
    return writeTable(network, lastRow, path, mode, 0, nobody).outcome == TableOutcome::kComplete;
#endif
}

}  // namespace viapath
