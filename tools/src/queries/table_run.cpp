#include "queries/table_run.h"

#include "app/cli.h"
#include "outputs/terminal_view.h"
#include "viapath_ext.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <system_error>
#endif

namespace tool {

TableRun runTerminalExport(const std::string& path, int mode, bool draw) {
    TableRun run;
    int status;
    {
        TerminalView view(draw);
        status = viapath_save_table(path.c_str(), mode, 0, TerminalView::report, &view);
        run.rowsDone = view.rowsDone();
    }
    if (status == VIAPATH_OK)
        run.outcome = TableRun::kComplete;
    else if (status == VIAPATH_E_CANCELLED)
        run.outcome = TableRun::kStopped;
    else
        run.reason = viapath_last_error();
    return run;
}

#if defined(_WIN32)

namespace {

// The dialog holds a progress bar: without a desktop to show windows on, or
// without the control's class, DialogBox fails and SaveStpFile gives false
// for a table it never started. Asks the system first, for its reason.
void checkDialogCanBeShown() {
    HWND probe = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (probe == nullptr) {
        const DWORD error = GetLastError();
        // Without a display Windows (and Wine) may fail it without a code.
        fail(kFailed, "the progress dialog cannot be shown: " +
                          (error != 0 ? std::system_category().message(static_cast<int>(error))
                                      : std::string("no window can be created (no display?)")) +
                          "; run without --dialog for the progress in the console");
    }
    DestroyWindow(probe);
}

}  // namespace

TableRun runDialogExport(const std::string& path, int mode) {
    checkDialogCanBeShown();
    TableRun run;
    // False means Cancel in the dialog or a failed write: SaveStpFile does
    // not say which; the caller tells them apart by what reached the file.
    run.outcome = SaveStpFile(path.c_str(), mode) ? TableRun::kComplete : TableRun::kStopped;
    return run;
}

#else

TableRun runDialogExport(const std::string&, int) {
    fail(kUsage,
         "the progress dialog is the Windows library's; on this system run without --dialog");
}

#endif

}  // namespace tool
