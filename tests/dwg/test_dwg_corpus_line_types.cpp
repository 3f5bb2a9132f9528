// Line types of real drawings: the DWG corpus drawings whose entities are
// dashed draw those entities in pieces, one release of each kind; a drawing
// whose line types are all continuous draws nothing dashed.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmBlock.h"
#include "render/DashSplitter.h"
#include "render/RecordingCanvas.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool ReadCorpusDwg(const std::string& name, DrawingDatabase& drawing) {
    drawing.ResetDrawing(true, false);
    char message[256] = {};
    const bool read = ReadDwgFile(drawing, (dwgtest::CorpusDwgDir() / name).wstring(), message, sizeof message);
    EXPECT_TRUE(read) << name << ": " << message;
    return read;
}

size_t Dashed(const DrawingDatabase& drawing) {
    size_t n = 0;
    for (const auto& e : drawing.entities) n += e->linePattern >= 0;
    return n;
}

}  // namespace

TEST(DwgCorpusLineTypes, DashedEntitiesDrawInPiecesOfTheirPattern) {
    // (The dashed entities of the R14 and R2000 drawings are block
    // references only.)
    const char* files[] = {
        "lisp158_valve_logic.dwg",     // R2004, pattern hatches
        "tt_finish_r2007.dwg",         // R2007
        "laser_v1_channel_r2010.dwg",  // R2010
        "gcs_test_r2013.dwg",          // R2013
        "iyatt_test_r2018.dwg",        // R2018
    };
    int checked = 0;
    for (const char* name : files) {
        if (!std::filesystem::exists(dwgtest::CorpusDwgDir() / name)) continue;
        SCOPED_TRACE(name);
        DrawingDatabase drawing;
        if (!ReadCorpusDwg(name, drawing)) continue;
        // The dashed line, arc, circle or polyline of model space or of a
        // block that is largest against its period.
        mmObject* longest = nullptr;
        double periods = 0;
        auto consider = [&](const EntityPtr& e) {
            const LinePattern* pattern = drawing.linePatterns.At(e->linePattern);
            const bool dashable = e->type == TypeCode::Line || e->type == TypeCode::Polyline ||
                                  e->type == TypeCode::Arc || e->type == TypeCode::Circle;
            if (!pattern || !dashable) return;
            // The diagonal of its box: a line's length, less than any other's.
            const double size = std::hypot(e->extents.maxX - e->extents.minX, e->extents.maxY - e->extents.minY);
            if (size / pattern->period > periods) {
                periods = size / pattern->period;
                longest = e.get();
            }
        };
        for (const auto& e : drawing.entities) consider(e);
        for (const auto& b : drawing.blocks)
            for (const auto& e : b.second->entities) consider(e);
        ASSERT_NE(longest, nullptr);
        ASSERT_GE(periods, 1);
        // Drawn with a period of 8 pixels, its pieces leave gaps: they are
        // shorter than the entity drawn solid.
        const LinePattern& pattern = *drawing.linePatterns.At(longest->linePattern);
        const float scale = float(8 / pattern.period);
        DrawPass pass(drawing.blocks, drawing.glyphs);
        pass.linePatterns = &drawing.linePatterns;
        RecordingCanvas dashed, solid;
        DrawInLineType(*longest, dashed, pass, scale, 0, 0);
        const int16_t index = longest->linePattern;
        longest->linePattern = -1;
        DrawInLineType(*longest, solid, pass, scale, 0, 0);
        longest->linePattern = index;
        // The length a recording's strokes show: each dashed polyline split by
        // its pen's pattern as the backends split it, each solid one whole.
        auto shown = [](const RecordingCanvas& rc, size_t& pieces) {
            double length = 0;
            std::vector<CanvasPoint> dashes;
            for (const RecordingCanvas::Shape* s : rc.Of(RecordingCanvas::Op::Stroke))
                for (size_t i = 0; i < s->Polylines(); ++i) {
                    const size_t from = i == 0 ? 0 : s->ends[i - 1], n = s->ends[i] - from;
                    const CanvasPoint* p = s->points.data() + from;
                    if (s->pen.pattern && !s->pen.pattern->elements.empty()) {
                        dashes.clear();
                        DashSplitter(*s->pen.pattern, s->pen.patternPixels, s->pen.width).Split(p, n, s->closed, dashes);
                        for (size_t k = 0; k + 1 < dashes.size(); k += 2)
                            length += std::hypot(double(dashes[k + 1].x) - dashes[k].x, double(dashes[k + 1].y) - dashes[k].y);
                        pieces += dashes.size() / 2;
                        continue;
                    }
                    for (size_t k = 0; k + 1 < n; ++k)
                        length += std::hypot(double(p[k + 1].x) - p[k].x, double(p[k + 1].y) - p[k].y);
                    if (s->closed && n > 2)
                        length += std::hypot(double(p[0].x) - p[n - 1].x, double(p[0].y) - p[n - 1].y);
                    pieces += n ? n - 1 : 0;
                }
            return length;
        };
        size_t dashedPieces = 0, solidPieces = 0;
        const double piecesLength = shown(dashed, dashedPieces), stripLength = shown(solid, solidPieces);
        EXPECT_GT(piecesLength, 0);
        EXPECT_LT(piecesLength, 0.95 * stripLength) << dashedPieces << " pieces dashed, " << solidPieces << " solid";
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

TEST(DwgCorpusLineTypes, ContinuousLineTypesDrawNothingDashed) {
    // A drawing of true colours whose line types are all continuous.
    const char* name = "grupo5_auto13.dwg";
    if (!std::filesystem::exists(dwgtest::CorpusDwgDir() / name)) GTEST_SKIP() << "corpus not present";
    DrawingDatabase drawing;
    ASSERT_TRUE(ReadCorpusDwg(name, drawing));
    EXPECT_GT(drawing.entities.size(), 100u);
    EXPECT_EQ(Dashed(drawing), 0u);
    EXPECT_EQ(drawing.linePatterns.Size(), 0u);
}
