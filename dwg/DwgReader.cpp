/*
 * Loads a DWG file in two stages: ReadDwgFileData fills a temporary DwgFile, and ConvertDwgDrawing
 * builds the drawing from it only after an uncancelled read without error. Each way out releases
 * the DwgFile.
 */
#include "dwg/DwgReader.h"

#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFile.h"
#include "dwg/DwgFileReader.h"
#include "drawing/DrawingDatabase.h"
#include "platform/PathText.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

const char* DwgReadMessage(int32_t release, int result) {
    // Tested before the result: an unknown release fails the read even when result is 0.
    if (release == kDwgUnknown) return "DWG file versions <R13 are not supported at this moment!";
    return result != 0 ? "Error reading DWG file!" : nullptr;
}

bool ReadDwgFile(DrawingDatabase& drawing, const std::wstring& path, char* message, size_t capacity,
                 std::string* damage) {
    DwgFile file;
    std::error_code sizeError;
    const uintmax_t bytes = std::filesystem::file_size(NativePath(path), sizeError);
    drawing.fileBytes = sizeError ? 0 : uint64_t(bytes);
    file.cancel = drawing.cancel;
    const int result = ReadDwgFileData(NativePath(path), file);
    // Checked before the result, so a cancelled read returns false with message and damage
    // untouched.
    if (drawing.Cancelled()) {
        ReleaseDwgFile(file);
        return false;
    }
    if (const char* text = DwgReadMessage(file.release, result)) {
        if (message && capacity) std::snprintf(message, capacity, "%s", text);
        if (damage) *damage = file.damage;
        ReleaseDwgFile(file);
        return false;
    }
    ConvertDwgDrawing(file, drawing, path);
    ReleaseDwgFile(file);
    return true;
}
