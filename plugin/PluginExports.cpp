// The library's exported functions: thin wrappers over the conversion driver.
//
// The library lives inside the host's process: no exception leaves an
// export. The driver turns a failure inside reading or drawing into its
// message; what escapes it anyway (the options, the notice) ends here with
// the read message and 0.
#include "plotvane.h"

#include "platform/GlobalMemory.h"
#include "plugin/ConversionDriver.h"

#include <cstring>

namespace {

PlotvaneHandle Convert(const char* path, char* options, bool dwg) noexcept {
    try {
        return ConvertDrawing(path, options, kMessageCapacity, dwg, true);
    } catch (...) {
        WriteConversionMessage(options, kMessageCapacity, dwg ? kDwgReadFailed : kDxfReadFailed);
        return nullptr;
    }
}

}  // namespace

extern "C" {

PLOTVANE_API PlotvaneHandle ReadDXF(const char* path, char* options) { return Convert(path, options, false); }

PLOTVANE_API PlotvaneHandle ReadDWG(const char* path, char* options) { return Convert(path, options, true); }

// The copied lengths count the terminator: 3 + 1 bytes for the version, 23 + 1 for the formats.
// The caller's buffers must hold that much; a null one is skipped.
PLOTVANE_API int GetPlugInInfo(char* version, char* formats) {
    if (version) std::memcpy(version, "1.2", 4);
    if (formats) std::memcpy(formats, "CAD drawings - DWG, DXF", 24);
    return 0;
}

PLOTVANE_API void* PlotvaneBlockLock(PlotvaneHandle block) {
    try {
        return block ? GlobalBlockLock(block) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

PLOTVANE_API void PlotvaneBlockUnlock(PlotvaneHandle block) {
    try {
        if (block) GlobalBlockUnlock(block);
    } catch (...) {
    }
}

PLOTVANE_API size_t PlotvaneBlockSize(PlotvaneHandle block) {
    try {
        return block ? GlobalBlockSize(block) : 0;
    } catch (...) {
        return 0;
    }
}

PLOTVANE_API void PlotvaneBlockFree(PlotvaneHandle block) {
    try {
        if (block) GlobalBlockFree(block);
    } catch (...) {
    }
}

}  // extern "C"
