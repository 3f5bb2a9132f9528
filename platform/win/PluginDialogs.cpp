#include "platform/PluginDialogs.h"

#include "platform/win/ActivationContext.h"
#include "platform/win/Hyperlink.h"
#include "resources/PluginResources.h"

namespace {

// Edit texts are read into 10-character buffers: 9 characters at most.
constexpr int kEditCapacity = 10;

// Caption of the message box shown when OK could not save the settings.
const wchar_t kSaveFailedCaption[] = L"Plotvane PlugIn Options - settings not saved";

std::wstring ControlText(HWND dlg, int id) {
    wchar_t buf[kEditCapacity] = {};
    UINT n = GetDlgItemTextW(dlg, id, buf, kEditCapacity);
    return std::wstring(buf, n < UINT(kEditCapacity) ? n : kEditCapacity - 1);
}

// What the options dialog works on, handed over in WM_INITDIALOG.
struct OptionsState {
    OptionsFields* fields;
    const OptionsCommit* commit;
    HWND parent;
};

// Places the dialog's centre on the centre of `parent` (of the work area
// without a usable one), kept inside the work area of the parent's monitor.
void CentreOn(HWND dlg, HWND parent) {
    RECT box{};
    if (!GetWindowRect(dlg, &box)) return;
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    const bool useParent = parent && IsWindow(parent) && !IsIconic(parent);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR hm = useParent ? MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST)
                            : MonitorFromWindow(dlg, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(hm, &monitor)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    const RECT work = monitor.rcWork;
    RECT around = work;
    if (useParent) GetWindowRect(parent, &around);
    LONG x = around.left + ((around.right - around.left) - w) / 2;
    LONG y = around.top + ((around.bottom - around.top) - h) / 2;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR OptionsMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        const OptionsState* state = reinterpret_cast<const OptionsState*>(lParam);
        const OptionsFields* fields = state->fields;
        SetDlgItemTextW(dlg, IDC_WIDTH, fields->width.c_str());
        SetDlgItemTextW(dlg, IDC_HEIGHT, fields->height.c_str());
        CheckDlgButton(dlg, IDC_RATIO, fields->ratio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, IDC_BLACKBG, fields->blackBackground ? BST_CHECKED : BST_UNCHECKED);
        CentreOn(dlg, state->parent);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const OptionsState* state = reinterpret_cast<const OptionsState*>(GetWindowLongPtrW(dlg, DWLP_USER));
            OptionsFields pressed;
            pressed.width = ControlText(dlg, IDC_WIDTH);
            pressed.height = ControlText(dlg, IDC_HEIGHT);
            pressed.ratio = IsDlgButtonChecked(dlg, IDC_RATIO) == BST_CHECKED;
            pressed.blackBackground = IsDlgButtonChecked(dlg, IDC_BLACKBG) == BST_CHECKED;
            const std::wstring message = *state->commit ? (*state->commit)(pressed) : std::wstring();
            if (!message.empty()) {
                // The dialog stays open: the user may try again or cancel.
                MessageBoxW(dlg, message.c_str(), kSaveFailedCaption, MB_OK | MB_ICONWARNING);
                return TRUE;
            }
            *state->fields = pressed;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR NoticeMessage(HWND dlg, UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        CHyperlink& link = Hyperlink();
        link.text = MakerWebPage();
        link.Create(dlg, 94, 75, 160, 15);
        return FALSE;
    }
    case WM_COMMAND:
        // Close, and also Escape or the caption's close box (IDCANCEL), which
        // would otherwise leave a system-modal window that cannot be closed.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, IDOK);
        return FALSE;
    default:
        return FALSE;
    }
}

// No exception crosses the system's dialog code: a failure inside a
// message (an allocation) closes the dialog as cancelled.
INT_PTR CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return OptionsMessage(dlg, msg, wParam, lParam);
    } catch (...) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
}

INT_PTR CALLBACK NoticeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    try {
        return NoticeMessage(dlg, msg, wParam);
    } catch (...) {
        EndDialog(dlg, IDOK);
        return TRUE;
    }
}

}  // namespace

DialogResult RunOptionsDialog(void* parentWindow, OptionsFields& fields, const OptionsCommit& commit) {
    OptionsState state{&fields, &commit, static_cast<HWND>(parentWindow)};
    INT_PTR r = RunPluginDialog(IDD_OPTIONS, state.parent, OptionsProc, reinterpret_cast<LPARAM>(&state));
    if (r == IDOK) return DialogResult::Ok;
    return r == -1 || r == 0 ? DialogResult::Failed : DialogResult::Cancel;
}

DialogResult RunNoticeDialog() {
    INT_PTR r = RunPluginDialog(IDD_NOTICE, nullptr, NoticeProc, 0);
    return r == -1 || r == 0 ? DialogResult::Failed : DialogResult::Ok;
}

bool ShowsNoticeDialog() { return true; }
