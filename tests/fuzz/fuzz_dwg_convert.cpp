// libFuzzer target: the whole DWG path of a conversion over arbitrary bytes:
// decoding (R13 to R2004), conversion into the drawing, and the measuring
// draw pass (block references, texts, hatches) without a GL surface.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFileReader.h"
#include "render/Canvas.h"
#include "render/GlyphCache.h"
#include "view/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The glyph outlines depend on the face only: built once, lent to the
// drawing of each input and taken back after it (the cache moves, it does
// not copy).
GlyphCache& Glyphs() {
    static GlyphCache cache = [] {
        GlyphCache c;
        c.Rebuild();
        return c;
    }();
    return cache;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input gets a drawing of its own; the draw loop gives each pass its
    // own nesting stack and work budget.
    DrawingDatabase db;
    db.ResetKeepingGlyphs(true, false);
    db.glyphs = std::move(Glyphs());
    DwgFile file;
    if (ReadDwgBuffer(data, size, file) == 0) {
        ConvertDwgDrawing(file, db);
        ReleaseDwgFile(file);
        MeasureDrawing(db);
    }
    Glyphs() = std::move(db.glyphs);
    return 0;
}
