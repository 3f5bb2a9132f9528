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
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using ReadFn = HGLOBAL(__cdecl*)(const char*, char*);
using OptionsFn = int(__cdecl*)(HWND, const char*);

int g_passed = 0, g_failed = 0;

void Check(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
}

std::string WindowsPath(std::string p) {
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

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

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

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
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BOOL ok = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((w * 24 + 31) / 32) * 4, size = stride * h;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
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
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok && f;
}

void Press(HWND dlg, int id) { PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); }

// Runs `call` (which shows a modal dialog) while another thread waits for
// the window titled `caption` and acts on it. Returns whether the window showed.
bool WithDialog(const wchar_t* caption, const std::function<void()>& call, const std::function<void(HWND)>& act,
                DWORD waitMs = 8000) {
    std::atomic<bool> done{false}, seen{false};
    std::thread user([&] {
        const DWORD start = GetTickCount();
        while (!done && GetTickCount() - start < waitMs) {
            HWND dlg = FindWindowW(L"#32770", caption);
            if (dlg && IsWindowVisible(dlg)) {
                seen = true;
                Sleep(400);  // let it paint
                act(dlg);
                return;
            }
            Sleep(20);
        }
    });
    call();
    done = true;
    user.join();
    return seen;
}

DWORD StoredDay(bool& present) {
    DWORD value = 0, size = sizeof value;
    present = RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", L"DDCValue", RRF_RT_REG_DWORD, nullptr, &value,
                           &size) == ERROR_SUCCESS;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s Plotvane.dll sample.dxf screenshot-folder\n", argv[0]);
        return 2;
    }
    const std::string dllPath = WindowsPath(argv[1]), sample = WindowsPath(argv[2]), shots = WindowsPath(argv[3]);
    HMODULE dll = LoadLibraryA(dllPath.c_str());
    Check(dll != nullptr, "LoadLibrary " + dllPath);
    if (!dll) {
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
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
        const std::string before = "[Other]\r\nX=1\r\n";
        WriteFileBytes(ini, before);
        std::string w, h;
        bool ratio = true, black = true;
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
        Check(ReadFileBytes(ini) == "[Plugins]\r\nDXF_W=2000\r\nDXF_H=600\r\nDXF_Ratio=1\r\nDXF_BlackBackground=0\r\n",
              "OK writes the typed width, the unchanged height and the ratio as 1");
    }
    // 3. OK on a file without the section: the four keys in the order written.
    {
        WriteFileBytes(ini, "");
        WithDialog(optionsCaption, [&] { options(nullptr, ini.c_str()); },
                   [&](HWND dlg) {
                       CheckDlgButton(dlg, 1006, BST_CHECKED);
                       Press(dlg, IDOK);
                   });
        const std::string text = ReadFileBytes(ini);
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
                       w = Text(dlg, 1002);
                       Press(dlg, IDOK);
                   });
        Check(w == "123456789", "12-character width shown cut: " + w);
        const std::string text = ReadFileBytes(ini);
        Check(text.find("DXF_W=123456789\r\n") != std::string::npos && text.find("0123") == std::string::npos &&
                  text.find("12\r\n") == std::string::npos,
              "12-character width written back cut to 9");
    }

    // 5. The daily notice: shown on the first conversion of the day, not on the second.
    {
        RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane");
        SYSTEMTIME now{};
        GetLocalTime(&now);
        std::wstring linkText;
        bool logo = false;
        bool seen = WithDialog(L"Plotvane Plug-In",
                               [&] {
                                   char b[256] = "w=320;h=240;";
                                   HGLOBAL dib = readDxf(sample.c_str(), b);
                                   Check(dib != nullptr, "conversion goes on after the notice");
                                   if (dib) GlobalFree(dib);
                               },
                               [&](HWND dlg) {
                                   HWND link = FindWindowExW(dlg, nullptr, L"STATIC_HYPER", nullptr);
                                   wchar_t t[64] = {};
                                   if (link) GetWindowTextW(link, t, 64);
                                   linkText = t;
                                   HWND picture = GetDlgItem(dlg, 1005);
                                   logo = picture && SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
                                   Check(Screenshot(dlg, shots + "\\notice.bmp"), "notice screenshot");
                                   Press(dlg, IDOK);
                               });
        Check(seen, "first conversion of the day shows the notice");
        Check(linkText.size() == 22 && linkText.compare(0, 4, L"http") == 0, "the link shows the maker's page");
        Check(logo, "the logo bitmap is shown");
        bool present = false;
        DWORD day = StoredDay(present);
        Check(present && day == now.wDay, "today's day of the month stored: " + std::to_string(day));

        seen = WithDialog(L"Plotvane Plug-In",
                          [&] {
                              char b[256] = "w=320;h=240;";
                              HGLOBAL dib = readDxf(sample.c_str(), b);
                              if (dib) GlobalFree(dib);
                          },
                          [&](HWND dlg) { Press(dlg, IDOK); }, 1500);
        Check(!seen, "second conversion of the day shows nothing");

        // Another stored day (a month's other day) brings it back.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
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
        day = StoredDay(present);
        Check(present && day == now.wDay, "and stores today again");
    }
    DeleteFileA(ini.c_str());
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
