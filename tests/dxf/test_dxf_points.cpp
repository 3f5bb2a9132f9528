// Points: inside blocks like elsewhere, in the figure and size of the
// drawing's $PDMODE and $PDSIZE.
#include "entities/DrawPass.h"
#include "entities/PointStyle.h"
#include "entities/mmPointObj.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using dxftest::Groups;
using dxftest::Section;
using fidelity::Image;

namespace {

using Op = RecordingCanvas::Op;

std::string Header(const char* mode, const char* size) {
    return Section("HEADER", Groups({{9, "$PDMODE"}, {70, mode}, {9, "$PDSIZE"}, {40, size}}));
}

std::string Point(double x, double y) {
    return Groups({{0, "POINT"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)}});
}

// The box of the points of every stroke drawn.
struct Box {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};
Box StrokeBox(const RecordingCanvas& c) {
    Box b;
    for (const auto* s : c.Of(Op::Stroke))
        for (const CanvasPoint& p : s->points) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

}  // namespace

TEST(PointStyle, FiguresAndSizes) {
    // mode, size, view height; strokes, polylines, dots, and the half size
    // the figure reaches (at 10 pixels a unit).
    struct Case {
        int mode;
        double size, view;
        size_t strokes, polylines, dots;
        float half;
    } cases[] = {
        {1, 4, 500, 0, 0, 0, 0},      // nothing
        {2, 4, 500, 1, 2, 0, 2},      // plus, 4 units
        {3, 4, 500, 1, 2, 0, 2 * 0.70710678f},
        {4, 4, 500, 1, 1, 0, 2},      // tick upwards
        {34, 4, 500, 2, 3, 0, 2},     // plus in a circle
        {64, 4, 500, 1, 1, 1, 2},     // dot in a square
        {99, -10, 500, 2, 4, 0, 2.5f},  // cross, square and circle, 10 % of 500 px: 5 units
        {2, 0, 200, 1, 2, 0, 0.5f},   // 5 % of 200 px: 1 unit
        {7, 4, 500, 1, 1, 1, 0.05f},  // an unknown figure: the plain dot in its ring
    };
    for (const Case& c : cases) {
        mmPointObj p;
        p.AddVertex(0, 0);
        RecordingCanvas canvas;
        BlockTable blocks;
        GlyphCache glyphs;
        DrawPass pass(blocks, glyphs);
        pass.pointStyle = PointStyle::FromHeader(c.mode, c.size);
        pass.viewHeight = c.view;
        p.Draw(canvas, pass, 10, 0, 0);
        SCOPED_TRACE(c.mode);
        const auto strokes = canvas.Of(Op::Stroke);
        EXPECT_EQ(strokes.size(), c.strokes);
        size_t polylines = 0;
        for (const auto* s : strokes) polylines += s->Polylines();
        EXPECT_EQ(polylines, c.polylines);
        EXPECT_EQ(canvas.Of(Op::Dots).size(), c.dots);
        if (c.strokes == 0) continue;
        const Box b = StrokeBox(canvas);
        EXPECT_NEAR(b.y1, c.half, 1e-3);
        if (c.mode == 4) {
            EXPECT_NEAR(b.y0, 0, 1e-6) << "a tick runs up from the point";
            EXPECT_NEAR(b.x1, 0, 1e-6);
        } else {
            EXPECT_NEAR(b.x1, c.half, 1e-3);
        }
    }
}

TEST(PointStyle, HugeOrBrokenSizesStayBounded) {
    EXPECT_EQ(PointStyle::FromHeader(2, NAN).size, 0);
    const PointStyle huge = PointStyle::FromHeader(2, 1e300);
    EXPECT_LE(huge.SizeIn(10, 500), 4 * 500 / 10.0);
    EXPECT_EQ(huge.SizeIn(0, 500), 0);
    // Dimension points keep their own figure whatever the style.
    mmPointObj p;
    p.AddVertex(0, 0);
    p.displayMode = 2;
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass(blocks, glyphs);
    pass.pointStyle = PointStyle::FromHeader(35, 4);
    pass.viewHeight = 500;
    p.Draw(canvas, pass, 10, 0, 0);
    EXPECT_EQ(canvas.Of(Op::Stroke).size(), 0u);
    EXPECT_EQ(canvas.Of(Op::Dots).size(), 1u);
}

TEST(DxfPoints, DrawnInsideBlocksAndInTheHeadersStyle) {
    // A block of one point, placed at (10, 0) scaled 2; a point of its own
    // at (-10, 0). $PDMODE 66: a plus in a square, 4 units across.
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "P"}, {70, "0"}, {10, "0"}, {20, "0"}}) + Point(0, 0) +
                              Groups({{0, "ENDBLK"}}));
    const std::string insert =
        Groups({{0, "INSERT"}, {8, "0"}, {2, "P"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}});
    Image img("points.dxf", Point(-10, 0) + insert, blocks, Header("66", "4"));
    ASSERT_TRUE(img.Ok());
    // The model space point: the plus and the square, 2 units out.
    EXPECT_TRUE(img.Inked(-10, 1.5));
    EXPECT_TRUE(img.Inked(-12, 0));
    EXPECT_TRUE(img.Inked(-12, 1.2));
    EXPECT_FALSE(img.Inked(-11, 1, 1)) << "between the arms";
    // The block's point, under the reference's scale: 4 units out.
    EXPECT_TRUE(img.Inked(10, 3));
    EXPECT_TRUE(img.Inked(14, 2.5));
    EXPECT_FALSE(img.Inked(12, 2, 1));
}

TEST(DxfPoints, PlainPointsInsideBlocksShowTheirDot) {
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "P"}, {70, "0"}, {10, "0"}, {20, "0"}}) + Point(3, 3) +
                              Groups({{0, "ENDBLK"}}));
    Image img("points_plain.dxf", Groups({{0, "INSERT"}, {8, "0"}, {2, "P"}, {10, "5"}, {20, "5"}}), blocks);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(8, 8, 1));
    EXPECT_FALSE(img.Inked(2, 2, 3));
}
