/*
 * Implements a small window class that paints a text as a link and hands that text to the shell on
 * a left click. RegisterHyperlinkClass must run before Create, which looks the class up by name.
 * Create then stores the object's address in the window's user data, where HyperlinkProc finds it
 * for later messages. When the window is destroyed, the procedure clears the object's handle, so
 * the shared object can serve the next dialog.
 */
#include "platform/win/Hyperlink.h"

#include "platform/win/ActivationContext.h"

#include <shellapi.h>

#ifndef PLOTVANE_MAKER_URL
#define PLOTVANE_MAKER_URL "https://www.tarnvek.io"
#endif

namespace {

const wchar_t kClassName[] = L"STATIC_HYPER";
bool g_registered = false;
HCURSOR g_linkCursor = nullptr;

HCURSOR FindLinkCursor() {
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    if (hand) return hand;
    // Old systems: the hand of the help viewer, loaded as data inside the context.
    wchar_t dir[MAX_PATH];
    UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    // The margin of 16 leaves room for the 13 characters appended below: the longest accepted
    // directory has 243, which makes 256 plus the terminating zero.
    if (n == 0 || n >= MAX_PATH - 16) return nullptr;
    std::wstring path = std::wstring(dir) + L"\\winhlp32.exe";
    ActivationScope scope;
    HMODULE help = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!help) return nullptr;
    HCURSOR cursor = LoadCursorW(help, MAKEINTRESOURCEW(106));
    if (!cursor) FreeLibrary(help);  // kept loaded while its cursor is in use
    return cursor;
}

LRESULT CALLBACK HyperlinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for the messages sent during CreateWindowExW, since Create stores the pointer after
    // that call returns.
    CHyperlink* link = reinterpret_cast<CHyperlink*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!link) {
            // BeginPaint has validated the update region, so even an empty paint must be closed
            // here.
            EndPaint(hwnd, &ps);
            return 0;
        }
        RECT rc;
        GetClientRect(hwnd, &rc);
        HFONT font = CreateFontW(14, 7, 0, 0, 400, FALSE, TRUE, FALSE, 0, 0, 0, 0, 0, L"Arial");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 200));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, link->text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The font has to leave the DC before it can be deleted.
        SelectObject(dc, oldFont);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        return 1;
    }
    case WM_SETCURSOR:
        if (g_linkCursor) SetCursor(g_linkCursor);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_MOUSEMOVE:
        return 1;
    case WM_LBUTTONDOWN:
        if (link) {
            HINSTANCE r = ShellExecuteW(nullptr, L"open", link->text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            // ShellExecuteW reports success with a value above 32, not with a real instance
            // handle.
            if (reinterpret_cast<INT_PTR>(r) <= 32) MessageBeep(MB_OK);
        }
        return 1;
    case WM_NCDESTROY:
        // The window ends with the dialog; the object outlives it.
        if (link && link->window == hwnd) link->window = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

CHyperlink::~CHyperlink() {
    if (window && IsWindow(window)) DestroyWindow(window);
    window = nullptr;
}

HWND CHyperlink::Create(HWND parent, int x, int y, int width, int height) {
    ActivationScope scope;
    window = CreateWindowExW(0, kClassName, text.c_str(), WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                             PluginModule(), nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window;
}

CHyperlink& Hyperlink() {
    static CHyperlink link;
    return link;
}

void RegisterHyperlinkClass() {
    if (g_registered) return;
    g_registered = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = HyperlinkProc;
    wc.hInstance = PluginModule();
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    g_linkCursor = FindLinkCursor();
}

// Joining the narrow setting to an empty wide literal makes the whole literal wide.
const wchar_t* MakerWebPage() { return L"" PLOTVANE_MAKER_URL; }
