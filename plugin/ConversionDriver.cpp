#include "plugin/ConversionDriver.h"

#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "platform/PathText.h"
#include "plugin/ConversionOptions.h"
#include "plugin/InputKind.h"
#include "plugin/ReadFailure.h"
#include "plugin/DailyNotice.h"
#include "render/PackDib.h"
#include "view/ExternalReferences.h"
#include "view/Renderer.h"

#include <cstring>
#include <fstream>
#include <string>

void WriteConversionMessage(char* buffer, size_t capacity, const char* text) noexcept {
    if (!buffer || capacity == 0) return;
    const size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

namespace {

void WriteMessage(char* buffer, size_t capacity, const char* text) { WriteConversionMessage(buffer, capacity, text); }

}  // namespace

GlobalHandle ConvertDrawing(const char* path, char* buffer, size_t capacity, bool dwg, bool showNotice,
                            bool* noFont) {
    char scratch[kMessageCapacity] = {0};
    if (!buffer || capacity == 0) {
        buffer = scratch;
        capacity = sizeof scratch;
    }

    if (showNotice) ShowDailyNoticeIfDue();
    const ConversionOptions options = ParseOptions(buffer);
    DrawingDatabase drawing;
    bool readAsDwg = dwg;
    try {
        if (!ReadDrawingFile(drawing, path, dwg, options.blackBackground, buffer, capacity, noFont, &readAsDwg))
            return nullptr;
    } catch (...) {
        WriteMessage(buffer, capacity, readAsDwg ? kDwgReadFailed : kDxfReadFailed);
        return nullptr;
    }

    // The image is read back straight into the rows of the block handed over.
    GlobalHandle dib = nullptr;
    try {
        const ImageRows rows = [&](int width, int height, size_t) -> uint8_t* {
            uint8_t* p = nullptr;
            dib = NewDib(width, height, 24, &p);
            return p;
        };
        const bool made = RenderDrawingInto(drawing, options.width, options.height, options.keepRatio, rows);
        if (dib) GlobalBlockUnlock(dib);
        if (!made && dib) {
            GlobalBlockFree(dib);
            dib = nullptr;
        }
        if (!dib) {
            WriteMessage(buffer, capacity, readAsDwg ? kDwgGenerateFailed : kDxfGenerateFailed);
            return nullptr;
        }
        buffer[0] = 0;
        return dib;
    } catch (...) {
        if (dib) GlobalBlockFree(dib);
        WriteMessage(buffer, capacity, readAsDwg ? kDwgGenerateFailed : kDxfGenerateFailed);
        return nullptr;
    }
}

bool ReadDrawingFile(DrawingDatabase& drawing, const char* path, bool dwg, bool blackBackground, char* buffer,
                     size_t capacity, bool* noFont, bool* readAsDwg, ReadFailure* failure) {
    // The whole path is converted, however long: a path of more than 255
    // characters is held, not cut. A path that is no text in the system's
    // encoding becomes empty, which no reader opens.
    std::wstring widePath;
    if (path) PathToWide(path, widePath);
    // The reader follows the file's content; the caller's choice (the
    // file's name) decides only when the file cannot be looked at. A file
    // whose content names neither kind is no drawing.
    const InputKind kind = InspectInput(path ? path : "");
    ReadFailure refused = InputFailure(kind, dwg);
    dwg = refused.dwg;
    if (readAsDwg) *readAsDwg = dwg;
    buffer[0] = 0;
    if (refused) {
        WriteMessage(buffer, capacity, refused.PluginMessage().c_str());
        if (failure) *failure = std::move(refused);
        return false;
    }

    drawing.ResetDrawing(dwg, blackBackground);
    if (noFont)
        *noFont = !drawing.glyphs.FontFound();

    std::string damage;
    const bool read = dwg ? ReadDwgFile(drawing, widePath, buffer, capacity, &damage) : ReadDxfFile(drawing, widePath);
    if (!read) {
        ReadFailure f = ReaderFailure(kind, damage);
        WriteMessage(buffer, capacity, f.PluginMessage().c_str());
        if (failure) *failure = std::move(f);
        return false;
    }
    ResolveExternalReferences(drawing, widePath);
    return true;
}
