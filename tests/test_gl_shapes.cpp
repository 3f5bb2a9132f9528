// The shapes drawn by GlCanvas itself, read back from the real off-screen
// image: every kind of shape in one scene, holes of even-odd fills, clips,
// dash gaps, and fills past the budget.
#include "render/LinePattern.h"
#include "platform/OffscreenContext.h"
#include "render/GlCanvas.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A W x H image whose canvas coordinates are window pixels.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // bottom-up BGR rows
    size_t refused = 0;
    size_t Stride() const { return (size_t(w) * 3 + 3) & ~size_t(3); }
    // The pixel whose centre is (x + 0.5, y + 0.5), as 0xRRGGBB.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &px[size_t(y) * Stride() + size_t(x) * 3];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    long Count(uint32_t rgb) const {
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += At(x, y) == rgb;
        return n;
    }
};

// Draws the scene on a GlCanvas (with a line layer or without) and reads the
// image back as the renderer does.
Image Draw(int w, int h, bool layer, const std::function<void(Canvas&)>& scene) {
    Image img;
    img.w = w;
    img.h = h;
    auto context = OffscreenContext::Create(w, h);
    EXPECT_TRUE(context);
    if (!context) return img;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    std::unique_ptr<GlCanvas> canvas(layer ? new GlCanvas(w, h, -0.5f * w, -0.5f * h) : new GlCanvas(w, h, -0.5f * w, -0.5f * h, false));
    EXPECT_EQ(layer, canvas->Layer() != nullptr);
    scene(*canvas);
    glFlush();
    img.px.resize(img.Stride() * size_t(h));
    context->ReadBgr24(img.px.data(), img.Stride());
    canvas->MergeInto(img.px.data(), img.Stride());
    img.refused = canvas->RefusedFills();
    return img;
}

LinePattern Pattern(std::vector<double> elements) {
    LinePattern p;
    for (double e : elements) p.period += std::fabs(e);
    p.elements = std::move(elements);
    return p;
}

Pen Width(float width) {
    Pen pen;
    pen.width = width;
    return pen;
}

// A square ring: outer x0..x1, y0..y1, the hole inset by `inset`.
std::vector<CanvasPoint> Ring(float x0, float y0, float x1, float y1, float inset) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1},
            {x0 + inset, y0 + inset}, {x1 - inset, y0 + inset}, {x1 - inset, y1 - inset}, {x0 + inset, y1 - inset}};
}

void Line(Canvas& c, float x0, float y0, float x1, float y1, const Pen& pen) {
    const CanvasPoint p[2] = {{x0, y0}, {x1, y1}};
    c.Stroke(p, 2, false, pen);
}

}  // namespace

TEST(GlShapes, DrawEveryKindOfShapeInDrawingOrder) {
    const LinePattern dashes = Pattern({6, -3, 0, -3});
    const auto scene = [&](Canvas& c) {
        c.Color(0, 0, 0);
        for (int k = 0; k < 12; ++k) Line(c, 0, 20.3f + 13 * k, 300, 20.3f + 13 * k, Width(1));  // under the fill
        c.Color(0.6f, 1, 0.2f);
        const std::vector<CanvasPoint> ring = Ring(60, 50, 240, 150, 40);
        const size_t ends[2] = {4, 8};
        c.Fill(ring.data(), ends, 2, FillRule::EvenOdd);
        c.Color(1, 0, 0);
        for (int k = 0; k < 10; ++k) Line(c, 30.3f + 25 * k, 0, 30.3f + 25 * k, 200, Width(1));  // over it
        c.Color(0, 0, 1);
        Line(c, 10, 10, 290, 190, Width(3));  // wide, through OpenGL
        Pen dashed = Width(1);
        dashed.pattern = &dashes;
        dashed.patternPixels = 1;
        c.Color(0.8f, 0, 0.8f);
        const CanvasPoint zig[4] = {{10, 185}, {140, 170}, {150, 120}, {290, 110}};
        c.Stroke(zig, 4, false, dashed);
        dashed.width = 3;
        c.Stroke(zig, 4, true, dashed);
        // Under a transform: a closed outline, pieces and a fill.
        c.PushMatrix();
        c.Translate(150, 100);
        c.Rotate(30);
        c.Scale(1.5f, 1.0f);
        std::vector<CanvasPoint> circle;
        for (int i = 0; i < 90; ++i) circle.push_back({30 * std::cos(i * 0.0698f), 30 * std::sin(i * 0.0698f)});
        c.Color(0, 0.6f, 0.6f);
        c.Stroke(circle.data(), circle.size(), true, Width(1));
        const CanvasPoint pieces[] = {{-40, -40}, {-30, -40}, {-30, -30}, {-40, -30},   // a quad
                                      {-20, -40}, {-10, -40}, {-15, -30},               // a triangle
                                      {0, -40}, {8, -44}, {16, -40}, {16, -30}, {8, -26}, {0, -30}};  // a hexagon
        const size_t pieceEnds[3] = {4, 7, 13};
        c.Color(1, 0.4f, 0);
        c.Fill(pieces, pieceEnds, 3, FillRule::Pieces);
        const CanvasPoint glyph[] = {{-10, 5}, {10, 5}, {0, 25}, {-4, 9}, {4, 9}, {0, 17}};
        const size_t glyphEnds[2] = {3, 6};
        c.Fill(glyph, glyphEnds, 2, FillRule::EvenOdd);
        c.PopMatrix();
        // Dots of one pixel (the layer) and of five (OpenGL).
        const CanvasPoint dots[3] = {{150.5f, 60.5f}, {20.5f, 190.5f}, {280.5f, 30.5f}};
        c.Color(0, 0.6f, 0);
        c.Dots(dots, 3, 1);
        c.Dots(dots, 1, 5);
        // Strokes clipped to a ring, then a fill across its area.
        const std::vector<CanvasPoint> clip = Ring(200, 20, 290, 90, 20);
        const size_t clipEnds[2] = {4, 8};
        c.BeginClip(clip.data(), clipEnds, 2);
        c.Color(0.2f, 0.2f, 0.8f);
        std::vector<CanvasPoint> hatch;
        std::vector<size_t> hatchEnds;
        for (int k = 0; k < 30; ++k) {
            hatch.push_back({180, 10.5f + 3 * k});
            hatch.push_back({300, 30.5f + 3 * k});
            hatchEnds.push_back(hatch.size());
        }
        c.Stroke(hatch.data(), hatchEnds.data(), hatchEnds.size(), false, Width(1));
        c.EndClip();
        c.Color(1, 0.8f, 0.8f);
        const CanvasPoint over[4] = {{240, 50}, {295, 50}, {295, 95}, {240, 95}};
        const size_t overEnd = 4;
        c.Fill(over, &overEnd, 1, FillRule::EvenOdd);
    };
    for (bool layer : {true, false}) {
        SCOPED_TRACE(layer ? "with the line layer" : "without");
        const Image native = Draw(300, 200, layer, scene);
        // The ring covers the black lines drawn before it and leaves them
        // in its hole; the red lines drawn after it lie over it.
        auto column = [&](int x, int y0, int y1, uint32_t rgb) {
            long n = 0;
            for (int y = y0; y <= y1; ++y) n += native.At(x, y) == rgb;
            return n;
        };
        EXPECT_EQ(native.At(70, 60), 0x99FF33u);
        EXPECT_EQ(column(70, 52, 148, 0x000000u), 0);
        EXPECT_EQ(column(70, 52, 148, 0x99FF33u), 97);
        EXPECT_EQ(native.At(102, 92), 0xFFFFFFu);
        EXPECT_GT(column(102, 91, 105, 0x000000u), 0);
        EXPECT_GT(column(80, 52, 88, 0xFF0000u), 25);
        // The scene did draw each kind of shape.
        EXPECT_GT(native.Count(0x99FF33), 10000);  // the ring
        EXPECT_GT(native.Count(0xCC00CC), 100);    // the dashes
        EXPECT_GT(native.Count(0xFF6600), 100);    // the pieces and the glyph
        EXPECT_GT(native.Count(0x3333CC), 200);    // the clipped strokes
        EXPECT_GT(native.Count(0xFFCCCC), 2000);   // the fill over the clip's area
    }
}

TEST(GlShapes, EvenOddFillLeavesItsHoleAndNoStencilBehind) {
    const auto scene = [](Canvas& c) {
        c.Color(1, 0, 0);
        const std::vector<CanvasPoint> ring = Ring(10, 10, 90, 90, 20);
        const size_t ends[2] = {4, 8};
        c.Fill(ring.data(), ends, 2, FillRule::EvenOdd);
        // A second fill over the hole and the ring's right side fills all of its area.
        c.Color(0, 0, 1);
        const CanvasPoint square[4] = {{50, 40}, {100, 40}, {100, 60}, {50, 60}};
        const size_t end = 4;
        c.Fill(square, &end, 1, FillRule::EvenOdd);
    };
    for (bool layer : {true, false}) {
        const Image img = Draw(100, 100, layer, scene);
        EXPECT_EQ(img.At(20, 20), 0xFF0000u);  // the ring
        EXPECT_EQ(img.At(35, 50), 0xFFFFFFu);  // the hole
        EXPECT_EQ(img.At(5, 5), 0xFFFFFFu);    // outside
        EXPECT_EQ(img.At(55, 50), 0x0000FFu);  // the second fill over the hole
        EXPECT_EQ(img.At(85, 50), 0x0000FFu);  // over the ring
        EXPECT_EQ(img.At(95, 50), 0x0000FFu);  // beyond it
        EXPECT_EQ(img.At(85, 70), 0xFF0000u);
    }
}

TEST(GlShapes, ClipShowsStrokesOnlyInsideItsAreaAndClearsItsBits) {
    const auto scene = [](Canvas& c) {
        const std::vector<CanvasPoint> ring = Ring(20, 20, 80, 80, 20);
        const size_t ends[2] = {4, 8};
        c.BeginClip(ring.data(), ends, 2);
        c.Color(1, 0, 0);
        std::vector<CanvasPoint> lines;
        std::vector<size_t> lineEnds;
        for (int y = 0; y < 100; ++y) {
            lines.push_back({0, y + 0.5f});
            lines.push_back({100, y + 0.5f});
            lineEnds.push_back(lines.size());
        }
        c.Stroke(lines.data(), lineEnds.data(), lineEnds.size(), false, Width(1));
        c.EndClip();
        // Drawn after the clip: whole, where the clip's loops were too.
        c.Color(0, 0, 1);
        Line(c, 0, 10.5f, 100, 10.5f, Width(1));
        const CanvasPoint square[4] = {{10, 45}, {90, 45}, {90, 55}, {10, 55}};
        const size_t end = 4;
        c.Fill(square, &end, 1, FillRule::EvenOdd);
    };
    for (bool layer : {true, false}) {
        const Image img = Draw(100, 100, layer, scene);
        EXPECT_EQ(img.At(30, 30), 0xFF0000u);  // inside the ring
        EXPECT_EQ(img.At(50, 58), 0xFFFFFFu);  // its hole
        EXPECT_EQ(img.At(10, 70), 0xFFFFFFu);  // outside
        EXPECT_EQ(img.Count(0xFF0000), 60 * 60 - 20 * 20 - 2 * 20 * 10);  // all of the ring but the fill's band
        for (int x = 0; x < 100; ++x) EXPECT_EQ(img.At(x, 10), 0x0000FFu) << x;
        for (int x = 10; x < 90; ++x) EXPECT_EQ(img.At(x, 50), 0x0000FFu) << x;
    }
}

TEST(GlShapes, DashedStrokesLeaveTheirGapsUnpainted) {
    // Dashes of 10, gaps of 5, a dot, a gap of 5, at two pixels a unit.
    const LinePattern pattern = Pattern({5, -2.5, 0, -2.5});
    for (float width : {1.0f, 3.0f}) {
        const auto scene = [&](Canvas& c) {
            c.Color(0, 0, 0);
            Pen pen = Width(width);
            pen.pattern = &pattern;
            pen.patternPixels = 2;
            c.PushMatrix();
            c.Scale(2, 2);
            Line(c, 5.125f, 10.25f, 95.125f, 10.25f, pen);  // 10.25 .. 190.25 on row 20
            c.PopMatrix();
        };
        for (bool layer : {true, false}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (layer ? ", layer" : ""));
            const Image img = Draw(200, 40, layer, scene);
            // Each period of 20 pixels from x = 10.25: a dash over pixels
            // 10..19, a gap, a dot of the line's width from 25.25, a gap.
            for (int p = 0; p < 9; ++p) {
                const int x0 = 10 + 20 * p;
                for (int x = x0 + 1; x < x0 + 9; ++x) EXPECT_EQ(img.At(x, 20), 0u) << x;
                for (int x = x0 + 11; x < x0 + 14; ++x) EXPECT_EQ(img.At(x, 20), 0xFFFFFFu) << x;
                EXPECT_EQ(img.At(x0 + 19, 20), 0xFFFFFFu) << x0;
                long dot = 0;
                for (int x = x0 + 14; x < x0 + 19; ++x) dot += img.At(x, 20) == 0;
                EXPECT_GE(dot, 1) << x0;
                EXPECT_LE(dot, long(width) + 1) << x0;
            }
            EXPECT_EQ(img.At(5, 20), 0xFFFFFFu);
            EXPECT_EQ(img.At(195, 20), 0xFFFFFFu);
        }
    }
}

TEST(GlShapes, FillsPastTheBudgetDrawTheirLoopsAsOutlines) {
    // Fills over the whole image spend the budget; the rings after them draw
    // their two loops as outlines (one pixel wide), and a wide line drawn
    // after them shows.
    const int W = 400, H = 400;
    const uint64_t budget = std::max(GlCanvas::kMinFillPixels, GlCanvas::kFillImageAreas * W * H);
    const int spend = int(budget / (W * H)) + 1;
    const auto scene = [&](Canvas& c) {
        c.Color(1, 0, 0);
        const CanvasPoint all[4] = {{0, 0}, {float(W), 0}, {float(W), float(H)}, {0, float(H)}};
        const size_t end = 4;
        for (int i = 0; i < spend; ++i) c.Fill(all, &end, 1, FillRule::EvenOdd);
        c.Color(0, 0, 0);
        Line(c, 0, 10.5f, 50, 10.5f, Width(1));  // the layer holds pixels
        for (float y : {100.0f, 250.0f}) {
            c.Color(0, 0, 1);
            const std::vector<CanvasPoint> ring = Ring(100, y, 300, y + 100, 30);
            const size_t ends[2] = {4, 8};
            c.Fill(ring.data(), ends, 2, FillRule::EvenOdd);
        }
        c.Color(0, 1, 0);
        Line(c, 20, 370, 380, 370, Width(5));
    };
    {
        const Image img = Draw(W, H, true, scene);
        EXPECT_EQ(img.refused, 2u);
        for (int y : {150, 300}) {
            EXPECT_EQ(img.At(115, y), 0xFF0000u);  // inside the ring: not filled
            EXPECT_EQ(img.At(200, y), 0xFF0000u);  // its hole
            long outline = 0;
            for (int x = 0; x < W; ++x) outline += img.At(x, y) == 0x0000FFu;
            EXPECT_GE(outline, 4) << y;  // four crossings of a loop
            EXPECT_LE(outline, 6) << y;
        }
        EXPECT_EQ(img.At(200, 370), 0x00FF00u);
        EXPECT_EQ(img.At(10, 10), 0u);
    }
}

TEST(GlShapes, WideStrokesAreTheirWidthSquareToTheLineAtAnyAngle) {
    // A 12-pixel line through the middle at 0, 53 and 90 degrees: across it
    // (along its normal) it is 12 pixels, not 12 along an axis (which
    // measures 12 cos 37 = 9.6 square to a 53-degree line).
    for (double degrees : {0.0, 53.0, 90.0}) {
        const double a = degrees * 3.141592653589793 / 180, ux = std::cos(a), uy = std::sin(a);
        const auto scene = [&](Canvas& c) {
            c.Color(0, 0, 0);
            Line(c, float(100 - 60 * ux), float(100 - 60 * uy), float(100 + 60 * ux), float(100 + 60 * uy), Width(12));
        };
        for (bool layer : {true, false}) {
            SCOPED_TRACE(testing::Message() << degrees << (layer ? ", layer" : ""));
            const Image img = Draw(200, 200, layer, scene);
            int across = 0;
            for (int t = -20; t <= 20; ++t) {
                const int x = int(std::floor(100 - uy * t * 0.5)), y = int(std::floor(100 + ux * t * 0.5));
                across += img.At(x, y) == 0;
            }
            // Half-pixel steps along the normal: 24 of them cover 12 pixels.
            EXPECT_GE(across, 22);
            EXPECT_LE(across, 26);
            // Butt ends: nothing beyond the end along the line.
            EXPECT_EQ(img.At(int(100 + 64 * ux), int(100 + 64 * uy)), 0xFFFFFFu);
        }
    }
}

TEST(GlShapes, WideDashesEndSquareToTheLine) {
    // Dashes of 20 pixels and gaps of 20 along a 45-degree line 10 wide:
    // each dash ends square, so a point inside a gap but off the centre line
    // (where a dash cut along the x axis would reach) stays unpainted.
    const LinePattern pattern = Pattern({20, -20});
    const auto scene = [&](Canvas& c) {
        c.Color(0, 0, 0);
        Pen pen = Width(10);
        pen.pattern = &pattern;
        pen.patternPixels = 1;
        Line(c, 20, 20, 20 + 160 / std::sqrt(2.0f), 20 + 160 / std::sqrt(2.0f), pen);
    };
    for (bool layer : {true, false}) {
        SCOPED_TRACE(layer);
        const Image img = Draw(160, 160, layer, scene);
        const double r = 1 / std::sqrt(2.0);
        auto at = [&](double along, double side) {
            const double x = 20 + along * r - side * r, y = 20 + along * r + side * r;
            return img.At(int(std::floor(x)), int(std::floor(y)));
        };
        EXPECT_EQ(at(10, 0), 0u) << "inside the first dash";
        EXPECT_EQ(at(10, 4), 0u) << "its edge, square to the line";
        EXPECT_EQ(at(22, 4), 0xFFFFFFu) << "past its end at the edge";
        EXPECT_EQ(at(30, 0), 0xFFFFFFu) << "the gap";
        EXPECT_EQ(at(50, 0), 0u) << "the second dash";
    }
}
