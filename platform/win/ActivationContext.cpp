/*
 * Creates an activation context from the module's manifest resource once and keeps the outcome in
 * g_state and g_context. RunPluginDialog has Context() do this set-up, then holds an
 * ActivationScope around the modal call, so the context stays active until the dialog returns.
 */
#include "platform/win/ActivationContext.h"

#include "platform/win/Hyperlink.h"

namespace {

// None, a module without the manifest, counts as success. Failed is final: Context() returns at
// once for every state but Unset, so creation is not tried again.
enum class ContextState { Unset, None, Ready, Failed };

ContextState g_state = ContextState::Unset;
HANDLE g_context = INVALID_HANDLE_VALUE;

bool HasOwnManifest() {
    return FindResourceW(PluginModule(), ISOLATIONAWARE_MANIFEST_RESOURCE_ID, RT_MANIFEST) != nullptr;
}

// Created the first time a dialog runs; the common controls are loaded inside
// it, and the link window class is registered in the same context.
ContextState Context() {
    if (g_state != ContextState::Unset) return g_state;
    if (!HasOwnManifest()) {
        g_state = ContextState::None;
    } else {
        ACTCTXW act{};
        act.cbSize = sizeof act;
        act.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        act.hModule = PluginModule();
        act.lpResourceName = ISOLATIONAWARE_MANIFEST_RESOURCE_ID;
        g_context = CreateActCtxW(&act);
        g_state = g_context == INVALID_HANDLE_VALUE ? ContextState::Failed : ContextState::Ready;
    }
    if (g_state != ContextState::Failed) {
        // g_state must be set by now. The scope's constructor calls Context() while the state is
        // Unset and would recurse without end. This part runs for None too, so the link class is
        // registered without a manifest as well.
        ActivationScope scope;
        if (scope.Ok()) {
            LoadLibraryW(L"comctl32.dll");  // kept for the life of the process
            RegisterHyperlinkClass();
        }
    }
    return g_state;
}

}  // namespace

HMODULE PluginModule() {
    HMODULE module = nullptr;
    // The address of this very function picks the module. The reference count stays unchanged, so
    // there is no handle to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PluginModule), &module);
    return module;
}

ActivationScope::ActivationScope() {
    if (g_state == ContextState::Unset) Context();
    switch (g_state) {
    case ContextState::None:
        ok_ = true;
        break;
    case ContextState::Ready:
        active_ = ActivateActCtx(g_context, &cookie_) != FALSE;
        ok_ = active_;
        break;
    default:
        ok_ = false;
    }
}

ActivationScope::~ActivationScope() {
    if (active_) DeactivateActCtx(0, cookie_);
}

INT_PTR RunPluginDialog(int templateId, HWND parent, DLGPROC proc, LPARAM param) {
    if (Context() == ContextState::Failed) return -1;
    ActivationScope scope;
    if (!scope.Ok()) return -1;
    return DialogBoxParamW(PluginModule(), MAKEINTRESOURCEW(templateId), parent, proc, param);
}
