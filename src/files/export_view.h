// The progress dialog of the table export as the export sees it: the few
// things a dialog does, so that the dialog's behaviour (export_dialog.h) runs
// behind the Windows dialog and behind a scripted view in tests.
//
// The flow of one export behind its dialog:
//   1. saveStpFileWithView() calls view.runDialog(events), which shows the
//      dialog and blocks until the dialog is ended.
//   2. When the dialog is visible the view calls events.shown(); the first
//      call asks the view to startWorker(events), a new thread that runs
//      events.runWorker(), the table's job. Later calls start nothing.
//   3. The worker sets the button text ("Cancel", and "OK" once the table is
//      complete), moves the bar and sets the caption ("Progress 57%") through
//      the view, from the worker thread.
//   4. Each press of the button is events.command(wParam), the button's id
//      in its low 16 bits: before the table is complete it stops the job;
//      after it, it accepts the table. Either way the export calls
//      view.endDialog(wParam). When the file cannot be created or written,
//      the worker ends the dialog itself (view.endDialog(0) on the worker
//      thread): nobody need press to learn that the export failed.
//   5. When runDialog has returned, the export waits for the worker through
//      view.waitForWorker(), so no thread works on the network after the
//      call; the result is true only for a complete table that was accepted.
//
// The views' set operations, and endDialog after a failure, are called on
// the worker thread; a view that shows them on another thread must hand them
// over itself.
#pragma once

#include <cstdint>
#include <string>

namespace viapath {

// The dialog's one button (IDOK), as the commands report it.
constexpr std::uintptr_t kExportButtonId = 1;

// What a view reports to the export, and the body of the worker thread.
class ExportEvents {
public:
    // The dialog has been shown. Only the first call starts a worker.
    virtual void shown() noexcept = 0;
    // A command of the dialog; true when it was the button (kExportButtonId
    // in the low 16 bits of wParam) and has been handled.
    virtual bool command(std::uintptr_t wParam) noexcept = 0;
    // Everything the worker thread does; returns when the worker is finished.
    virtual void runWorker() noexcept = 0;

protected:
    ~ExportEvents() = default;
};

class ExportView {
public:
    virtual ~ExportView() = default;

    // Shows the dialog and blocks until endDialog(); reports shown() and the
    // presses to `events`. false when the dialog could not be created (then
    // it must not have reported shown()).
    virtual bool runDialog(ExportEvents& events) = 0;
    // Starts a thread that calls events.runWorker(); false when none started.
    virtual bool startWorker(ExportEvents& events) = 0;
    // Blocks until the thread started by startWorker() has left runWorker();
    // returns at once when none was started. Called once per export.
    virtual void waitForWorker() = 0;

    virtual void setButtonText(const char* text) = 0;
    // 0 to 100.
    virtual void setBar(int percent) = 0;
    // The caption for `percent`: progressCaption(percent).
    virtual void setCaption(int percent) = 0;
    // Ends the dialog, so that runDialog() returns; also from the worker
    // thread.
    virtual void endDialog(std::uintptr_t result) = 0;
};

// "Progress 57%" for 57.
std::string progressCaption(int percent);

}  // namespace viapath
