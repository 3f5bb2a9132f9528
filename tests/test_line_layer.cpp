// Thin lines drawn in memory must land on the pixels OpenGL would draw, and
// keep their order against what OpenGL draws.
#include "drawing/DrawingDatabase.h"
#include "render/LinePattern.h"
#include "entities/DrawPass.h"
#include "entities/mmLine.h"
#include "entities/mmText.h"
#include "platform/OffscreenContext.h"
#include "render/GlCanvas.h"
#include "render/GlyphCache.h"
#include "render/LineLayer.h"
#include "view/Renderer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> Read(OffscreenContext& c) {
    const size_t stride = (size_t(c.Width()) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> px(stride * size_t(c.Height()));
    c.ReadBgr24(px.data(), stride);
    return px;
}

void PixelSpace(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::shared_ptr<mmLine> Line(double x0, double y0, double x1, double y1, uint32_t rgb, uint32_t width) {
    auto l = std::make_shared<mmLine>();
    l->rgb = rgb;
    l->lineWidth = width;
    l->AddVertex(x0, y0);
    l->AddVertex(x1, y1);
    l->UpdateExtents();
    return l;
}

}  // namespace

TEST(LineLayer, MatchesOpenGLLines) {
    const int W = 300, H = 200;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-20, W + 20), y(-20, H + 20);
    std::vector<double> seg;
    for (int i = 0; i < 400; ++i) seg.insert(seg.end(), {x(rng), y(rng), x(rng), y(rng)});
    // Short and axis-parallel pieces as well.
    seg.insert(seg.end(), {10.5, 10.5, 11.2, 10.7, 50, 50, 50, 120, 20.25, 180.75, 280.75, 180.75, 5, 5, 5, 5});

    std::vector<uint8_t> viaGl, viaLayer;
    {
        auto c = OffscreenContext::Create(W, H);
        ASSERT_TRUE(c);
        PixelSpace(W, H);
        glColor3f(0, 0, 0);
        glBegin(GL_LINES);
        for (size_t i = 0; i < seg.size(); i += 4) {
            glVertex2f(float(seg[i]), float(seg[i + 1]));
            glVertex2f(float(seg[i + 2]), float(seg[i + 3]));
        }
        glEnd();
        viaGl = Read(*c);
    }
    {
        auto c = OffscreenContext::Create(W, H);
        ASSERT_TRUE(c);
        PixelSpace(W, H);
        LineLayer layer;
        ASSERT_TRUE(layer.Init(W, H));
        layer.SetColor(0, 0, 0);
        for (size_t i = 0; i < seg.size(); i += 4)
            layer.Segment(float(seg[i]), float(seg[i + 1]), float(seg[i + 2]), float(seg[i + 3]));
        layer.FlushToGl();
        viaLayer = Read(*c);
    }
    long inkGl = 0, same = 0, differ = 0;
    for (size_t i = 0; i < viaGl.size(); i += 3) {
        // Padding bytes at row ends compare equal either way.
        const bool a = viaGl[i] == 0, b = viaLayer[i] == 0;
        inkGl += a;
        same += a && b;
        differ += a != b;
    }
    ASSERT_GT(inkGl, 10000);
    // Rounding at exact pixel boundaries may differ; the lines may not.
    EXPECT_LT(double(differ) / double(inkGl), 0.01) << differ << " of " << inkGl;
}

namespace {

// A scene drawn through a GlCanvas over a W x H image whose canvas
// coordinates are window pixels, read back as the renderer does: with the
// layer, what it still holds is merged into the read-back image.
struct LayerRun {
    std::vector<uint8_t> pixels;
    double uploaded = 0;   // pixels the layer uploaded to OpenGL
    size_t heldTiles = 0;  // tiles still in the layer before the merge
};

LayerRun DrawScene(int w, int h, bool layer, const std::function<void(Canvas&)>& scene) {
    LayerRun run;
    auto c = OffscreenContext::Create(w, h);
    EXPECT_TRUE(c);
    if (!c) return run;
    PixelSpace(w, h);
    glClear(GL_STENCIL_BUFFER_BIT);
    std::unique_ptr<GlCanvas> canvas(layer ? new GlCanvas(w, h, -0.5f * w, -0.5f * h) : new GlCanvas(w, h, -0.5f * w, -0.5f * h, false));
    EXPECT_EQ(layer, canvas->Layer() != nullptr);
    scene(*canvas);
    if (const LineLayer* l = canvas->Layer()) {
        run.uploaded = l->Uploaded();
        run.heldTiles = l->DirtyTiles();
    }
    run.pixels = Read(*c);
    canvas->MergeInto(run.pixels.data(), (size_t(w) * 3 + 3) & ~size_t(3));
    return run;
}

// An even-odd fill of rectangles (a hole where two overlap), as hatches fill.
void Fill(Canvas& c, const std::vector<std::array<float, 4>>& rects, float r, float g, float b) {
    std::vector<CanvasPoint> loops;
    std::vector<size_t> ends;
    for (const auto& q : rects) {
        loops.insert(loops.end(), {{q[0], q[1]}, {q[2], q[1]}, {q[2], q[3]}, {q[0], q[3]}});
        ends.push_back(loops.size());
    }
    c.Color(r, g, b);
    c.Fill(loops.data(), ends.data(), ends.size(), FillRule::EvenOdd);
}

// A segment in a pen `width` pixels wide, dashed by `pattern` when given.
void Segment(Canvas& c, float x0, float y0, float x1, float y1, float width = 1,
             const LinePattern* pattern = nullptr) {
    const CanvasPoint p[2] = {{x0, y0}, {x1, y1}};
    Pen pen;
    pen.width = width;
    pen.pattern = pattern;
    pen.patternPixels = 1;
    c.Stroke(p, 2, false, pen);
}

long CountColor(const std::vector<uint8_t>& px, int r, int g, int b) {
    long n = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3) n += px[i] == b && px[i + 1] == g && px[i + 2] == r;
    return n;
}

}  // namespace

// Thin lines are axis-parallel here: at other slopes the layer and OpenGL may
// round a pixel differently (see MatchesOpenGLLines), which is not what this
// compares. The text's outline is 2 pixels wide for the same reason; its
// fill goes through the stencil as in any drawing.
TEST(GlCanvas, LayerGivesThePixelsOfOpenGLAroundFillsAndTexts) {
    const int W = 300, H = 200;
    GlyphCache glyphs;
    glyphs.Rebuild();
    const BlockTable blocks;
    mmText text("Plotvane", glyphs);
    text.rgb = 0xFF0000;  // blue (the value is BGR)
    text.SetInsertionPoint(40, 150);
    text.SetHeight(30, glyphs);
    text.Layout(glyphs);

    // Dashed strokes go as separate segments, solid ones as strips.
    LinePattern dashes;
    dashes.elements = {20, -5};
    dashes.period = 25;
    const auto scene = [&](Canvas& c) {
        for (int k = 0; k < 15; ++k) {  // under the fill
            c.Color(k % 2 ? 1.0f : 0.0f, 0.2f, 0.6f);
            Segment(c, 0, 20.3f + 12 * k, 300, 20.3f + 12 * k, 1, k % 3 ? &dashes : nullptr);
        }
        Fill(c, {{60, 50, 240, 150}, {120, 80, 180, 120}}, 0.6f, 1.0f, 0.2f);
        c.Color(1, 0, 0);
        for (int k = 0; k < 14; ++k) Segment(c, 30.3f + 20 * k, 0, 30.3f + 20 * k, 200, 1, &dashes);  // over it
        c.Color(0, 0, 1);
        Segment(c, 10, 10, 290, 190, 3);  // wide: its pieces filled in the layer
        c.Color(0, 0.6f, 0);
        Segment(c, 0, 100.3f, 300, 100.3f);
        const CanvasPoint dots[2] = {{150.5f, 60.5f}, {20.5f, 190.5f}};
        c.Dots(dots, 2, 1);
        c.Color(1, 0, 1);
        const CanvasPoint big = {150.5f, 100.5f};
        c.Dots(&big, 1, 5);  // a large point over the green line
        if (glyphs.FontFound()) {
            text.lineWidth = 2;  // the pen of its outline strokes
            DrawPass pass(blocks, glyphs);
            text.Draw(c, pass, 1.0f, 0, 0);
            c.Color(0, 0, 0);
            Segment(c, 0, 160.3f, 300, 160.3f, 1, &dashes);  // over the text
        }
    };
    const LayerRun gl = DrawScene(W, H, false, scene), layered = DrawScene(W, H, true, scene);
    ASSERT_EQ(gl.pixels.size(), layered.pixels.size());
    long differ = 0;
    for (size_t i = 0; i < gl.pixels.size(); i += 3)
        differ += gl.pixels[i] != layered.pixels[i] || gl.pixels[i + 1] != layered.pixels[i + 1] ||
                  gl.pixels[i + 2] != layered.pixels[i + 2];
    EXPECT_EQ(differ, 0);
    // The scene did draw: fill, lines over it, and tiles handed over and held back.
    EXPECT_GT(CountColor(gl.pixels, 153, 255, 51), 10000);
    EXPECT_GT(CountColor(gl.pixels, 255, 0, 0), 2000);
    if (glyphs.FontFound()) {
        EXPECT_GT(CountColor(gl.pixels, 0, 0, 255), 2500);  // the wide line and the text
    }
    EXPECT_GT(layered.uploaded, 0);
    EXPECT_GT(layered.heldTiles, 0u);
}

TEST(GlCanvas, TilesAwayFromFillsStayInTheLayerUntilTheMerge) {
    const int W = 300, H = 200;
    const auto scene = [](Canvas& c) {
        c.Color(0, 0, 0);
        for (int k = 0; k < 8; ++k) Segment(c, 5, 5.3f + 6 * k, 100, 5.3f + 6 * k);
        Fill(c, {{200, 140, 290, 195}}, 1, 0, 0);
        Segment(c, 5.3f, 5, 5.3f, 50);
    };
    const LayerRun gl = DrawScene(W, H, false, scene), layered = DrawScene(W, H, true, scene);
    EXPECT_EQ(layered.uploaded, 0);
    EXPECT_GT(layered.heldTiles, 0u);
    EXPECT_EQ(gl.pixels, layered.pixels);
    EXPECT_GT(CountColor(layered.pixels, 0, 0, 0), 8 * 90);
    EXPECT_GT(CountColor(layered.pixels, 255, 0, 0), 80 * 50);
}

TEST(LineLayer, KeepsTheDrawingOrderAgainstOpenGL) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Line(0, 50, 100, 50, 0x0000FF, 1));   // thin red, first
    db.AppendEntity(Line(50, 0, 50, 100, 0xFF0000, 5));   // wide blue, through OpenGL, over it
    db.AppendEntity(Line(0, 52, 100, 52, 0x00FF00, 1));   // thin green, over the blue
    auto bmp = RenderDrawing(db, 200, 200, false);
    ASSERT_TRUE(bmp);
    // 200 / 110 pixels per unit, frame from -5.
    auto px = [&](double ux, double uy) {
        const int x = int((ux + 5) * 200 / 110), y = 199 - int((uy + 5) * 200 / 110);
        return bmp->PixelFromTop(x, y);
    };
    auto isColor = [](const uint8_t* p, int r, int g, int b) { return p[2] == r && p[1] == g && p[0] == b; };
    bool redUnderBlue = false, greenOverBlue = false, redElsewhere = false;
    for (int dy = -2; dy <= 2; ++dy) {
        const double yy = dy * 110.0 / 200;
        redUnderBlue |= isColor(px(50, 50 + yy), 255, 0, 0);
        greenOverBlue |= isColor(px(50, 52 + yy), 0, 255, 0);
        redElsewhere |= isColor(px(20, 50 + yy), 255, 0, 0);
    }
    EXPECT_FALSE(redUnderBlue);
    EXPECT_TRUE(greenOverBlue);
    EXPECT_TRUE(redElsewhere);
}

TEST(LineLayer, StepsAsideAfterManyWholeImageUploads) {
    auto c = OffscreenContext::Create(16, 16);
    ASSERT_TRUE(c);
    PixelSpace(16, 16);
    LineLayer layer;
    ASSERT_TRUE(layer.Init(16, 16));
    layer.SetColor(0, 0, 0);
    int flushes = 0;
    while (!layer.Spent() && flushes < 1000) {
        layer.Segment(0, 0, 16, 16);
        layer.Segment(0, 16, 16, 0);
        layer.FlushToGl();
        ++flushes;
    }
    EXPECT_TRUE(layer.Spent());
    EXPECT_GT(flushes, 60);
    EXPECT_LT(flushes, 70);
}

TEST(GlCanvas, ThinnedStripsKeepTheirPixels) {
    // Without a layer, line strips are thinned on their way to OpenGL: the
    // drawn lines may move by a fraction of a pixel, no further.
    const int W = 200, H = 200;
    auto draw = [&](bool thinned) {
        auto c = OffscreenContext::Create(W, H);
        EXPECT_TRUE(c);
        PixelSpace(W, H);
        glColor3f(0, 0, 0);
        // No layer; it takes OpenGL's matrices to the identity, so only the
        // thinned drawing makes one.
        std::unique_ptr<GlCanvas> canvas(thinned ? new GlCanvas(W, H, -0.5f * W, -0.5f * H, false) : nullptr);
        if (canvas) canvas->Color(0, 0, 0);
        for (int k = 0; k < 12; ++k) {
            const float cx = 20.0f + 15.0f * k, cy = 20.0f + 13.0f * k, r = 0.25f + 1.5f * k;
            if (thinned) {
                std::vector<CanvasPoint> strip;
                for (int i = 0; i <= 60; ++i)
                    strip.push_back({cx + r * std::sin(i * 6.2831853f / 60), cy + r * std::cos(i * 6.2831853f / 60)});
                canvas->Stroke(strip.data(), strip.size(), false, Pen{});
            } else {
                glBegin(GL_LINE_STRIP);
                for (int i = 0; i <= 60; ++i)
                    glVertex2f(cx + r * std::sin(i * 6.2831853f / 60), cy + r * std::cos(i * 6.2831853f / 60));
                glEnd();
            }
        }
        return Read(*c);
    };
    const std::vector<uint8_t> exact = draw(false), thinned = draw(true);
    const size_t stride = (size_t(W) * 3 + 3) & ~size_t(3);
    auto inked = [&](const std::vector<uint8_t>& img, int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && img[size_t(y) * stride + size_t(x) * 3] == 0;
    };
    // Every inked pixel of one image has an inked pixel of the other at most one pixel away.
    long inkExact = 0, inkThinned = 0, strays = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            inkExact += inked(exact, x, y);
            inkThinned += inked(thinned, x, y);
            for (int pass = 0; pass < 2; ++pass) {
                const auto& a = pass ? exact : thinned;
                const auto& b = pass ? thinned : exact;
                if (!inked(a, x, y)) continue;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) near |= inked(b, x + dx, y + dy);
                strays += !near;
            }
        }
    ASSERT_GT(inkExact, 500);
    EXPECT_EQ(strays, 0);
    EXPECT_NEAR(double(inkThinned), double(inkExact), 0.1 * double(inkExact));
}

namespace {

// A scene of fills drawn by OpenGL and in the layer (which must take all of
// it): the pixels OpenGL inked (not white), the pixels inked in one image
// only, and the pixels of different colours (colours other than bytes / 255
// may round to another level in the layer).
struct InLayer {
    long ink = 0, inkDiffer = 0, differ = 0;
};

InLayer FilledInTheLayer(int w, int h, const std::function<void(Canvas&)>& scene) {
    InLayer run;
    const LayerRun gl = DrawScene(w, h, false, scene);
    const LayerRun layer = DrawScene(w, h, true, scene);
    EXPECT_EQ(gl.pixels.size(), layer.pixels.size());
    EXPECT_EQ(layer.uploaded, 0);  // nothing went through OpenGL
    for (size_t i = 0; i + 2 < gl.pixels.size() && i + 2 < layer.pixels.size(); i += 3) {
        const bool a = gl.pixels[i] != 255 || gl.pixels[i + 1] != 255 || gl.pixels[i + 2] != 255;
        const bool b = layer.pixels[i] != 255 || layer.pixels[i + 1] != 255 || layer.pixels[i + 2] != 255;
        run.ink += a;
        run.inkDiffer += a != b;
        run.differ += gl.pixels[i] != layer.pixels[i] || gl.pixels[i + 1] != layer.pixels[i + 1] ||
                      gl.pixels[i + 2] != layer.pixels[i + 2];
    }
    return run;
}

}  // namespace

TEST(GlCanvas, SmallQuadsFilledInTheLayerMatchOpenGL) {
    // Glyph boxes of tiny texts: small quads, turned at many angles and set
    // at arbitrary fractions of a pixel, filled in the layer and by OpenGL.
    const int w = 160, h = 120;
    auto scene = [](Canvas& c) {
        c.Color(0.2f, 0.3f, 0.9f);
        std::vector<CanvasPoint> quads;
        std::vector<size_t> ends;
        for (int i = 0; i < 300; ++i) {
            const double cx = 5 + (i * 37 % 150) + 0.137 * (i % 7), cy = 5 + (i * 53 % 110) + 0.291 * (i % 5);
            const double a = i * 0.37, s = 0.6 + (i % 9) * 0.45, cs = std::cos(a) * s, sn = std::sin(a) * s;
            const double corners[4][2] = {{-1, -0.6}, {1, -0.6}, {1, 0.6}, {-1, 0.6}};
            for (const auto& q : corners)
                quads.push_back({float(cx + cs * q[0] - sn * q[1]), float(cy + sn * q[0] + cs * q[1])});
            ends.push_back(quads.size());
        }
        c.Fill(quads.data(), ends.data(), ends.size(), FillRule::Pieces);
    };
    const InLayer run = FilledInTheLayer(w, h, scene);
    const long ink = run.ink, differ = run.inkDiffer;
    ASSERT_GT(ink, 500);
    // Only centres that fall exactly on an edge may be decided otherwise.
    EXPECT_LT(double(differ) / double(ink), 0.01) << differ << " of " << ink;
}

TEST(GlCanvas, SmallEvenOddFillsInTheLayerMatchOpenGL) {
    // Glyph-like shapes a few pixels to tens of pixels across: concave loops
    // with holes, corners at arbitrary fractions of a pixel and on the
    // half-pixel lines where pixel centres lie, filled in the layer and by
    // OpenGL's stencil; glyph boxes with edges on those lines too. Centres on
    // an edge go to the same side as OpenGL's.
    const int w = 240, h = 180;
    auto scene = [](Canvas& c) {
        std::mt19937 rnd(7);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 120; ++i) {
            c.Color(float(i % 3 * 100) / 255, 77.0f / 255, float(i % 5 * 50) / 255);  // drawing colours: bytes / 255
            const double cx = 10 + (i * 37 % 220), cy = 10 + (i * 53 % 160), r = 2 + (i % 11) * 2.5;
            const bool snapped = i % 2 == 0;  // corners on half pixels
            std::vector<CanvasPoint> pts;
            std::vector<size_t> ends;
            for (int loop = 0; loop < 1 + i % 3; ++loop) {
                const int n = 3 + (i + loop) % 9;
                const double rr = r / (1 + loop);
                for (int k = 0; k < n; ++k) {
                    const double a = 2 * M_PI * k / n + u(rnd), d = rr * (0.4 + 0.6 * u(rnd));
                    double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
                    if (snapped) {
                        x = std::floor(x) + 0.5;
                        y = std::floor(y) + 0.5;
                    }
                    pts.push_back({float(x), float(y)});
                }
                ends.push_back(pts.size());
            }
            c.Fill(pts.data(), ends.data(), ends.size(), FillRule::EvenOdd);
            if (i % 4 == 0) {  // a tiny text's glyph box, on the half-pixel lines too
                const float x0 = float(std::floor(cx + r) + 0.5), y0 = float(std::floor(cy - r) + 0.5);
                const CanvasPoint box[4] = {{x0, y0}, {x0 + 3, y0}, {x0 + 3, y0 + 4}, {x0, y0 + 4}};
                const size_t four = 4;
                c.Fill(box, &four, 1, FillRule::Pieces);
            }
        }
    };
    const InLayer run = FilledInTheLayer(w, h, scene);
    ASSERT_GT(run.ink, 3000);
    EXPECT_EQ(run.differ, 0) << "of " << run.ink;
}

TEST(GlCanvas, WideStrokesInTheLayerMatchOpenGL) {
    // The bands, round joins and caps of wide strokes (the single-stroke
    // lettering of texts): quads, triangles and fans, filled in the layer
    // and by OpenGL, pixel for pixel.
    const int w = 240, h = 180;
    auto scene = [](Canvas& c) {
        for (int i = 0; i < 40; ++i) {
            c.Color(float(i % 4 * 60) / 255, float(i % 3 * 100) / 255, 200.0f / 255);
            std::vector<CanvasPoint> pts;
            const double x = 12 + (i * 47 % 210), y = 12 + (i * 29 % 150);
            for (int k = 0; k < 4; ++k)
                pts.push_back({float(x + 9 * std::cos(i + 1.7 * k) + k * 3), float(y + 9 * std::sin(i * 0.7 + 1.3 * k))});
            Pen pen;
            pen.width = float(2 + i % 5);
            pen.cap = i % 2 ? LineCap::Round : LineCap::Butt;
            c.Stroke(pts.data(), pts.size(), i % 3 == 0, pen);
        }
    };
    const InLayer run = FilledInTheLayer(w, h, scene);
    ASSERT_GT(run.ink, 3000);
    EXPECT_EQ(run.differ, 0) << "of " << run.ink;
}
