// libFuzzer target: the whole DXF path of a conversion over arbitrary bytes.
// The input is written to a file and read as the driver reads it
// (ReadDxfFile into the drawing: tables, blocks, every entity kind); a read
// that succeeds goes through the measuring pass of the renderer (the draw
// loop without a context, the extents, the image size) and then through a
// draw of every entity, as the final pass draws it, into a canvas that
// swallows the calls, at the scale and origin the fitted view would give
// them. Each input has a drawing of its own; the glyph outlines are built
// once.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"
#include "render/GlyphCache.h"
#include "view/Renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file each input is written to, one per process; removed after each read.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string d = dir && *dir ? dir : "/tmp";
        return d + "/fuzz_dxf_" + std::to_string(getpid()) + ".dxf";
    }();
    return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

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

void MeasureAndDraw(DrawingDatabase& db) {
    const Extents framed = MeasureDrawing(db);
    const double x0 = framed.minX, y0 = framed.minY, x1 = framed.maxX, y1 = framed.maxY;
    int W = 0, H = 0;
    if (!ImageSize(0, 0, false, (y1 - y0) / (x1 - x0), W, H)) return;

    // The final pass, every class included, at the scale and origin of the
    // fitted view.
    SinkCanvas sink;
    DrawPass pass(db.blocks, db.glyphs);
    const double dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    const double scale = dx > dy ? W / dx : H / dy;
    const double ox = (x0 + x1) / 2, oy = (y0 + y1) / 2;
    for (const EntityPtr& ptr : db.entities) {
        mmObject* e = ptr.get();
        if (!e || !e->visible || e->IsUnbounded()) continue;
        e->Draw(sink, pass, float(scale), ox, oy);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(data, size)) return 0;
    DrawingDatabase db;
    db.ResetKeepingGlyphs(false, false);
    db.glyphs = std::move(Glyphs());
    const std::string& path = InputPath();
    const bool read = ReadDxfFile(db, std::wstring(path.begin(), path.end()));
    std::remove(path.c_str());
    if (read) MeasureAndDraw(db);
    Glyphs() = std::move(db.glyphs);
    return 0;
}
