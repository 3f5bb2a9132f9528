// Line types of real drawings: the DWG corpus drawings whose entities are
// dashed draw those entities in pieces, one release of each kind; a drawing
// whose line types are all continuous draws nothing dashed.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmBlock.h"
#include "render/RecordingCanvas.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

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
        auto distance = [](const std::pair<float, float>& a, const std::pair<float, float>& b) {
            return std::hypot(double(a.first) - b.first, double(a.second) - b.second);
        };
        const auto pieces = dashed.Vertices();
        const auto strip = solid.Vertices();
        double piecesLength = 0, stripLength = 0;
        for (size_t i = 0; i + 1 < pieces.size(); i += 2) piecesLength += distance(pieces[i], pieces[i + 1]);
        for (size_t i = 0; i + 1 < strip.size(); ++i) stripLength += distance(strip[i], strip[i + 1]);
        EXPECT_GT(piecesLength, 0);
        EXPECT_LT(piecesLength, 0.95 * stripLength) << pieces.size() << " vertices dashed, " << strip.size() << " solid";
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
