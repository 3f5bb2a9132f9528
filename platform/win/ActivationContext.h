// The library's own manifest (common controls 6) as an activation context,
// and the dialog runner that every dialog of the plug-in goes through.
#pragma once

#include <windows.h>

// The module holding this code: Plotvane.dll, or a test program linking the core.
HMODULE PluginModule();

// Activates the library's context for its lifetime. Without a manifest in the
// module nothing is activated and Ok() is true; Ok() is false when the
// manifest is there but the context could not be created or activated.
class ActivationScope {
public:
    ActivationScope();
    ~ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
    bool active_ = false;
    ULONG_PTR cookie_ = 0;
};

// Runs dialog `templateId` of the module modally inside the context; -1 when
// the context cannot be set up or the dialog cannot be created.
INT_PTR RunPluginDialog(int templateId, HWND parent, DLGPROC proc, LPARAM param);
