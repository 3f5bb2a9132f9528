#include "entities/DrawPass.h"
#include "entities/mmArc.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmHatch.h"
#include "entities/mmPolyline.h"
#include "entities/mmSpline.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Op = RecordingCanvas::Op;

EntityPtr Segment(double x0, double y0, double x1, double y1) {
    auto p = std::make_shared<mmPolyline>();
    p->AddVertex(x0, y0);
    p->AddVertex(x1, y1);
    p->UpdateExtents();
    return p;
}

EntityPtr Circle(double cx, double cy, double r) {
    auto c = std::make_shared<mmCircle>();
    c->AddVertex(cx, cy);
    c->SetRadius(r);
    return c;
}

std::shared_ptr<mmHatch> Square(double x0, double y0, double x1, double y1) {
    auto h = std::make_shared<mmHatch>();
    h->AddLoop();
    h->AddEdge(Segment(x0, y0, x1, y0), 0);
    h->AddEdge(Segment(x1, y0, x1, y1), 0);
    h->AddEdge(Segment(x1, y1, x0, y1), 0);
    h->AddEdge(Segment(x0, y1, x0, y0), 0);
    h->FinishBoundary();
    return h;
}

struct Drawn {
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass{blocks, glyphs};
    void Of(mmObject& o, float scale = 2) {
        canvas.calls.clear();
        canvas.shapes.clear();
        o.Draw(canvas, pass, scale, 0, 0);
    }
};

// The box of a shape's points where they land, in drawing coordinates.
Extents PlacedBox(const RecordingCanvas::Shape& s) {
    Extents box{1e30, 1e30, -1e30, -1e30};
    for (const RecordingCanvas::Placed& p : s.placed)
        box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
    return box;
}

// The box of where the loops of a recording's fills land.
Extents FillBox(const RecordingCanvas& rc) {
    Extents box{1e30, 1e30, -1e30, -1e30};
    auto take = [&](double x, double y) {
        box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
    };
    for (const RecordingCanvas::Shape* f : rc.Of(Op::Fill))
        for (const RecordingCanvas::Placed& p : f->placed) take(p.x, p.y);
    return box;
}

}  // namespace

TEST(Hatch, SquareIsAnchoredAtItsCentre) {
    struct Case {
        double x0, y0, x1, y1;
    } cases[] = {{0, 0, 10, 10}, {2, 2, 6, 4}};
    for (const Case& k : cases) {
        auto h = Square(k.x0, k.y0, k.x1, k.y1);
        ASSERT_EQ(h->vertices.size(), 1u);
        EXPECT_EQ(h->vertices[0].x, (k.x0 + k.x1) / 2) << k.x0;
        EXPECT_EQ(h->vertices[0].y, (k.y0 + k.y1) / 2) << k.x0;
        EXPECT_EQ(h->extents.minX, k.x0) << k.x0;
        EXPECT_EQ(h->extents.maxY, k.y1) << k.x0;
        // Edges are relative to the anchor.
        ASSERT_EQ(h->loops.size(), 1u);
        ASSERT_EQ(h->loops[0].size(), 4u);
        EXPECT_EQ(h->loops[0][0]->vertices[0].x, k.x0 - (k.x0 + k.x1) / 2) << k.x0;
    }
}

TEST(Hatch, DrawsOneEvenOddFillOfItsLoop) {
    auto h = Square(0, 0, 10, 10);
    Drawn d;
    d.Of(*h, 2);
    // One even-odd fill and nothing else: one loop of the eight edge points,
    // relative to the anchor, landing on the boundary.
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& f = d.canvas.shapes[0];
    EXPECT_EQ(f.op, Op::Fill);
    EXPECT_EQ(f.rule, FillRule::EvenOdd);
    EXPECT_FALSE(f.clipped);
    ASSERT_EQ(f.ends, std::vector<size_t>{8});
    EXPECT_EQ(f.points[0].x, -5.f);
    EXPECT_EQ(f.points[0].y, -5.f);
    EXPECT_EQ(f.placed[0].x, 0);
    EXPECT_EQ(f.placed[0].y, 0);
    const Extents box = PlacedBox(f);
    EXPECT_EQ(box.minX, 0);
    EXPECT_EQ(box.minY, 0);
    EXPECT_EQ(box.maxX, 10);
    EXPECT_EQ(box.maxY, 10);
    // The frame it was drawn in is given back.
    EXPECT_EQ(d.canvas.Count(Op::PushMatrix), d.canvas.Count(Op::PopMatrix));
}

TEST(Hatch, RingHasTwoLoops) {
    auto h = std::make_shared<mmHatch>();
    h->AddLoop();
    h->AddEdge(Circle(0, 0, 10), 0);
    h->AddLoop();
    h->AddEdge(Circle(0, 0, 5), 1);
    h->FinishBoundary();
    EXPECT_EQ(h->extents.minX, -10);
    EXPECT_EQ(h->extents.maxX, 10);
    Drawn d;
    d.Of(*h, 1000);  // large enough for circles of the most segments
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& f = d.canvas.shapes[0];
    EXPECT_EQ(f.op, Op::Fill);
    EXPECT_EQ(f.rule, FillRule::EvenOdd);  // the inner circle a hole
    EXPECT_EQ(f.ends, (std::vector<size_t>{62, 124}));
    EXPECT_NEAR(PlacedBox(f).maxX, 10, 1e-5);
    EXPECT_NEAR(f.Part(1)[0].y, 5, 1e-5);
}

TEST(Hatch, SplineEdgeAddsItsCurveToTheLoop) {
    auto h = std::make_shared<mmHatch>();
    h->AddLoop();
    auto sp = std::make_shared<mmSpline>();
    const float pts[4][2] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    for (auto& p : pts) {
        sp->AddVertex(p[0], p[1]);
        sp->AddControlPoint(p[0], p[1]);
    }
    for (float k : {0, 0, 0, 0, 1, 1, 1, 1}) sp->AddKnot(k);
    sp->UpdateExtents();
    h->AddEdge(sp, 0);
    h->AddEdge(Segment(4, 0, 0, 0), 0);
    h->FinishBoundary();
    // The spline's control points moved with its vertices.
    EXPECT_EQ(sp->controls[0], -2);
    Drawn d;
    d.Of(*h, 50);
    // One loop: the curve's points, then the segment's two; the spline draws
    // nothing of its own.
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& f = d.canvas.shapes[0];
    EXPECT_EQ(f.op, Op::Fill);
    ASSERT_EQ(f.Polylines(), 1u);
    ASSERT_GE(f.points.size(), 2u);
    const size_t curve = f.points.size() - 2;
    EXPECT_GT(curve, 4u);
    float top = -1e9f;
    for (size_t i = 0; i < curve; ++i) top = std::max(top, f.points[i].y);
    EXPECT_NEAR(top, 1, 0.05);  // the curve's top at 3, the anchor at 2
    EXPECT_EQ(f.points[curve].x, 2);   // the segment from (4, 0)
    EXPECT_EQ(f.points.back().x, -2);  // to (0, 0)
    ASSERT_EQ(h->loops.size(), 1u);
    EXPECT_EQ(h->loops[0].size(), 2u);
}

TEST(Hatch, InsideATransformedInsertIsDrawnUnderItsTransform) {
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass(blocks, glyphs);
    auto block = std::make_shared<mmBlock>(L"H", 0, 0, 0);
    block->AddEntity(Square(0, 0, 2, 1));
    blocks[0] = block;
    mmBlockRef r;
    r.AddVertex(10, 0);
    r.SetBlockName(L"H");
    r.Scale(2, 2, false);
    r.Rotate(90, false);
    RecordingCanvas canvas;
    r.Draw(canvas, pass, 1, 0, 0);
    r.Settle(pass, 1);
    // (0,0)-(2,1) scaled by 2 and turned 90 degrees: x from -2 to 0, y from 0 to 4; then moved by 10.
    const Extents fan = FillBox(canvas);
    EXPECT_NEAR(fan.minX, 8, 1e-5);
    EXPECT_NEAR(fan.maxX, 10, 1e-5);
    EXPECT_NEAR(fan.minY, 0, 1e-5);
    EXPECT_NEAR(fan.maxY, 4, 1e-5);
    // The reference's extents are those of what it drew: the boundary, and
    // no more than a pixel (a unit at scale 1) round it that the backend's
    // fill may touch.
    EXPECT_LE(r.extents.minX, 8 + 1e-5);
    EXPECT_GE(r.extents.minX, 7 - 1e-5);
    EXPECT_GE(r.extents.maxX, 10 - 1e-5);
    EXPECT_LE(r.extents.maxX, 11 + 1e-5);
    EXPECT_LE(r.extents.minY, 0 + 1e-5);
    EXPECT_GE(r.extents.minY, -1 - 1e-5);
    EXPECT_GE(r.extents.maxY, 4 - 1e-5);
    EXPECT_LE(r.extents.maxY, 5 + 1e-5);
}

TEST(Hatch, DegenerateBoundariesAreHarmless) {
    // No loops at all.
    mmHatch none;
    none.FinishBoundary();
    EXPECT_GT(none.extents.minX, none.extents.maxX);
    Drawn d;
    d.Of(none);
    EXPECT_TRUE(d.canvas.shapes.empty());  // no loop: nothing to fill
    // A zero-area loop and an open loop.
    auto flat = std::make_shared<mmHatch>();
    flat->AddLoop();
    flat->AddEdge(Segment(0, 0, 5, 0), 0);
    flat->AddEdge(Segment(5, 0, 0, 0), 0);
    flat->AddLoop();
    flat->AddEdge(Segment(0, 0, 5, 5), 1);
    flat->AddEdge(Segment(9, 9, 0, 0), 5);  // no such loop: dropped
    flat->FinishBoundary();
    EXPECT_EQ(flat->loops[1].size(), 1u);
    d.Of(*flat);
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    EXPECT_EQ(d.canvas.shapes[0].op, Op::Fill);
    EXPECT_EQ(d.canvas.shapes[0].ends, (std::vector<size_t>{4, 6}));
    // A loop of 100,000 edges.
    auto many = std::make_shared<mmHatch>();
    many->AddLoop();
    for (int i = 0; i < 100000; ++i) many->AddEdge(Segment(i, (i % 2), i + 1, ((i + 1) % 2)), 0);
    many->FinishBoundary();
    d.Of(*many);
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    EXPECT_EQ(d.canvas.shapes[0].ends, std::vector<size_t>{200000});
    EXPECT_EQ(many->extents.maxX, 100000);
}

TEST(Hatch, PatternLinesAreStrokedInsideAClipOfTheBoundary) {
    // Horizontal lines 2 apart across a square 10 wide.
    auto h = Square(0, 0, 10, 10);
    h->solid = false;
    HatchPatternLine family;
    family.offsetY = 2;
    h->pattern.Add(family);
    h->pattern.Translate(-5, -5);  // with the edges, relative to the anchor
    Drawn d;
    d.Of(*h, 4);
    const auto& shapes = d.canvas.shapes;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].op, Op::BeginClip);
    EXPECT_EQ(shapes[0].ends, std::vector<size_t>{8});
    EXPECT_EQ(PlacedBox(shapes[0]).maxX, 10);
    const RecordingCanvas::Shape& lines = shapes[1];
    EXPECT_EQ(lines.op, Op::Stroke);
    EXPECT_TRUE(lines.clipped);
    EXPECT_EQ(lines.pen.width, 1.0f);
    EXPECT_EQ(lines.pen.pattern, nullptr);
    // y = 0, 2, ... 10: six lines of two points across the box.
    ASSERT_EQ(lines.Polylines(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const auto line = lines.Part(i);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_NEAR(line[0].y, 2.0 * double(i), 1e-5) << i;
        EXPECT_NEAR(line[1].y, line[0].y, 1e-5) << i;
        EXPECT_NEAR(std::min(line[0].x, line[1].x), 0, 1e-5) << i;
        EXPECT_NEAR(std::max(line[0].x, line[1].x), 10, 1e-5) << i;
    }
    // The clip ends after the lines, and nothing follows.
    ASSERT_GE(d.canvas.calls.size(), 1u);
    size_t end = 0;
    for (size_t i = 0; i < d.canvas.calls.size(); ++i)
        if (d.canvas.calls[i].op == Op::EndClip) end = i;
    EXPECT_GT(end, lines.call);
    EXPECT_EQ(d.canvas.Count(Op::EndClip), 1u);
}

TEST(Hatch, PatternTooFineIsALightFillAndNoLinesItsBoundary) {
    auto fine = Square(0, 0, 10, 10);
    fine->solid = false;
    fine->rgb = 0x0000FF;  // red: the word holds blue, green, red from its top byte down
    HatchPatternLine family;
    family.offsetY = 0.01;  // a twenty-fifth of a pixel apart at 4 pixels a unit
    fine->pattern.Add(family);
    Drawn d;
    d.Of(*fine, 4);
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& f = d.canvas.shapes[0];
    EXPECT_EQ(f.op, Op::Fill);
    EXPECT_EQ(f.rule, FillRule::EvenOdd);
    EXPECT_EQ(f.ends, std::vector<size_t>{8});
    EXPECT_EQ(f.r, 1.0f);
    EXPECT_NEAR(f.g, 0.5, 0.01) << "halfway from red to the white background";

    auto bare = Square(0, 0, 10, 10);
    bare->solid = false;
    d.Of(*bare, 4);
    // A stroke of the four edges, a polyline each, a pixel wide, unclipped.
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& s = d.canvas.shapes[0];
    EXPECT_EQ(s.op, Op::Stroke);
    EXPECT_FALSE(s.clipped);
    EXPECT_EQ(s.pen.width, 1.0f);
    EXPECT_EQ(s.ends, (std::vector<size_t>{2, 4, 6, 8}));
    EXPECT_EQ(PlacedBox(s).minX, 0);
    EXPECT_EQ(PlacedBox(s).maxY, 10);
    EXPECT_EQ(d.canvas.Count(Op::BeginClip), 0u);
}
