// Plot settings: lineweights shown or not and scaled, and the colour
// policies, as the draw loop applies them.
#include "drawing/DrawingDatabase.h"
#include "entities/DrawPass.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "render/ColorPolicy.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<mmLine> Line(double x0, double y0, double x1, double y1, uint8_t width, uint32_t rgb) {
    auto l = std::make_shared<mmLine>();
    l->AddVertex(x0, y0);
    l->AddVertex(x1, y1);
    l->lineWidth = width;
    l->rgb = rgb;
    l->UpdateExtents();
    return l;
}

}  // namespace

TEST(PlotSettings, DrawnWidthFollowsTheLineweights) {
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass(blocks, glyphs);
    struct Case {
        bool shown;
        float scale;
        uint32_t width;
        float drawn;
    } cases[] = {
        {true, 1, 5, 5},       // as read: ten pixels a millimetre
        {true, 0.5f, 5, 2.5f},  // scaled to the output
        {true, 0.1f, 5, 1},    // never below a pixel
        {true, 3, 1, 1},       // thin lines stay thin
        {false, 1, 5, 1},      // off: every line thin
        {false, 2, 8, 1},
    };
    for (const Case& c : cases) {
        pass.lineWeights = c.shown;
        pass.lineWeightScale = c.scale;
        EXPECT_FLOAT_EQ(pass.DrawnWidth(c.width), c.drawn) << c.width << " at " << c.scale;
    }
}

TEST(PlotSettings, TheDrawLoopAppliesLineweightsAndColours) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Line(0, 0, 10, 0, 6, 0x0000FF));  // red (0xBBGGRR), 0.6 mm
    auto circle = std::make_shared<mmCircle>();
    circle->AddVertex(5, 5);
    circle->radius = 2;
    circle->rgb = 0x00FF00;  // green
    circle->UpdateExtents();
    db.AppendEntity(circle);
    MeasureDrawing(db);
    const View view = FitView(200, 200, {-1, -1, 11, 11});

    auto run = [&](bool shown, double scale, ColorPolicy colors) {
        db.lineWeightsShown = shown;
        db.lineWeightScale = scale;
        db.colors = colors;
        RecordingCanvas r;
        DrawLoop(db, view, r);
        return r;
    };
    const RecordingCanvas asRead = run(true, 1, ColorPolicy::AsIs);
    ASSERT_FALSE(asRead.shapes.empty());
    // A line is a stroke of its width in pixels.
    ASSERT_EQ(asRead.shapes[0].op, RecordingCanvas::Op::Stroke);
    EXPECT_FLOAT_EQ(asRead.shapes[0].pen.width, 6);
    const RecordingCanvas half = run(true, 0.5, ColorPolicy::AsIs);
    EXPECT_FLOAT_EQ(half.shapes[0].pen.width, 3);
    const RecordingCanvas off = run(false, 1, ColorPolicy::AsIs);
    ASSERT_EQ(off.shapes[0].op, RecordingCanvas::Op::Stroke);
    EXPECT_FLOAT_EQ(off.shapes[0].pen.width, 1);
    EXPECT_GT(asRead.shapes[0].r, 0.9f);  // red as it is

    const RecordingCanvas mono = run(true, 1, ColorPolicy::Mono);
    for (const auto& s : mono.shapes) {
        EXPECT_EQ(s.r, 0);
        EXPECT_EQ(s.g, 0);
        EXPECT_EQ(s.b, 0);
    }
    const RecordingCanvas gray = run(true, 1, ColorPolicy::Gray);
    ASSERT_EQ(gray.shapes.size(), asRead.shapes.size());
    for (size_t i = 0; i < gray.shapes.size(); ++i) {
        const auto& s = gray.shapes[i];
        EXPECT_FLOAT_EQ(s.r, s.g);
        EXPECT_FLOAT_EQ(s.g, s.b);
        const auto& c = asRead.shapes[i];
        EXPECT_NEAR(s.r, 0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 1e-5);
    }
    // Red and green are different grays.
    EXPECT_NE(gray.shapes.front().r, gray.shapes.back().r);
}
