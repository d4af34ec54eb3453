// An ExportView whose worker is a std::thread: the dialog views of the tests
// need only show the dialog and the set operations.
#pragma once

#include <thread>

#include "files/export_view.h"

namespace viapath::testing_files {

class ThreadedExportView : public ExportView {
public:
    ~ThreadedExportView() override { ThreadedExportView::waitForWorker(); }
    bool startWorker(ExportEvents& events) override {
        if (worker_.joinable()) return false;
        try {
            worker_ = std::thread([&events] { events.runWorker(); });
            return true;
        } catch (...) {
            return false;
        }
    }
    void waitForWorker() override {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::thread worker_;
};

}  // namespace viapath::testing_files
