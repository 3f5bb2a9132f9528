// The plug-in's real dialogs, driven like a user would (needs a display:
// under Wine, xvfb-run). Loads Plotvane.dll, opens the options dialog on
// prepared INI files and the daily notice through ReadDXF, reads the
// controls, takes one screenshot of each dialog, presses the buttons, and
// checks what was written. Ends with "N passed, N failed".
//
//   plotvane_dialogs.exe <Plotvane.dll> <sample.dxf> <screenshot folder>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using ReadFn = HGLOBAL(__cdecl*)(const char*, char*);
using OptionsFn = int(__cdecl*)(HWND, const char*);

// Check counts on the main thread and, from the act callbacks, on the helper thread of WithDialog.
// The callbacks call Check before they close the dialog, while the main thread is still held in
// the modal call, so the two do not count at the same time.
int g_passed = 0, g_failed = 0;

void Check(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    // Flushed line by line, so the results so far are already out if the watchdog in main ends the
    // process.
    std::fflush(stdout);
}

// Wine maps drive Z: to the Unix root, so "/tmp/a.dxf" becomes "Z:\tmp\a.dxf". A path without a
// leading slash only gets its slashes turned.
std::string WindowsPath(std::string p) {
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Binary mode keeps each CR LF as two bytes, which the exact comparisons in main rely on. A file
// that cannot be opened reads as empty.
std::string ReadFileBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Text mode would turn the "\r\n" of the prepared INI texts into "\r\r\n". An existing file is
// emptied first.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The zeroed buffer gives an empty string for a control that does not exist; text beyond 63
// characters is cut.
std::string Text(HWND dlg, int id) {
    char buf[64] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// The window as it is on the screen, into a 24-bit BMP file.
bool Screenshot(HWND wnd, const std::string& path) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The copy comes from the screen and not from the window, so anything lying over the window is
    // in the picture too.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A positive height makes a bottom-up bitmap, the row order of a BMP file, so the bits can be
    // written out unchanged.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch drawing calls; the flush makes sure that BitBlt has reached the bitmap memory
    // before it is read directly.
    GdiFlush();
    // Each row is padded to a multiple of 4 bytes. A width of 101 has 303 bytes of pixels: (2424 +
    // 31) / 32 = 76, times 4 gives 304.
    const DWORD stride = ((w * 24 + 31) / 32) * 4, size = stride * h;
    BITMAPFILEHEADER fh{};
    // The letters "BM" as a little-endian word.
    fh.bfType = 0x4D42;
    // The pixels follow the two headers, 14 + 40 = 54 bytes into the file.
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + size;
    bi.bmiHeader.biSizeImage = size;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&bi.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
        std::fwrite(bits, 1, size, f);
        std::fclose(f);
    }
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok && f;
}

// Posts the message a clicked button sends to its dialog. Posting returns at once, so the calling
// thread can go on while the handler runs, as section 6 needs when OK opens a message box inside
// the handler.
void Press(HWND dlg, int id) { PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); }

// Runs `call` (which shows a modal dialog) while another thread waits for
// the window titled `caption` and acts on it once, as a user would; any later
// window of that title is cancelled, so a wrong dialog cannot block the run.
// Returns whether the window showed.
bool WithDialog(const wchar_t* caption, const std::function<void()>& call, const std::function<void(HWND)>& act) {
    std::atomic<bool> done{false}, seen{false};
    // The modal dialog keeps the calling thread inside call() until it closes, so the user's part
    // has to run on a thread of its own.
    std::thread user([&] {
        bool acted = false;
        while (!done) {
            // "#32770" is the window class of system dialogs and of message boxes. The title has
            // to match as a whole, so the options caption does not find the longer "settings not
            // saved" box.
            HWND dlg = FindWindowW(L"#32770", caption);
            if (dlg && IsWindowVisible(dlg)) {
                if (!acted) {
                    seen = true;
                    Sleep(400);  // let it paint
                    act(dlg);
                    acted = true;
                } else {
                    // A dialog that was just told to close may still be there for a moment. Only
                    // one that outlives this pause is cancelled.
                    Sleep(300);
                    if (IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                }
            }
            Sleep(20);
        }
    });
    call();
    // Set once the dialog call has returned; it is also what ends the polling when no window ever
    // showed.
    done = true;
    // The callbacks write to the caller's local variables by reference. After the join those
    // writes are complete and the caller can read them.
    user.join();
    return seen;
}

// Pixels of the link's colour (blue 200) inside a window on the screen.
int LinkColoured(HWND wnd) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return 0;
    HDC screen = GetDC(nullptr);
    int n = 0;
    // Each exact match adds 1. Pixels blended with the background by font smoothing do not count,
    // and neither does a part of the window that is covered.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetPixel(screen, x, y) == RGB(0, 0, 200);
    ReleaseDC(nullptr, screen);
    return n;
}

// The texts of a window's static controls (a message box's text among them).
std::string StaticTexts(HWND wnd) {
    std::string all;
    // The enumeration is finished when this call returns, so the callback may hold a pointer to
    // the local string.
    EnumChildWindows(
        wnd,
        [](HWND child, LPARAM out) -> BOOL {
            char cls[32] = {}, text[1024] = {};
            GetClassNameA(child, cls, sizeof cls);
            // The class name is compared without regard to case. A static control without text,
            // such as an icon, adds nothing.
            if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0)
                *reinterpret_cast<std::string*>(out) += text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

// Waits up to `ms` for a visible dialog titled `caption`.
HWND WaitForDialog(const wchar_t* caption, int ms) {
    // Only the sleeps are counted: 5000 ms makes 250 tries, 20 ms apart.
    for (int waited = 0; waited < ms; waited += 20) {
        HWND w = FindWindowW(L"#32770", caption);
        if (w && IsWindowVisible(w)) return w;
        Sleep(20);
    }
    return nullptr;
}

bool IsDirectory(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so it must be ruled
    // out first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// `present` tells a missing value, or one of another type, from a stored number.
DWORD StoredDay(bool& present) {
    DWORD value = 0, size = sizeof value;
    present = RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", L"DDCValue", RRF_RT_REG_DWORD, nullptr, &value,
                           &size) == ERROR_SUCCESS;
    return value;
}

}  // namespace

// The sections run in order and share one INI path: 1 to 4 each rewrite the file, and 5 opens the
// dialog on what 4 left. The exit code is 0 when every check passed, 1 after a failure or a
// timeout, and 2 for missing arguments.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s Plotvane.dll sample.dxf screenshot-folder\n", argv[0]);
        return 2;
    }
    // A dialog that never closes must not hold the test run.
    std::thread([] {
        Sleep(120000);
        // The timeout is counted as one more failure in the summary, since the main thread may be
        // stuck in a dialog and never print its own.
        std::printf("FAIL the dialogs did not finish within 120 s\n%d passed, %d failed\n", g_passed, g_failed + 1);
        std::fflush(stdout);
        // Ends the whole process, whatever the other threads are waiting for.
        ExitProcess(1);
    }).detach();
    const std::string dllPath = WindowsPath(argv[1]), sample = WindowsPath(argv[2]), shots = WindowsPath(argv[3]);
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    Check(dll != nullptr, "LoadLibrary " + dllPath);
    if (!dll) {
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    // The compiler cannot check these casts: OptionsFn and ReadFn must match the DLL's exports in
    // arguments and calling convention.
    auto options = reinterpret_cast<OptionsFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ShowPlugInOptions")));
    auto readDxf = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ReadDXF")));
    Check(options && readDxf, "exports found");
    if (!options || !readDxf) {
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string ini = std::string(temp) + "pv_dialogs_i_view64.ini";
    const wchar_t* optionsCaption = L"Plotvane PlugIn Options";

    // 1. No keys: the defaults are shown; Cancel writes nothing.
    {
        // A section that has nothing to do with the plug-in, so both lost and added text would
        // show in the comparison.
        const std::string before = "[Other]\r\nX=1\r\n";
        WriteFileBytes(ini, before);
        std::string w, h;
        // Both start as the opposite of what is expected, so the check cannot pass unless the
        // callback has read the controls.
        bool ratio = true, black = true;
        // The return value is checked inside the call, which happens only after the callback has
        // cancelled the dialog.
        bool seen = WithDialog(optionsCaption, [&] { Check(options(nullptr, ini.c_str()) == 0, "ShowPlugInOptions returns 0"); },
                               [&](HWND dlg) {
                                   w = Text(dlg, 1002);
                                   h = Text(dlg, 1003);
                                   ratio = IsDlgButtonChecked(dlg, 1004) == BST_CHECKED;
                                   black = IsDlgButtonChecked(dlg, 1006) == BST_CHECKED;
                                   Check(Screenshot(dlg, shots + "\\options.bmp"), "options dialog screenshot");
                                   Press(dlg, IDCANCEL);
                               });
        Check(seen, "options dialog shows");
        Check(w == "1024" && h == "768" && !ratio && !black, "defaults shown: " + w + " x " + h);
        Check(ReadFileBytes(ini) == before, "Cancel writes nothing");
    }
    // 2. Stored values are shown; a typed width is written on OK, "5" comes back as "1".
    {
        // The ratio of 5 tests that a number other than 1 ticks the box too; a ticked box is then
        // saved as 1.
        WriteFileBytes(ini, "[Plugins]\r\nDXF_W=800\r\nDXF_H=600\r\nDXF_Ratio=5\r\nDXF_BlackBackground=0\r\n");
        std::string w, h;
        bool ratio = false, black = true;
        WithDialog(optionsCaption, [&] { options(nullptr, ini.c_str()); },
                   [&](HWND dlg) {
                       w = Text(dlg, 1002);
                       h = Text(dlg, 1003);
                       ratio = IsDlgButtonChecked(dlg, 1004) == BST_CHECKED;
                       black = IsDlgButtonChecked(dlg, 1006) == BST_CHECKED;
                       SetDlgItemTextA(dlg, 1002, "2000");
                       Press(dlg, IDOK);
                   });
        Check(w == "800" && h == "600" && ratio && !black, "stored values shown: " + w + " x " + h);
        // Compares the whole file, so the key order, the line ends and the untouched values have
        // to survive the save.
        Check(ReadFileBytes(ini) == "[Plugins]\r\nDXF_W=2000\r\nDXF_H=600\r\nDXF_Ratio=1\r\nDXF_BlackBackground=0\r\n",
              "OK writes the typed width, the unchanged height and the ratio as 1");
    }
    // 3. OK on a file without the section: the four keys in the order written.
    {
        WriteFileBytes(ini, "");
        WithDialog(optionsCaption, [&] { options(nullptr, ini.c_str()); },
                   [&](HWND dlg) {
                       // The one setting changed from its default. The 1 in the file then comes
                       // from the control, while the other three keys show that defaults are
                       // written as well.
                       CheckDlgButton(dlg, 1006, BST_CHECKED);
                       Press(dlg, IDOK);
                   });
        const std::string text = ReadFileBytes(ini);
        // The positions in the text give the order of the keys. Each is also tested against npos,
        // because a missing key has no place in that order.
        const size_t w = text.find("DXF_W=1024"), h = text.find("DXF_H=768"), r = text.find("DXF_Ratio=0"),
                     b = text.find("DXF_BlackBackground=1");
        Check(w != std::string::npos && h != std::string::npos && r != std::string::npos && b != std::string::npos &&
                  w < h && h < r && r < b,
              "OK writes DXF_W, DXF_H, DXF_Ratio, DXF_BlackBackground in this order");
    }
    // 4. A width of 12 characters is shown and written back cut to 9.
    {
        WriteFileBytes(ini, "[Plugins]\r\nDXF_W=123456789012\r\n");
        std::string w;
        WithDialog(optionsCaption, [&] { options(nullptr, ini.c_str()); },
                   [&](HWND dlg) {
                       // Text has room for 63 characters, so a cut to 9 seen here was made by the
                       // dialog and not by the reading.
                       w = Text(dlg, 1002);
                       Press(dlg, IDOK);
                   });
        Check(w == "123456789", "12-character width shown cut: " + w);
        const std::string text = ReadFileBytes(ini);
        // The line break straight after the 9 shows that the value ends there; "12\r\n" would be
        // the tail of the uncut number.
        Check(text.find("DXF_W=123456789\r\n") != std::string::npos && text.find("0123") == std::string::npos &&
                  text.find("12\r\n") == std::string::npos,
              "12-character width written back cut to 9");
    }

    // 5. The dialog opens centred on the window handed to it.
    {
        // The built-in STATIC class needs no registration. As a popup placed at (40, 60) with 800
        // x 560 pixels, the window has its centre at (440, 340).
        HWND viewer = CreateWindowExW(0, L"STATIC", L"viewer", WS_POPUP | WS_VISIBLE, 40, 60, 800, 560, nullptr,
                                      nullptr, nullptr, nullptr);
        Check(viewer != nullptr, "a parent window is made");
        RECT dlgRect{}, viewerRect{};
        GetWindowRect(viewer, &viewerRect);
        bool seen = WithDialog(optionsCaption, [&] { options(viewer, ini.c_str()); },
                               [&](HWND dlg) {
                                   GetWindowRect(dlg, &dlgRect);
                                   Press(dlg, IDCANCEL);
                               });
        // The sum of two opposite edges is twice the centre, which avoids halves. Across, the
        // parent gives 40 + 840 = 880; a dialog from 289 to 590 gives 879, so dx is -1. The limit
        // of 2 allows one pixel, and the message halves the value again.
        const long dx = (dlgRect.left + dlgRect.right) - (viewerRect.left + viewerRect.right);
        const long dy = (dlgRect.top + dlgRect.bottom) - (viewerRect.top + viewerRect.bottom);
        // The rectangle stays all zero if no dialog showed, and the test for a width above zero
        // then fails.
        Check(seen && dlgRect.right > dlgRect.left && std::labs(dx) <= 2 && std::labs(dy) <= 2,
              "options dialog centred on its parent (centre off by " + std::to_string(dx / 2) + ", " +
                  std::to_string(dy / 2) + " pixels)");
        if (viewer) DestroyWindow(viewer);
    }

    // 6. An INI file that cannot be written: OK shows the message and the
    // dialog stays open with what was typed; Cancel then closes it.
    {
        // Two paths that cannot be written as a file: one whose parent folder does not exist, and
        // one that is itself a folder, made just below.
        const std::string missing = std::string(temp) + "pv_dialogs_no_such_folder\\i_view64.ini";
        const std::string folder = std::string(temp) + "pv_dialogs_folder.ini";
        CreateDirectoryA(folder.c_str(), nullptr);
        const wchar_t* failedCaption = L"Plotvane PlugIn Options - settings not saved";
        struct Case {
            const char* what;
            std::string path;
        } cases[] = {{"INI in a missing folder", missing}, {"INI path naming a folder", folder}};
        // Both cases show the same kind of message box, so only the first is photographed.
        bool first = true;
        for (const Case& c : cases) {
            std::string message, widthAfter;
            bool stayed = false, closed = false;
            bool seen = WithDialog(optionsCaption, [&] { options(nullptr, c.path.c_str()); },
                                   [&](HWND dlg) {
                                       SetDlgItemTextA(dlg, 1002, "2000");
                                       Press(dlg, IDOK);
                                       // The box belongs to the dialog's thread, which is now
                                       // inside the OK handler; this helper thread is free to wait
                                       // for it.
                                       HWND box = WaitForDialog(failedCaption, 5000);
                                       // Leaves the flags false, so the checks below fail.
                                       // WithDialog then finds the options dialog still open on
                                       // its next pass and cancels it.
                                       if (!box) return;
                                       Sleep(300);  // let it paint
                                       // The text must be read before the box is dismissed.
                                       message = StaticTexts(box);
                                       if (first) Check(Screenshot(box, shots + "\\options_not_saved.bmp"), "message screenshot");
                                       PostMessageW(box, WM_COMMAND, IDOK, 0);
                                       // Waits up to 250 x 20 ms = 5 s for the box to go.
                                       for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
                                       // Gives the dialog time to close after the box, if it were
                                       // going to; looking at once could report it as open too
                                       // early.
                                       Sleep(100);
                                       stayed = IsWindow(dlg) && IsWindowVisible(dlg);
                                       widthAfter = Text(dlg, 1002);
                                       Press(dlg, IDCANCEL);
                                       // The posted Cancel is handled by the other thread, so the
                                       // window's end has to be waited for before `closed` is
                                       // read.
                                       for (int i = 0; i < 250 && IsWindow(dlg); ++i) Sleep(20);
                                       closed = !IsWindow(dlg);
                                   });
            first = false;
            const std::string what = c.what;
            Check(seen, what + ": options dialog shows");
            // The message has to name the path exactly as it was handed to the DLL.
            Check(message == "The settings could not be saved to " + c.path + ".", what + ": OK says \"" + message + "\"");
            Check(stayed && widthAfter == "2000", what + ": the dialog stays open with the typed width");
            Check(closed, what + ": Cancel then closes it");
        }
        Check(GetFileAttributesA((std::string(temp) + "pv_dialogs_no_such_folder").c_str()) == INVALID_FILE_ATTRIBUTES,
              "nothing made for the missing folder");
        // RemoveDirectoryA succeeds only on an empty folder, so the clean-up also proves that
        // nothing was put inside.
        Check(IsDirectory(folder) && RemoveDirectoryA(folder.c_str()), "the folder is left an empty folder");
    }

    // 7. The daily notice: shown on the first conversion of the day, not on the second.
    {
        // Without the stored day the next conversion counts as the first of the day, even if the
        // plug-in already ran today for this user.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane");
        SYSTEMTIME now{};
        // Taken once and compared after the conversions below, which therefore have to fall on the
        // same day.
        GetLocalTime(&now);
        std::wstring linkText;
        bool logo = false, linkClass = false;
        int blue = 0;
        RECT linkRect{};
        bool seen = WithDialog(L"Plotvane Plug-In",
                               [&] {
                                   // ReadDXF takes a non-const pointer, so the options go into a
                                   // writable array and not straight in as a literal.
                                   char b[256] = "w=320;h=240;";
                                   HGLOBAL dib = readDxf(sample.c_str(), b);
                                   Check(dib != nullptr, "conversion goes on after the notice");
                                   // The caller owns the returned memory block and frees it.
                                   if (dib) GlobalFree(dib);
                               },
                               [&](HWND dlg) {
                                   // Looked up by its window class, so the link is found without a
                                   // control id; the texts and flags keep their failing start
                                   // values if it is missing.
                                   HWND link = FindWindowExW(dlg, nullptr, L"STATIC_HYPER", nullptr);
                                   wchar_t t[64] = {};
                                   if (link) GetWindowTextW(link, t, 64);
                                   linkText = t;
                                   if (link) {
                                       // Counted from the screen, so it has to happen while the
                                       // notice is still open.
                                       blue = LinkColoured(link);
                                       GetWindowRect(link, &linkRect);
                                       // Turns the screen rectangle into the dialog's client
                                       // coordinates. The 2 makes the call treat the RECT as its
                                       // two corner points.
                                       MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&linkRect), 2);
                                       // A zero handle for cursor and brush means that the class
                                       // was registered without them.
                                       linkClass = (GetClassLongW(link, GCL_STYLE) & CS_DBLCLKS) &&
                                                   GetClassLongPtrW(link, GCLP_HCURSOR) == 0 &&
                                                   GetClassLongPtrW(link, GCLP_HBRBACKGROUND) == 0;
                                   }
                                   HWND picture = GetDlgItem(dlg, 1005);
                                   // The control answers with the handle of its bitmap, or 0 when
                                   // it has none.
                                   logo = picture && SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
                                   Check(Screenshot(dlg, shots + "\\notice.bmp"), "notice screenshot");
                                   Press(dlg, IDOK);
                               });
        Check(seen, "first conversion of the day shows the notice");
        Check(linkText.size() == 22 && linkText.compare(0, 4, L"http") == 0, "the link shows the maker's page");
        Check(logo, "the logo bitmap is shown");
        Check(blue > 40, "the link is painted blue (" + std::to_string(blue) + " pixels)");
        Check(linkRect.left == 94 && linkRect.top == 75 && linkRect.right - linkRect.left == 160 &&
                  linkRect.bottom - linkRect.top == 15,
              "the link window is at (94, 75), 160 x 15 pixels");
        Check(linkClass, "STATIC_HYPER: double clicks, no cursor or brush of its own");
        bool present = false;
        DWORD day = StoredDay(present);
        Check(present && day == now.wDay, "today's day of the month stored: " + std::to_string(day));

        // The callback is here only in case the notice wrongly appears: it closes it, so the run
        // goes on and the check below reports it.
        seen = WithDialog(L"Plotvane Plug-In",
                          [&] {
                              char b[256] = "w=320;h=240;";
                              HGLOBAL dib = readDxf(sample.c_str(), b);
                              if (dib) GlobalFree(dib);
                          },
                          [&](HWND dlg) { Press(dlg, IDOK); });
        Check(!seen, "second conversion of the day shows nothing");

        // Another stored day (a month's other day) brings it back.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            // Must differ from today and still be a possible day: it is 7, except on the 7th
            // itself, when it is 8.
            DWORD other = now.wDay == 7 ? 8 : 7;
            RegSetValueExW(key, L"DDCValue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other), sizeof other);
            RegCloseKey(key);
        }
        seen = WithDialog(L"Plotvane Plug-In",
                          [&] {
                              char b[256] = "w=320;h=240;";
                              HGLOBAL dib = readDxf(sample.c_str(), b);
                              if (dib) GlobalFree(dib);
                          },
                          [&](HWND dlg) { SendMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
        Check(seen, "another stored day shows the notice again (closed with Escape)");
        // The day is read afresh, since the value set above would still be there if closing with
        // Escape did not store today.
        day = StoredDay(present);
        Check(present && day == now.wDay, "and stores today again");
    }
    DeleteFileA(ini.c_str());
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
