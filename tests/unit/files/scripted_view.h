// A progress view for tests: it records every view operation, presses the
// button when a script says so, and otherwise presses it once the worker
// has ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/export_view.h"
#include "unit/files/threaded_view.h"

namespace viapath::testing_files {

class ScriptedView final : public ThreadedExportView {
public:
    // Called after each recorded event (on the thread that caused it); true
    // presses the button right there.
    std::function<bool(const std::string& event)> pressAfter = [](const std::string&) {
        return false;
    };
    bool dialogFails = false;  // as when the dialog cannot be created
    int shownReports = 1;      // how often the dialog reports being shown

    std::vector<std::string> log;
    int workersStarted = 0;
    bool ended = false;

    bool runDialog(ExportEvents& events) override {
        if (dialogFails) return false;
        events_ = &events;
        for (int i = 0; i < shownReports; ++i) events.shown();
        waitForWorker();
        if (!ended) press();
        return true;
    }
    bool startWorker(ExportEvents& events) override {
        ++workersStarted;
        return ThreadedExportView::startWorker(events);
    }
    void setButtonText(const char* text) override { record(std::string("button:") + text); }
    void setBar(int percent) override { record("bar:" + std::to_string(percent)); }
    void setCaption(int percent) override { record("caption:" + progressCaption(percent)); }
    void endDialog(std::uintptr_t result) override {
        ended = true;
        log.push_back("end:" + std::to_string(result));
    }

private:
    void press() { events_->command(1); }
    void record(const std::string& event) {
        log.push_back(event);
        if (!ended && pressAfter(event)) press();
    }
    ExportEvents* events_ = nullptr;
};

}  // namespace viapath::testing_files
