#include "plugin/ConversionDriver.h"

#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "platform/PathText.h"
#include "plugin/ConversionOptions.h"
#include "plugin/DailyNotice.h"
#include "render/PackDib.h"
#include "render/Renderer.h"

#include <cstring>
#include <string>

namespace {

void WriteMessage(char* buffer, size_t capacity, const char* text) {
    if (!buffer || capacity == 0) return;
    const size_t n = std::min(std::strlen(text), capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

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
    drawing.ResetDrawing(dwg, options.blackBackground);
    if (noFont)
        *noFont = !drawing.glyphs.FontFound();

    // The whole path is converted, however long: a path of more than 255
    // characters is held, not cut. A path that is no text in the system's
    // encoding becomes empty, which no reader opens.
    std::wstring widePath;
    if (path) PathToWide(path, widePath);

    buffer[0] = 0;
    const bool read = dwg ? ReadDwgFile(drawing, widePath, buffer, capacity) : ReadDxfFile(drawing, widePath);
    if (!read) {
        if (!dwg)
            WriteMessage(buffer, capacity, "Error reading DXF file!");
        else if (buffer[0] == 0)
            WriteMessage(buffer, capacity, "Error reading DWG file!");
        return nullptr;
    }

    std::unique_ptr<Bitmap> bitmap = RenderDrawing(drawing, options.width, options.height, options.keepRatio);
    if (!bitmap) {
        WriteMessage(buffer, capacity,
                     dwg ? "Error generating image from DWG file!" : "Error generating image from DXF file!");
        return nullptr;
    }
    GlobalHandle dib = PackDib(*bitmap);
    bitmap.reset();
    buffer[0] = 0;
    return dib;
}
