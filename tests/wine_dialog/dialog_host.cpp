// A Windows host of viapath.dll that watches the library's windows from a
// second thread: the progress dialog of SaveStpFile (caption, button text,
// bar position; pressing the button when the table is complete or in the
// middle) and the notice of ReadTopoFile.
//
// Usage: dialog_host <phase> <path of viapath.dll> <output file>
//   no-class      without the progress bar class: false and no file
//   complete      press once the button reads "OK": true, the whole table
//   cancel        press in the middle: false, whole rows only
//   missing-file  the "No such file!" box, found and confirmed
//   large-file    ReadTopoFile of a sparse file beyond 4 GiB (one record,
//                 then trailing bytes): true, the link is there
//   unwritable    an export to paths that cannot be created: the dialog
//                 closes by itself, nobody presses, the result is false
//   stress        36 exports in a row, the button pressed at varied moments
//                 (as soon as the dialog shows, at many percentages, at
//                 "OK"; posted or clicked; some after an ignored Escape):
//                 each result and file checked
// Exit code 0 when every check holds.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/resource.h"

namespace {

using InsLinkFn = unsigned char(__cdecl*)(int, int, int, double, int);
using StpFn = unsigned char(__cdecl*)(int);
using PiFn = int(__cdecl*)(int, int);
using ReadFn = unsigned char(__cdecl*)(const char*);
using SaveFn = unsigned char(__cdecl*)(const char*, int);
using LinkIdFn = int(__cdecl*)(int, int, int);

template <class Fn>
Fn symbol(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int failures = 0;
void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

DWORD mainThread = 0;

// A dialog-class window of the main thread with the given caption prefix.
struct Find {
    const char* prefix;
    HWND found;
};
BOOL CALLBACK findWindow(HWND w, LPARAM p) {
    Find* f = reinterpret_cast<Find*>(p);
    char cls[64] = {0}, text[128] = {0};
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    if (std::strcmp(cls, "#32770") == 0 && std::strncmp(text, f->prefix, std::strlen(f->prefix)) == 0) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}
HWND waitForWindow(const char* prefix) {
    for (int i = 0; i < 60000; ++i) {
        Find f{prefix, nullptr};
        EnumThreadWindows(mainThread, findWindow, reinterpret_cast<LPARAM>(&f));
        if (f.found && IsWindowVisible(f.found)) return f.found;
        Sleep(1);
    }
    return nullptr;
}

// What the watcher saw of the progress dialog.
struct Observed {
    std::vector<std::string> captions, buttons;
    std::vector<int> bars;
    int pressedAtPercent = -1;
    bool pressCancel = false;  // press in the middle instead of at "OK"
    bool found = false;
};
Observed seen;

void note(std::vector<std::string>& v, const std::string& s) {
    if (v.empty() || v.back() != s) v.push_back(s);
}

int percentOf(const std::string& caption) {
    int p = -1;
    return std::sscanf(caption.c_str(), "Progress %d%%", &p) == 1 ? p : 0;
}

DWORD WINAPI watchProgress(LPVOID) {
    HWND dlg = waitForWindow("Progress");
    if (!dlg) return 0;
    seen.found = true;
    for (;;) {
        char caption[64] = {0}, button[32] = {0};
        if (!GetWindowTextA(dlg, caption, sizeof caption)) break;
        GetDlgItemTextA(dlg, VIAPATH_IDC_BUTTON, button, sizeof button);
        const int bar = static_cast<int>(
            SendDlgItemMessageA(dlg, VIAPATH_IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
        note(seen.captions, caption);
        note(seen.buttons, button);
        if (seen.bars.empty() || seen.bars.back() != bar) seen.bars.push_back(bar);
        const int p = percentOf(caption);
        const bool press = seen.pressCancel ? (std::strcmp(button, "Cancel") == 0 && p >= 1)
                                            : (std::strcmp(button, "OK") == 0 && p == 100);
        if (press) {
            seen.pressedAtPercent = p;
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
        }
        Sleep(0);
    }
    return 0;
}

DWORD WINAPI confirmNotice(LPVOID) {
    HWND box = waitForWindow("Error");
    if (!box) return 0;
    char text[64] = {0};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
    seen.captions.push_back(text);
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    seen.found = true;
    return 0;
}

std::vector<unsigned char> readFile(const char* path, bool& exists) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path, "rb");
    exists = f != nullptr;
    if (!f) return bytes;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

bool registerProgressClass() {
    HMODULE cc = LoadLibraryA("comctl32.dll");
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = cc ? symbol<InitFn>(cc, "InitCommonControlsEx") : nullptr;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    return init && init(&icc);
}

// One press of the stress phase.
struct StressPlan {
    int atPercent;    // -1: as soon as the dialog shows; 101: once it reads "OK"
    DWORD thenWait;   // milliseconds after the moment was reached
    bool click;       // BM_CLICK on the button instead of a posted WM_COMMAND
    bool escapeFirst; // post IDCANCEL first, which must change nothing
};
struct StressSeen {
    StressPlan plan;
    bool found = false, pressed = false;
    int percentAtPress = -1;
    std::string buttonAtPress, captionAtPress;
};

DWORD WINAPI pressForStress(LPVOID p) {
    StressSeen& s = *static_cast<StressSeen*>(p);
    HWND dlg = waitForWindow("Progress");
    if (!dlg) return 0;
    s.found = true;
    for (;;) {
        char caption[64] = {0}, button[32] = {0};
        if (!GetWindowTextA(dlg, caption, sizeof caption)) return 0;
        GetDlgItemTextA(dlg, VIAPATH_IDC_BUTTON, button, sizeof button);
        const int p = std::strcmp(caption, "Progress") == 0 ? 0 : percentOf(caption);
        const bool atOk = std::strcmp(button, "OK") == 0 && p == 100;
        if (s.plan.atPercent < 0 || (s.plan.atPercent <= 100 && p >= s.plan.atPercent) ||
            (s.plan.atPercent > 100 && atOk)) {
            if (s.plan.escapeFirst) PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            Sleep(s.plan.thenWait);
            GetWindowTextA(dlg, caption, sizeof caption);
            GetDlgItemTextA(dlg, VIAPATH_IDC_BUTTON, button, sizeof button);
            s.captionAtPress = caption;
            s.buttonAtPress = button;
            s.percentAtPress = s.captionAtPress == "Progress" ? 0 : percentOf(s.captionAtPress);
            s.pressed = true;
            if (s.plan.click)
                SendMessageA(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
            else
                PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        }
        Sleep(0);
    }
}

// Exports of the n x n predecessor table `expected`, pressed as planned.
void stressPhase(SaveFn save, const char* out, const std::vector<int>& expected, int n) {
    const size_t rowBytes = 4u * n, rows = expected.size() / n;
    int cancelled = 0, complete = 0;
    for (int run = 0; run < 36; ++run) {
        StressSeen s;
        s.plan.atPercent = run % 9 == 0 ? -1 : run % 9 == 8 ? 101 : (run * 37) % 100;
        s.plan.thenWait = static_cast<DWORD>(run % 4);
        s.plan.click = run % 2 == 1;
        s.plan.escapeFirst = run % 5 == 2;
        HANDLE t = CreateThread(nullptr, 0, pressForStress, &s, 0, nullptr);
        const unsigned char r = save(out, 0);
        // Read at once: a worker still running would not have closed the file.
        bool exists = false;
        const std::vector<unsigned char> bytes = readFile(out, exists);
        WaitForSingleObject(t, INFINITE);
        CloseHandle(t);
        Find left{"Progress", nullptr};
        EnumThreadWindows(mainThread, findWindow, reinterpret_cast<LPARAM>(&left));

        bool whole = exists && bytes.size() % rowBytes == 0 && bytes.size() <= rows * rowBytes;
        for (size_t i = 0; whole && i < bytes.size() / 4; ++i) {
            int cell;
            std::memcpy(&cell, &bytes[i * 4], 4);
            whole = cell == expected[i];
        }
        const size_t written = bytes.size() / rowBytes;
        const bool pressedAtOk = s.buttonAtPress == "OK" && s.percentAtPress == 100;
        bool ok = s.found && s.pressed && whole && left.found == nullptr;
        ok = ok && (r == 0 || written == rows);         // true only for the whole table
        ok = ok && (!pressedAtOk || r == 1);             // a press on "OK" accepts it
        // Every row shown before the press is in the file.
        ok = ok && written * 100 >= size_t(s.percentAtPress < 0 ? 0 : s.percentAtPress) * rows;
        char what[160];
        std::snprintf(what, sizeof what,
                      "stress %2d: pressed at \"%s\"/\"%s\"%s%s: result %d, %u of %u rows",
                      run, s.captionAtPress.c_str(), s.buttonAtPress.c_str(),
                      s.plan.click ? " (click)" : "", s.plan.escapeFirst ? " after Escape" : "",
                      r, unsigned(written), unsigned(rows));
        check(ok, what);
        (r ? complete : cancelled)++;
    }
    std::printf("  %d cancelled, %d complete\n", cancelled, complete);
    check(cancelled > 0 && complete > 0, "both outcomes seen");
}

// A topology file of one record (link 7 from node 1 to node 2, 2.5 long)
// followed by zeros up to beyond 4 GiB, made sparse by setting its end.
bool writeLargeTopology(const char* path) {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    unsigned char bytes[32] = {0};
    const int header[2] = {2, 1};
    const int ids[3] = {7, 1, 2};
    const double length = 2.5;
    const int direction = 1;
    std::memcpy(bytes, header, 8);  // the host is little-endian
    std::memcpy(bytes + 8, ids, 12);
    std::memcpy(bytes + 20, &length, 8);
    std::memcpy(bytes + 28, &direction, 4);
    DWORD written = 0;
    LARGE_INTEGER end;
    // 16 bytes beyond 4 GiB: a size cut to 32 bits would leave less than the
    // record.
    end.QuadPart = (1LL << 32) + 16;
    const bool ok = WriteFile(f, bytes, sizeof bytes, &written, nullptr) && written == sizeof bytes &&
                    SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f);
    CloseHandle(f);
    return ok;
}

// Watches for the progress dialog without pressing; presses only when it
// is still up after 20 s, so that a dialog that never closes ends the host.
struct Unpressed {
    volatile LONG returned = 0;  // SaveStpFile has returned
    bool hadToPress = false;
    bool sawCancel = false;  // the worker has started: the template's "OK" is gone
    bool sawOk = false;      // "OK" after that: the table called complete
};
DWORD WINAPI watchWithoutPressing(LPVOID p) {
    Unpressed& u = *static_cast<Unpressed*>(p);
    for (int ms = 0; ms < 20000 && !InterlockedCompareExchange(&u.returned, 0, 0); ++ms) {
        Find f{"Progress", nullptr};
        EnumThreadWindows(mainThread, findWindow, reinterpret_cast<LPARAM>(&f));
        if (f.found) {
            char button[32] = {0};
            GetDlgItemTextA(f.found, VIAPATH_IDC_BUTTON, button, sizeof button);
            // The dialog shows its template's "OK" until the worker's first
            // step sets "Cancel"; only an "OK" after that means completion.
            u.sawCancel |= std::strcmp(button, "Cancel") == 0;
            u.sawOk |= u.sawCancel && std::strcmp(button, "OK") == 0 && IsWindowVisible(f.found);
        }
        Sleep(1);
    }
    Find left{"Progress", nullptr};
    EnumThreadWindows(mainThread, findWindow, reinterpret_cast<LPARAM>(&left));
    if (left.found) {
        u.hadToPress = true;
        PostMessageA(left.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string phase = argv[1];
    const char* out = argv[3];
    mainThread = GetCurrentThreadId();
    HMODULE lib = LoadLibraryA(argv[2]);
    if (!lib) {
        std::printf("FAIL: cannot load %s\n", argv[2]);
        return 1;
    }
    auto insLink = symbol<InsLinkFn>(lib, "InsLink");
    auto stp = symbol<StpFn>(lib, "stp");
    auto pi = symbol<PiFn>(lib, "pi");
    auto readTopo = symbol<ReadFn>(lib, "ReadTopoFile");
    auto save = symbol<SaveFn>(lib, "SaveStpFile");
    if (!insLink || !stp || !pi || !readTopo || !save) return 1;
    DeleteFileA(out);

    if (phase == "large-file") {
        const std::string topo = std::string(out) + ".topo";
        check(writeLargeTopology(topo.c_str()), "a sparse file of 4 GiB + 16 bytes written");
        auto linkId = symbol<LinkIdFn>(lib, "LinkID");
        const unsigned char r = readTopo(topo.c_str());
        check(r == 1, "ReadTopoFile of a file beyond 4 GiB gives true");
        check(linkId && linkId(1, 2, 1) == 7, "and loads its one record");
        DeleteFileA(topo.c_str());
        return failures ? 1 : 0;
    }

    if (phase == "missing-file") {
        HANDLE t = CreateThread(nullptr, 0, confirmNotice, nullptr, 0, nullptr);
        const unsigned char r = readTopo("Z:\\nonexistent-directory\\network.topo");
        WaitForSingleObject(t, INFINITE);
        check(seen.found, "the notice box was shown and confirmed");
        check(!seen.captions.empty() && seen.captions[0] == "No such file!", "its text");
        check(r == 0, "ReadTopoFile gives false");
        return failures ? 1 : 0;
    }

    // Nodes 1..n, each row costing a search over many parallel links, so
    // that the export lasts long enough to be watched.
    const int n = 400, fan = 300;
    int id = 1;
    for (int v = 1; v < n; ++v)
        for (int k = 0; k < fan; ++k) insLink(id++, v, v + 1, 1.0 + k, 1);
    insLink(id++, n, 1, 0.5, 1);

    if (phase == "no-class") {
        // Should a dialog come up all the same, press it so the host ends.
        seen.pressCancel = true;
        CreateThread(nullptr, 0, watchProgress, nullptr, 0, nullptr);
        const unsigned char r = save(out, 0);
        check(!seen.found, "no dialog was shown");
        bool exists = false;
        readFile(out, exists);
        check(r == 0, "SaveStpFile without the progress bar class gives false");
        check(!exists, "and creates no file");
        return failures ? 1 : 0;
    }

    check(registerProgressClass(), "progress bar class registered");
    if (phase == "unwritable") {
        const char* places[] = {"Z:\\nonexistent-directory\\table.stp", "Z:\\tmp"};
        for (const char* place : places) {
            Unpressed u;
            HANDLE t = CreateThread(nullptr, 0, watchWithoutPressing, &u, 0, nullptr);
            const DWORD start = GetTickCount();
            const unsigned char r = save(place, 0);
            const DWORD took = GetTickCount() - start;
            InterlockedExchange(&u.returned, 1);
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
            std::printf("  %s: %lu ms\n", place, static_cast<unsigned long>(took));
            check(!u.hadToPress, "the dialog closed by itself, without a press");
            check(!u.sawOk, "the button never read \"OK\"");
            check(r == 0, "SaveStpFile gives false");
        }
        return failures ? 1 : 0;
    }
    if (phase == "stress") {
        std::vector<int> expected;
        for (int s = 1; s <= n; ++s) {
            stp(s);
            for (int c = 1; c <= n; ++c) expected.push_back(pi(c, 1));
        }
        stressPhase(save, out, expected, n);
        return failures ? 1 : 0;
    }
    seen.pressCancel = phase == "cancel";
    HANDLE t = CreateThread(nullptr, 0, watchProgress, nullptr, 0, nullptr);
    const unsigned char r = save(out, 0);
    WaitForSingleObject(t, INFINITE);
    check(seen.found, "the progress dialog was shown");

    // The table as the library's own search gives it.
    std::vector<int> expected;
    for (int s = 1; s <= n; ++s) {
        stp(s);
        for (int c = 1; c <= n; ++c) expected.push_back(pi(c, 1));
    }
    bool exists = false;
    const std::vector<unsigned char> bytes = readFile(out, exists);
    const size_t rowBytes = 4u * n;
    bool prefix = bytes.size() % rowBytes == 0 && bytes.size() <= expected.size() * 4;
    for (size_t i = 0; prefix && i < bytes.size() / 4; ++i) {
        int cell;
        std::memcpy(&cell, &bytes[i * 4], 4);  // the host is little-endian
        prefix = cell == expected[i];
    }
    check(exists && prefix, "the file holds whole rows of the table");

    // Captions: the template's, then increasing percentages.
    bool increasing = !seen.captions.empty();
    int last = 0;
    for (const std::string& c : seen.captions) {
        const int p = c == "Progress" ? 0 : percentOf(c);
        if (p < last || (c != "Progress" && p <= 0)) increasing = false;
        last = p;
    }
    check(increasing, "captions: \"Progress\", then \"Progress p%\" increasing");
    bool barsIncreasing = true;
    for (size_t i = 1; i < seen.bars.size(); ++i) barsIncreasing &= seen.bars[i] > seen.bars[i - 1];
    check(barsIncreasing, "the bar only moves forward");

    if (phase == "complete") {
        check(r == 1, "SaveStpFile gives true");
        check(bytes.size() == rowBytes * n, "the file holds every row");
        check(!seen.buttons.empty() && seen.buttons.back() == "OK", "the button ends on \"OK\"");
        bool cancelBeforeOk = false;
        for (size_t i = 0; i + 1 < seen.buttons.size(); ++i)
            cancelBeforeOk |= seen.buttons[i] == "Cancel" && seen.buttons[i + 1] == "OK";
        check(cancelBeforeOk, "the button read \"Cancel\" before \"OK\"");
        check(!seen.bars.empty() && seen.bars.back() == 100 && !seen.captions.empty() &&
                  seen.captions.back() == "Progress 100%",
              "bar and caption at 100");
    } else {
        check(seen.pressedAtPercent >= 1 && seen.pressedAtPercent < 100, "pressed in the middle");
        check(r == 0, "SaveStpFile gives false after a cancel");
        check(bytes.size() >= rowBytes * (size_t(seen.pressedAtPercent) * n / 100) &&
                  bytes.size() < rowBytes * n,
              "the file holds the rows up to the press");
    }
    for (const std::string& c : seen.captions) std::printf("  caption %s\n", c.c_str());
    for (const std::string& b : seen.buttons) std::printf("  button %s\n", b.c_str());
    return failures ? 1 : 0;
}
