// The host's entry for the options dialog. Compiled only into the shared
// library, next to the conversion exports. No exception leaves it: a
// failure inside the dialog's run leaves the settings as they were.
#include "plotvane.h"

#include "plugin/PluginSettings.h"

extern "C" PLOTVANE_API int ShowPlugInOptions(void* parentWindow, const char* iniPath) {
    try {
        return ShowPluginOptions(parentWindow, iniPath);
    } catch (...) {
        return 0;
    }
}
