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
        o.Draw(canvas, pass, scale, prim::LineStrip, 0, 0);
    }
};

// The box of the vertices emitted inside fans of a recording, in drawing
// coordinates.
Extents FanBox(const RecordingCanvas& rc) {
    Extents box{1e30, 1e30, -1e30, -1e30};
    for (const RecordingCanvas::Placed& p : rc.PlacedVertices())
        if (p.primitive == prim::TriangleFan)
            box = {std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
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

TEST(Hatch, DrawsParityPassThenWidenedFillQuad) {
    auto h = Square(0, 0, 10, 10);
    Drawn d;
    d.Of(*h, 2);
    const auto& c = d.canvas.calls;
    // Stencil set-up before anything is emitted.
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0].op, Op::ClearStencil);
    EXPECT_EQ(c[1].op, Op::EnableStencil);
    EXPECT_EQ(c[2].op, Op::ColorMask);
    EXPECT_EQ(c[2].a, 0);
    EXPECT_EQ(c[3].op, Op::StencilFunc);
    EXPECT_EQ(c[3].a, stencil::Never);
    EXPECT_EQ(c[4].op, Op::StencilOp);
    EXPECT_EQ(c[4].a, stencil::Invert);
    // One fan with the eight edge vertices, translated to the anchor.
    size_t fans = 0, quads = 0;
    for (const auto& call : c) {
        if (call.op == Op::Begin && call.a == prim::TriangleFan) ++fans;
        if (call.op == Op::Begin && call.a == prim::Quads) ++quads;
    }
    EXPECT_EQ(fans, 1u);
    EXPECT_EQ(quads, 1u);
    auto v = d.canvas.Vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0], std::make_pair(-5.f, -5.f));
    // The quad: extents widened by one pixel (half a unit at scale 2).
    EXPECT_EQ(v[8], std::make_pair(-0.5f, -0.5f));
    EXPECT_EQ(v[10], std::make_pair(10.5f, 10.5f));
    EXPECT_EQ(c.back().op, Op::EnableStencil);
    EXPECT_EQ(c.back().a, 0);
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
    EXPECT_EQ(d.canvas.Count(Op::Begin), 3u);  // two fans and the quad
    EXPECT_EQ(d.canvas.Vertices().size(), 62u * 2 + 4);
}

TEST(Hatch, SplineEdgeAddsItsCurveToTheFan) {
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
    const size_t curve = d.canvas.Vertices().size() - 2 - 4;
    EXPECT_GT(curve, 4u);
    EXPECT_EQ(d.canvas.Count(Op::Begin), 2u);  // the fan and the quad: the spline opens nothing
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
    r.Draw(canvas, pass, 1, prim::LineStrip, 0, 0);
    // (0,0)-(2,1) scaled by 2 and turned 90 degrees: x from -2 to 0, y from 0 to 4; then moved by 10.
    const Extents fan = FanBox(canvas);
    EXPECT_NEAR(fan.minX, 8, 1e-5);
    EXPECT_NEAR(fan.maxX, 10, 1e-5);
    EXPECT_NEAR(fan.minY, 0, 1e-5);
    EXPECT_NEAR(fan.maxY, 4, 1e-5);
    // The reference's extents are those of what it drew: the boundary and the
    // cover quad around it, one pixel (one unit at scale 1) wider each way.
    EXPECT_NEAR(r.extents.minX, 7, 1e-5);
    EXPECT_NEAR(r.extents.maxX, 11, 1e-5);
    EXPECT_NEAR(r.extents.minY, -1, 1e-5);
    EXPECT_NEAR(r.extents.maxY, 5, 1e-5);
}

TEST(Hatch, DegenerateBoundariesAreHarmless) {
    // No loops at all.
    mmHatch none;
    none.FinishBoundary();
    EXPECT_GT(none.extents.minX, none.extents.maxX);
    Drawn d;
    d.Of(none);
    EXPECT_EQ(d.canvas.Count(Op::Begin), 1u);  // only the quad, over empty parity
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
    EXPECT_EQ(d.canvas.Count(Op::Begin), 3u);
    // A loop of 100,000 edges.
    auto many = std::make_shared<mmHatch>();
    many->AddLoop();
    for (int i = 0; i < 100000; ++i) many->AddEdge(Segment(i, (i % 2), i + 1, ((i + 1) % 2)), 0);
    many->FinishBoundary();
    d.Of(*many);
    EXPECT_EQ(d.canvas.Vertices().size(), 200000u + 4);
    EXPECT_EQ(many->extents.maxX, 100000);
}
