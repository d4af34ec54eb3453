/*
 * Checks the host's arguments, runs the table export over the engine's network and forward
 * results, and turns the outcome into a status with a text. Progress passes through an adapter
 * that fits the row counts to the host's callback and keeps its request to stop for the export to
 * ask about.
 */
#include "ext/table_save.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "ext/guarded_call.h"
#include "files/table_export.h"

namespace viapath::ext {
namespace {

// The host's callback, called on the calling thread after each row; its
// first nonzero answer stops the table.
class CallbackProgress final : public TableProgress {
public:
    CallbackProgress(viapath_progress_fn progress, void* user) : progress_(progress), user_(user) {}

    bool stopRequested() override { return stopped_; }
    void rowsDone(std::size_t done, std::size_t total) override {
        // Without a callback the flag stays false and the host cannot cancel. After a stop,
        // further reports are swallowed, so a later zero answer cannot undo it.
        if (progress_ == nullptr || stopped_) return;
        stopped_ = progress_(user_, clamp(done), clamp(total)) != 0;
    }

private:
    // Larger counts stick at the top instead of turning negative: 3000000000 rows are reported as
    // 2147483647.
    static std::int32_t clamp(std::size_t n) {
        return static_cast<std::int32_t>(n > INT32_MAX ? INT32_MAX : n);
    }

    viapath_progress_fn progress_;
    void* user_;
    bool stopped_ = false;
};

}  // namespace

int saveTable(Engine& engine, const char* path, int mode, int threads,
              viapath_progress_fn progress, void* user) noexcept {
    return guardedCall([&] {
        if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
        if (mode != 0 && mode != 1) return fail(VIAPATH_E_ARGUMENT, "mode %d is neither 0 nor 1", mode);
        if (threads < 0) return fail(VIAPATH_E_ARGUMENT, "negative thread count %d", threads);
        CallbackProgress callback(progress, user);
        const TableResult r = writeTable(engine.network(), engine.forwardResults(), path, mode,
                                         static_cast<unsigned>(threads), callback,
                                         NameEncoding::kUtf8);
        // An error number of 0 would give strerror's text for success, so a plain text stands in.
        const char* reason = r.error != 0 ? std::strerror(r.error) : "write failed";
        switch (r.outcome) {
            case TableOutcome::kComplete:
                return VIAPATH_OK;
            case TableOutcome::kStopped:
                return fail(VIAPATH_E_CANCELLED, "cancelled by the progress callback");
            case TableOutcome::kCannotCreate:
                return fail(VIAPATH_E_IO, "cannot create %s: %s", path, reason);
            case TableOutcome::kWriteFailed:
                return fail(VIAPATH_E_IO, "cannot write %s: %s", path, reason);
            case TableOutcome::kNoMemory:
                // Leaves the switch for the return below it, which gives every path of the lambda
                // a status.
                break;
        }
        return fail(VIAPATH_E_MEMORY, "out of memory");
    });
}

}  // namespace viapath::ext
