#include "files/export_dialog.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/table_export.h"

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

// One export behind its dialog: the two flags, the dialog's handling of its
// messages, and the worker, which runs the job with this as its progress.
class DialogExport final : public ExportEvents, private TableProgress {
public:
    DialogExport(Network& network, SearchResults& lastRow, const char* path, int mode,
                 ExportView& view, unsigned threads)
        : network_(network),
          lastRow_(lastRow),
          hasPath_(path != nullptr),
          path_(path ? path : ""),
          mode_(mode),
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
        const TableOutcome outcome =
            writeTable(network_, lastRow_, hasPath_ ? path_.c_str() : nullptr, mode_, threads_,
                       *this)
                .outcome;
        std::uint8_t expected = 0;
        if (outcome == TableOutcome::kComplete) {
            if (flags_.compare_exchange_strong(expected, kDone))
                show([&] { view_.setButtonText("OK"); });
        } else if (outcome != TableOutcome::kStopped) {
            // Unless a press has ended the dialog already, end it here: a
            // failed export must not look like a slow one.
            if (flags_.compare_exchange_strong(expected, kFailed)) show([&] { view_.endDialog(0); });
        }
    }

    bool done() const { return (flags_.load() & kDone) != 0; }

private:
    static constexpr std::uint8_t kDone = 1;
    static constexpr std::uint8_t kCancelled = 2;
    static constexpr std::uint8_t kFailed = 4;

    bool stopRequested() override { return (flags_.load() & kCancelled) != 0; }

    void rowsDone(std::size_t done, std::size_t total) override {
        const auto percent = static_cast<int>(static_cast<unsigned long long>(done) * 100u /
                                              static_cast<unsigned long long>(total));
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
    const int mode_;
    ExportView& view_;
    const unsigned threads_;

    std::atomic<std::uint8_t> flags_{0};
    std::atomic<bool> started_{false};
    int lastPercent_ = 0;
};

}  // namespace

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
        DialogExport job(network, lastRow, path, mode, view, options.threads);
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

}  // namespace viapath
