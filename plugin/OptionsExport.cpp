// The host's entry for the options dialog. Compiled only into the shared
// library, next to the conversion exports.
#include "plugin/PluginSettings.h"

#ifdef _WIN32
#include <windows.h>
#define PV_OPTIONS_EXPORT extern "C" __declspec(dllexport)
#define PV_OPTIONS_CALL __cdecl
using PvParentWindow = HWND;
#else
#define PV_OPTIONS_EXPORT extern "C" __attribute__((visibility("default")))
#define PV_OPTIONS_CALL
using PvParentWindow = void*;
#endif

PV_OPTIONS_EXPORT int PV_OPTIONS_CALL ShowPlugInOptions(PvParentWindow parent, char* iniFile) {
    return ShowPluginOptions(reinterpret_cast<void*>(parent), iniFile);
}
