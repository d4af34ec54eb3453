#include "files/table_export.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "files/broken_pipe_guard.h"
#include "files/output_file.h"
#include "jobs/table_rows.h"
#include "network/network.h"
#include "platform/export_view_factory.h"

namespace viapath {
namespace {

// Runs one view operation. The view only shows the export: an operation that
// throws (a view that runs out of memory building a text) is skipped, and
// the export goes on; no exception may reach the worker's or the dialog's
// noexcept paths.
template <class Operation>
void show(const Operation& operation) noexcept {
    try {
        operation();
    } catch (...) {
    }
}

// The low 16 bits of `mode`, read as a signed value.
std::int16_t signedLow16Bits(int mode) {
    const auto low = static_cast<std::uint16_t>(static_cast<unsigned>(mode) & 0xFFFFu);
    return static_cast<std::int16_t>(low >= 0x8000u ? static_cast<int>(low) - 0x10000
                                                    : static_cast<int>(low));
}

// One export: the two flags, the worker and the dialog's handling of its
// messages, all against the view.
class TableExport final : public ExportEvents, private RowSink {
public:
    TableExport(Network& network, SearchResults& lastRow, const char* path, int mode,
                ExportView& view, unsigned threads)
        : network_(network),
          lastRow_(lastRow),
          hasPath_(path != nullptr),
          path_(path ? path : ""),
          mode_(signedLow16Bits(mode)),
          view_(view),
          threads_(threads) {}

    void shown() noexcept override {
        if (started_.exchange(true)) return;
        try {
            view_.startWorker(*this);
        } catch (...) {
        }
    }

    bool command(std::uintptr_t wParam) noexcept override {
        if ((wParam & 0xFFFFu) != kExportButtonId) return false;
        // Cancels unless the worker has already marked the table done.
        std::uint8_t expected = 0;
        flags_.compare_exchange_strong(expected, kCancelled);
        show([&] { view_.endDialog(wParam); });
        return true;
    }

    void runWorker() noexcept override {
        show([&] { view_.setButtonText("Cancel"); });
        std::uint8_t expected = 0;
        if (!writeFile()) {
            // Unless a press has ended the dialog already, end it here: a
            // failed export must not look like a slow one.
            if (flags_.compare_exchange_strong(expected, kFailed)) show([&] { view_.endDialog(0); });
            return;
        }
        if (flags_.compare_exchange_strong(expected, kDone))
            show([&] { view_.setButtonText("OK"); });
    }

    bool done() const { return (flags_.load() & kDone) != 0; }

private:
    static constexpr std::uint8_t kDone = 1;
    static constexpr std::uint8_t kCancelled = 2;
    static constexpr std::uint8_t kFailed = 4;

    // true when the file was written completely or the export was cancelled
    // with whole rows; false for a file that could not be written.
    bool writeFile() noexcept {
        // Every write and the close happen on this thread, inside the guard.
        const BrokenPipeGuard quietPipe;
        if (!hasPath_) return false;
        if (!out_.open(path_.c_str())) {
            show([&] { view_.fileFailed(true, out_.error()); });
            return false;
        }
        if (mode_ == 0 || mode_ == 1) {
            rowCount_ = network_.nodes().size();
            const CellKind kind = mode_ == 0 ? CellKind::kPredecessor : CellKind::kDistance;
            if (writeTableRows(network_, lastRow_, kind, threads_, *this) == RowsOutcome::kFailed) {
                // Rows that ran out of memory leave a sound file: only a file
                // that failed reports so.
                if (!out_.close() || writeFailed_) reportWriteFailure();
                return false;
            }
        }
        if (out_.close()) return true;
        reportWriteFailure();
        return false;
    }

    void reportWriteFailure() noexcept {
        show([&] { view_.fileFailed(false, out_.error()); });
    }

    bool stopRequested() override { return (flags_.load() & kCancelled) != 0; }

    bool writeRow(const unsigned char* bytes, std::size_t size) override {
        if (out_.write(bytes, size)) return true;
        writeFailed_ = true;
        return false;
    }

    void rowWritten(std::size_t rowNumber) override {
        show([&] { view_.rowsWritten(rowNumber, rowCount_); });
        const auto percent = static_cast<int>(static_cast<unsigned long long>(rowNumber) * 100u /
                                              static_cast<unsigned long long>(rowCount_));
        if (percent == lastPercent_) return;
        show([&] {
            view_.setBar(percent);
            view_.setCaption(percent);
        });
        lastPercent_ = percent;
    }

    Network& network_;
    SearchResults& lastRow_;
    const bool hasPath_;
    const std::string path_;  // the worker's own copy
    const std::int16_t mode_;
    ExportView& view_;
    const unsigned threads_;

    std::atomic<std::uint8_t> flags_{0};
    std::atomic<bool> started_{false};
    OutputFile out_;
    std::size_t rowCount_ = 0;
    int lastPercent_ = 0;
    bool writeFailed_ = false;
};

}  // namespace

struct ThreadedExportView::Worker {
    std::thread thread;
};

ThreadedExportView::~ThreadedExportView() { ThreadedExportView::waitForWorker(); }

bool ThreadedExportView::startWorker(ExportEvents& events) {
    if (worker_) return false;
    try {
        worker_ = new Worker{std::thread([&events] { events.runWorker(); })};
        return true;
    } catch (...) {
        return false;
    }
}

void ThreadedExportView::waitForWorker() {
    if (!worker_) return;
    if (worker_->thread.joinable()) worker_->thread.join();
    delete worker_;
    worker_ = nullptr;
}

std::string progressCaption(int percent) {
    char text[32];
    // The one place of the format; the dialog's own caption before any row
    // is the template's "Progress".
    std::snprintf(text, sizeof text, "Progress %hd%%", static_cast<short>(percent));
    return text;
}

bool saveStpFileWithView(Network& network, SearchResults& lastRow, const char* path, int mode,
                         ExportView& view, const ExportOptions& options) noexcept {
    try {
        TableExport job(network, lastRow, path, mode, view, options.threads);
        try {
            view.runDialog(job);
        } catch (...) {
        }
        view.waitForWorker();
        return job.done();
    } catch (...) {
        return false;
    }
}

bool saveStpFile(Network& network, SearchResults& lastRow, const char* path, int mode) noexcept {
    try {
        const std::unique_ptr<ExportView> view = makeExportView();
        return saveStpFileWithView(network, lastRow, path, mode, *view);
    } catch (...) {
        return false;
    }
}

}  // namespace viapath
