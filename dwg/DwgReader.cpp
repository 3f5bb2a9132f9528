#include "dwg/DwgReader.h"

#include "dwg/DwgConvert.h"
#include "dwg/DwgFile.h"
#include "dwg/DwgFileReader.h"
#include "platform/PathText.h"

#include <cstdio>
#include <filesystem>

const char* DwgReadMessage(int32_t release, int result) {
    switch (release) {
    // An R2007 file that cannot be read keeps the message of the time
    // before R2007 was read, unless its container is plainly damaged.
    case kDwgR2007:
        if (result == kDwgDamaged) return "Error reading DWG file!";
        return result != 0 ? "DWG file version R2007 is not supported at this moment!" : nullptr;
    case kDwgUnknown: return "DWG file versions <R13 are not supported at this moment!";
    default: return result != 0 ? "Error reading DWG file!" : nullptr;
    }
}

bool ReadDwgFile(DrawingDatabase& drawing, const std::wstring& path, char* message, size_t capacity) {
    DwgFile file;
    const int result = ReadDwgFileData(NativePath(path), file);
    if (const char* text = DwgReadMessage(file.release, result)) {
        if (message && capacity) std::snprintf(message, capacity, "%s", text);
        ReleaseDwgFile(file);
        return false;
    }
    ConvertDwgDrawing(file, drawing, path);
    ReleaseDwgFile(file);
    return true;
}
