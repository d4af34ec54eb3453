// The table export's view on Windows: the library's dialog resource (101),
// run modally on the caller's thread, and a worker started with CreateThread
// when the dialog is first shown.
#pragma once

#include <windows.h>

#include "files/export_view.h"

namespace viapath::win32 {

class ProgressDialogView final : public ExportView {
public:
    bool runDialog(ExportEvents& events) override;
    bool startWorker(ExportEvents& events) override;
    void waitForWorker() override;
    void setButtonText(const char* text) override;
    void setBar(int percent) override;
    void setCaption(int percent) override;
    void endDialog(std::uintptr_t result) override;

private:
    friend INT_PTR CALLBACK ProgressDialog(HWND, UINT, WPARAM, LPARAM);
    friend DWORD WINAPI ExportWorker(LPVOID);

    ExportEvents* events_ = nullptr;
    HWND dialog_ = nullptr;
    HANDLE worker_ = nullptr;  // kept so that the export can wait for it
};

}  // namespace viapath::win32
