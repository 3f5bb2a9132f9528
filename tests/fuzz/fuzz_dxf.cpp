// libFuzzer target: the whole DXF path of a conversion over arbitrary bytes.
// The input is written to a file and read as the driver reads it
// (ReadDxfFile into the drawing: tables, blocks, every entity kind); a read
// that succeeds goes through the measuring pass of the renderer (the draw
// loop without a context, the extents, the image size) and then through a
// draw of every entity, as the final pass draws it, into a canvas that
// swallows the calls, at the scale and origin the fitted view would give
// them. Then the drawing is reset (keeping the glyph outlines).
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlockRef.h"
#include "render/Canvas.h"
#include "render/Renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

void MeasureAndDraw() {
    DrawingDatabase& db = Drawing();
    const Extents framed = MeasureDrawing();
    const double x0 = framed.minX, y0 = framed.minY, x1 = framed.maxX, y1 = framed.maxY;
    int W = 0, H = 0;
    if (!ImageSize(0, 0, false, (y1 - y0) / (x1 - x0), W, H)) return;

    // The final pass, every class included, at the scale and origin of the
    // fitted view.
    SinkCanvas sink;
    const mmBlockRef::BlockIndex blockNames(db.blocks);
    mmBlockRef::BeginPass();
    const double dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    const double scale = dx > dy ? W / dx : H / dy;
    const double ox = (x0 + x1) / 2, oy = (y0 + y1) / 2;
    for (const EntityPtr& ptr : db.entities) {
        mmObject* e = ptr.get();
        if (!e || !e->visible || e->IsUnbounded()) continue;
        e->Draw(sink, db.blocks, db.glyphs, 0, float(scale), prim::LineStrip, ox, oy);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool first = (Drawing().ResetDrawing(false, false), true);
    (void)first;
    if (!WriteInput(data, size)) return 0;
    const std::string& path = InputPath();
    const bool read = ReadDxfFile(std::wstring(path.begin(), path.end()));
    std::remove(path.c_str());
    if (read) MeasureAndDraw();
    Drawing().ResetKeepingGlyphs(false, false);
    return 0;
}
