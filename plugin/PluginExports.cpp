// The library's exported functions: thin wrappers over the conversion driver.
#include "plotvane.h"

#include "platform/GlobalMemory.h"
#include "plugin/ConversionDriver.h"

#include <cstring>

extern "C" {

// Differs from ReadDWG only in the fourth argument, false here and true there.
PLOTVANE_API PlotvaneHandle ReadDXF(const char* path, char* options) {
    return ConvertDrawing(path, options, kMessageCapacity, false, true);
}

PLOTVANE_API PlotvaneHandle ReadDWG(const char* path, char* options) {
    return ConvertDrawing(path, options, kMessageCapacity, true, true);
}

// The copied lengths count the terminator: 3 + 1 bytes for the version, 23 + 1 for the formats.
// The caller's buffers must hold that much; a null one is skipped.
PLOTVANE_API int GetPlugInInfo(char* version, char* formats) {
    if (version) std::memcpy(version, "1.2", 4);
    if (formats) std::memcpy(formats, "CAD drawings - DWG, DXF", 24);
    return 0;
}

// For a null handle locking gives null, the size is 0, and unlocking and freeing do nothing.
PLOTVANE_API void* PlotvaneBlockLock(PlotvaneHandle block) { return block ? GlobalBlockLock(block) : nullptr; }

PLOTVANE_API void PlotvaneBlockUnlock(PlotvaneHandle block) {
    if (block) GlobalBlockUnlock(block);
}

PLOTVANE_API size_t PlotvaneBlockSize(PlotvaneHandle block) { return block ? GlobalBlockSize(block) : 0; }

PLOTVANE_API void PlotvaneBlockFree(PlotvaneHandle block) {
    if (block) GlobalBlockFree(block);
}

}  // extern "C"
