#include "platform/win32/progress_dialog.h"

#include <commctrl.h>

#include "platform/win32/module_handle.h"
#include "platform/win32/resource.h"

namespace viapath::win32 {

static_assert(VIAPATH_IDC_BUTTON == kExportButtonId, "the export's button is the dialog's");

namespace {
constexpr int kDialogId = VIAPATH_IDD_PROGRESS;
constexpr int kButtonId = VIAPATH_IDC_BUTTON;
constexpr int kBarId = VIAPATH_IDC_PROGRESS_BAR;
// Posted by endDialog() called on the worker thread: EndDialog belongs to
// the thread that runs the dialog.
constexpr UINT kEndFromWorker = WM_APP + 1;

// The dialog is created with 0 as its parameter, so the procedure finds its
// export here. There is one export at a time.
ProgressDialogView* activeView = nullptr;
// What the worker thread runs; set before the thread starts and left alone
// until it has ended.
ExportEvents* workerEvents = nullptr;
}  // namespace

INT_PTR CALLBACK ProgressDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    ProgressDialogView* view = activeView;
    if (view == nullptr) return FALSE;
    switch (message) {
        case WM_SHOWWINDOW:
            // Also sent when a window is hidden; the export itself starts a
            // worker only for the first report. Not handled, so the dialog
            // goes on to show.
            if (wParam) {
                view->dialog_ = dialog;
                view->events_->shown();
            }
            return FALSE;
        case kEndFromWorker:
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) != kButtonId) return FALSE;
            if (view->dialog_ == nullptr) view->dialog_ = dialog;
            return view->events_->command(wParam) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

DWORD WINAPI ExportWorker(LPVOID /*dialog*/) {
    workerEvents->runWorker();
    return 0;
}

bool ProgressDialogView::runDialog(ExportEvents& events) {
    events_ = &events;
    activeView = this;
    const INT_PTR result = DialogBoxParamA(moduleHandle(), MAKEINTRESOURCEA(kDialogId), nullptr,
                                           ProgressDialog, 0);
    return result != -1 && result != 0;
}

bool ProgressDialogView::startWorker(ExportEvents& events) {
    if (worker_ != nullptr) return false;
    workerEvents = &events;
    worker_ = CreateThread(nullptr, 0, ExportWorker, dialog_, 0, nullptr);
    return worker_ != nullptr;
}

void ProgressDialogView::waitForWorker() {
    activeView = nullptr;  // the dialog has ended: no more messages for it
    if (worker_ == nullptr) return;
    // The worker may be inside a call that the dialog's thread must serve;
    // serve such sent messages while waiting, and nothing else.
    while (MsgWaitForMultipleObjects(1, &worker_, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(worker_);
    worker_ = nullptr;
}

void ProgressDialogView::setButtonText(const char* text) { SetDlgItemTextA(dialog_, kButtonId, text); }

void ProgressDialogView::setBar(int percent) {
    SendDlgItemMessageA(dialog_, kBarId, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void ProgressDialogView::setCaption(int percent) {
    SetWindowTextA(dialog_, progressCaption(percent).c_str());
}

void ProgressDialogView::endDialog(std::uintptr_t result) {
    if (GetWindowThreadProcessId(dialog_, nullptr) == GetCurrentThreadId())
        EndDialog(dialog_, static_cast<INT_PTR>(result));
    else
        PostMessageA(dialog_, kEndFromWorker, static_cast<WPARAM>(result), 0);
}

}  // namespace viapath::win32
