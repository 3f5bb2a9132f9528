// libFuzzer target: the whole DWG path of a conversion over arbitrary bytes:
// decoding (R13 to R2004), conversion into the drawing, and the measuring
// draw pass (block references, texts, hatches) without a GL surface.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFileReader.h"
#include "entities/mmBlockRef.h"
#include "render/Canvas.h"
#include "render/Renderer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool glyphs = (Drawing().glyphs.Rebuild(), true);
    (void)glyphs;
    DrawingDatabase& db = Drawing();
    // A reset without rebuilding the glyph outlines: they do not change.
    db.dimStyles.clear();
    db.blocks.clear();
    db.layers.clear();
    db.entities.clear();
    db.entityCounter = db.layerCounter = db.dimStyleCounter = db.blockCounter = 0;
    mmBlockRef::ResetDrawing();  // each input starts with whole copy and vertex budgets
    DwgFile file;
    if (ReadDwgBuffer(data, size, file) == 0) {
        ConvertDwgDrawing(file);
        ReleaseDwgFile(file);
        NullCanvas canvas;
        DrawLoop(canvas, false);
    }
    return 0;
}
