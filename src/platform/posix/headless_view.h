// The view of the table export where there is no window system: it shows
// nothing, lets the worker run to its end and then presses the button once,
// which accepts a complete table (a table the worker could not finish gives
// false).
#pragma once

#include "files/export_view.h"

namespace viapath::posix {

class HeadlessExportView final : public ThreadedExportView {
public:
    bool runDialog(ExportEvents& events) override {
        events.shown();
        waitForWorker();
        events.command(kExportButtonId);
        return true;
    }
    void setButtonText(const char*) override {}
    void setBar(int) override {}
    void setCaption(int) override {}
    void endDialog(std::uintptr_t) override {}
};

}  // namespace viapath::posix
