#include "platform/PluginDialogs.h"

#include "platform/win/ActivationContext.h"
#include "platform/win/Hyperlink.h"
#include "resources/PluginResources.h"

namespace {

// Edit texts are read into 10-character buffers: 9 characters at most.
constexpr int kEditCapacity = 10;

std::wstring ControlText(HWND dlg, int id) {
    wchar_t buf[kEditCapacity] = {};
    UINT n = GetDlgItemTextW(dlg, id, buf, kEditCapacity);
    return std::wstring(buf, n < UINT(kEditCapacity) ? n : kEditCapacity - 1);
}

INT_PTR CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        const OptionsFields* fields = reinterpret_cast<const OptionsFields*>(lParam);
        SetDlgItemTextW(dlg, IDC_WIDTH, fields->width.c_str());
        SetDlgItemTextW(dlg, IDC_HEIGHT, fields->height.c_str());
        CheckDlgButton(dlg, IDC_RATIO, fields->ratio ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, IDC_BLACKBG, fields->blackBackground ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            OptionsFields* fields = reinterpret_cast<OptionsFields*>(GetWindowLongPtrW(dlg, DWLP_USER));
            fields->width = ControlText(dlg, IDC_WIDTH);
            fields->height = ControlText(dlg, IDC_HEIGHT);
            fields->ratio = IsDlgButtonChecked(dlg, IDC_RATIO) == BST_CHECKED;
            fields->blackBackground = IsDlgButtonChecked(dlg, IDC_BLACKBG) == BST_CHECKED;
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

INT_PTR CALLBACK NoticeProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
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

}  // namespace

DialogResult RunOptionsDialog(void* parentWindow, OptionsFields& fields) {
    INT_PTR r = RunPluginDialog(IDD_OPTIONS, static_cast<HWND>(parentWindow), OptionsProc,
                                reinterpret_cast<LPARAM>(&fields));
    if (r == IDOK) return DialogResult::Ok;
    return r == -1 || r == 0 ? DialogResult::Failed : DialogResult::Cancel;
}

DialogResult RunNoticeDialog() {
    INT_PTR r = RunPluginDialog(IDD_NOTICE, nullptr, NoticeProc, 0);
    return r == -1 || r == 0 ? DialogResult::Failed : DialogResult::Ok;
}
