// The host's entry for the options dialog. Compiled only into the shared
// library, next to the conversion exports.
#include "plotvane.h"

#include "plugin/PluginSettings.h"

extern "C" PLOTVANE_API int ShowPlugInOptions(void* parentWindow, const char* iniPath) {
    return ShowPluginOptions(parentWindow, iniPath);
}
