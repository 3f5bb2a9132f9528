#include "entities/BulgeToArc.h"
#include "entities/DrawPass.h"
#include "entities/Vector3D.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Op = RecordingCanvas::Op;

struct Emitted {
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass{blocks, glyphs};
    void Draw(mmObject& o, float scale = 1, unsigned primitive = prim::LineStrip, double ox = 0, double oy = 0) {
        o.Draw(canvas, pass, scale, primitive, ox, oy);
    }
};

mmArc MakeArc(double cx, double cy, double r, double start, double end) {
    mmArc a;
    a.AddVertex(cx, cy);
    a.radius = r;
    a.startAngle = start;
    a.endAngle = end;
    a.UpdateExtents();
    return a;
}

}  // namespace

TEST(Vector3D, NormalizeLeavesZeroVectorAlone) {
    Vector3D v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.Length(), 5);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    Vector3D z;
    z.Normalize();
    EXPECT_EQ(z.x, 0);
    Vector3D w = (Vector3D(1, 2, 3) + Vector3D(1, 0, 1)) * 2 / 4;
    EXPECT_FLOAT_EQ(w.x, 1);
    EXPECT_FLOAT_EQ(w.z, 2);
}

TEST(BulgeToArc, HalfCirclesBothWays) {
    struct Case {
        double bulge, start, end;
    } cases[] = {{1, 180, 360}, {-1, 0, 180}};
    for (const Case& c : cases) {
        ArcFromBulge a = BulgeToArc(c.bulge, Vertex2{0, 0}, Vertex2{2, 0});
        EXPECT_NEAR(a.centerX, 1, 1e-6) << c.bulge;
        EXPECT_NEAR(a.centerY, 0, 1e-6) << c.bulge;
        EXPECT_NEAR(a.radius, 1, 1e-6) << c.bulge;
        EXPECT_NEAR(a.startAngle, c.start, 1e-4) << c.bulge;
        EXPECT_NEAR(a.endAngle, c.end, 1e-4) << c.bulge;
    }
}

TEST(BulgeToArc, QuarterBulgeGivesSmallerSweep) {
    // tan(22.5 deg): a quarter circle from (1,0) to (0,1) around the origin.
    ArcFromBulge a = BulgeToArc(0.41421356, Vertex2{1, 0}, Vertex2{0, 1});
    EXPECT_NEAR(a.centerX, 0, 1e-5);
    EXPECT_NEAR(a.centerY, 0, 1e-5);
    EXPECT_NEAR(a.radius, 1, 1e-5);
    EXPECT_NEAR(a.startAngle, 0, 1e-3);
    EXPECT_NEAR(a.endAngle, 90, 1e-3);
}

TEST(Polyline, OneVertexStripShowsNothing) {
    mmPolyline p;
    p.AddVertex(3, 4);
    p.UpdateExtents();
    EXPECT_EQ(p.extents.minX, 3);
    EXPECT_EQ(p.extents.maxY, 4);
    Emitted e;
    e.Draw(p);
    ASSERT_EQ(e.canvas.calls.size(), 3u);
    EXPECT_EQ(e.canvas.calls[0].op, Op::Begin);
    EXPECT_EQ(e.canvas.calls[0].a, prim::LineStrip);
    EXPECT_EQ(e.canvas.calls[1].op, Op::Vertex);
    EXPECT_EQ(e.canvas.calls[2].op, Op::End);
}

TEST(Polyline, ClosedRectangleIsOneStripRelativeToOrigin) {
    mmPolyline p;
    const double pts[5][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}};
    for (auto& v : pts) p.AddVertex(v[0], v[1]);
    p.UpdateExtents();
    EXPECT_EQ(p.VertexCount(), 5);
    Emitted e;
    e.Draw(p, 1, prim::LineStrip, 1, 1);
    EXPECT_EQ(e.canvas.Count(Op::Begin), 1u);
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], std::make_pair(-1.0f, -1.0f));
    EXPECT_EQ(v[2], std::make_pair(3.0f, 1.0f));
    EXPECT_EQ(v[4], v[0]);
}

TEST(Polyline, TriangleFanEmitsVerticesOnlyForEveryClass) {
    mmPolyline p;
    p.AddVertex(0, 0);
    p.AddVertex(1, 1);
    mmPointObj pt;
    pt.AddVertex(5, 5);
    mmCircle c;
    c.AddVertex(0, 0);
    c.lineWidth = 3;
    c.SetRadius(2);
    mmArc a = MakeArc(0, 0, 2, 0, 90);
    a.lineWidth = 4;
    struct Case {
        mmObject* o;
        size_t vertices;
    } cases[] = {{&p, 2}, {&pt, 6}, {&c, 62}, {&a, 61}};  // a point: a half-pixel diamond
    for (const Case& k : cases) {
        Emitted e;
        e.Draw(*k.o, 1e5f, prim::TriangleFan);  // curves of the most segments
        EXPECT_EQ(e.canvas.Count(Op::Begin), 0u) << k.o->type;
        EXPECT_EQ(e.canvas.Count(Op::End), 0u) << k.o->type;
        EXPECT_EQ(e.canvas.Count(Op::LineWidth), 0u) << k.o->type;
        EXPECT_EQ(e.canvas.Count(Op::Vertex), k.vertices) << k.o->type;
    }
}

TEST(Line, ExtentsAreTheBox) {
    mmLine l;
    l.AddVertex(0, 0);
    l.AddVertex(4, 2);
    l.UpdateExtents();
    EXPECT_EQ(l.VertexCount(), 2);
    EXPECT_EQ(l.extents.minX, 0);
    EXPECT_EQ(l.extents.minY, 0);
    EXPECT_EQ(l.extents.maxX, 4);
    EXPECT_EQ(l.extents.maxY, 2);
}

TEST(Line, DegenerateLineHasZeroSizeExtentsAndIsBounded) {
    mmLine l;
    l.AddVertex(7, 7);
    l.AddVertex(7, 7);
    l.UpdateExtents();
    EXPECT_EQ(l.extents.minX, l.extents.maxX);
    EXPECT_FALSE(l.IsUnbounded());
}

TEST(Line, NoVerticesGivesSentinelExtents) {
    mmLine l;
    l.UpdateExtents();
    EXPECT_EQ(l.extents.minX, kEmptyMin);
    EXPECT_EQ(l.extents.maxY, kEmptyMax);
}

TEST(Point, DotAndHalfPixelCircle) {
    mmPointObj p;
    p.AddVertex(10, 20);
    p.UpdateExtents();
    Emitted e;
    e.Draw(p, 4, prim::LineStrip, 1, 2);
    const auto& c = e.canvas.calls;
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0].op, Op::PointSize);
    EXPECT_EQ(c[0].a, 1.0);
    EXPECT_EQ(c[1].op, Op::Begin);
    EXPECT_EQ(c[1].a, prim::Points);
    EXPECT_EQ(c[2].op, Op::Vertex);
    EXPECT_EQ(c[2].a, 9);
    EXPECT_EQ(c[2].b, 18);
    EXPECT_EQ(c[3].op, Op::End);
    // Circle of radius 0.125 around the point (half a pixel): first vertex
    // is the top, and so small a circle is a diamond.
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 1u + 6u);
    EXPECT_FLOAT_EQ(v[1].first, 9);
    EXPECT_FLOAT_EQ(v[1].second, 18.125f);
    EXPECT_FLOAT_EQ(v[2].first, 9.125f);  // 90 degrees clockwise from the top
}

TEST(Point, WidePointIsARingAndModesDiffer) {
    size_t ringVertices = 0;
    mmPointObj p;
    p.AddVertex(0, 0);
    p.lineWidth = 3;
    {
        Emitted e;
        e.Draw(p, 1);
        EXPECT_EQ(e.canvas.Count(Op::Begin), 2u);
        EXPECT_EQ(e.canvas.calls.back().op, Op::End);
        // A dot and a ring from radius -1 to 2 pixels, closed; a ring that
        // small takes far fewer than the 60 segments of a large circle.
        auto v = e.canvas.Vertices();
        ASSERT_GE(v.size(), 1u + 2 * 5u + 2);
        EXPECT_LT(v.size(), 1u + 124u);
        EXPECT_FLOAT_EQ(v[1].second, 2.0f);
        EXPECT_FLOAT_EQ(v[2].second, -1.0f);
        EXPECT_FLOAT_EQ(v[v.size() - 2].second, 2.0f);
        EXPECT_FLOAT_EQ(v.back().second, -1.0f);
        ringVertices = v.size() - 1;
    }
    p.displayMode = 2;
    {
        Emitted e;
        e.Draw(p, 1);
        EXPECT_EQ(e.canvas.Count(Op::Vertex), 1u);
    }
    p.displayMode = 3;
    {
        Emitted e;
        e.Draw(p, 1);
        EXPECT_EQ(e.canvas.Count(Op::Begin), 1u);
        EXPECT_EQ(e.canvas.Count(Op::Vertex), ringVertices);
    }
}

TEST(Circle, ThinCircleStartsAtTopRunsClockwiseAndCloses) {
    mmCircle c;
    c.AddVertex(0, 0);
    c.SetRadius(10);
    Emitted e;
    e.Draw(c, 100);  // 1000 pixels: the most segments
    EXPECT_EQ(e.canvas.calls[0].op, Op::LineWidth);
    EXPECT_EQ(e.canvas.calls[0].a, 1.0);
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 62u);
    EXPECT_FLOAT_EQ(v[0].first, 0);
    EXPECT_FLOAT_EQ(v[0].second, 10);
    EXPECT_NEAR(v[15].first, 10, 1e-5);  // clockwise: a quarter turn lands at +x
    EXPECT_NEAR(v[15].second, 0, 1e-5);
    EXPECT_NEAR(v[60].first, 0, 1e-5);
    EXPECT_NEAR(v[60].second, 10, 1e-5);
    EXPECT_EQ(v[61], std::make_pair(0.0f, 10.0f));
}

TEST(Circle, WideCircleIsQuadStripRing) {
    mmCircle c;
    c.AddVertex(0, 0);
    c.lineWidth = 3;
    c.SetRadius(1000);
    Emitted e;
    e.Draw(c, 2);
    EXPECT_EQ(e.canvas.calls[0].op, Op::Begin);
    EXPECT_EQ(e.canvas.calls[0].a, prim::QuadStrip);
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 124u);
    EXPECT_FLOAT_EQ(v[0].second, 1000.75f);
    EXPECT_FLOAT_EQ(v[1].second, 999.25f);
    EXPECT_FLOAT_EQ(v[122].second, 1000.75f);
    EXPECT_FLOAT_EQ(v[123].second, 999.25f);
}

TEST(Circle, ExtentsFollowTheRadius) {
    mmCircle c;
    c.AddVertex(1, 2);
    c.SetRadius(3);
    EXPECT_EQ(c.extents.minX, -2);
    EXPECT_EQ(c.extents.minY, -1);
    EXPECT_EQ(c.extents.maxX, 4);
    EXPECT_EQ(c.extents.maxY, 5);
    c.SetRadius(1);
    EXPECT_EQ(c.radius, 1);
    EXPECT_EQ(c.extents.minX, 0);
    EXPECT_EQ(c.extents.maxX, 2);
}

TEST(Arc, QuarterArcEmissionAndExtents) {
    mmArc a = MakeArc(1, 1, 2, 0, 90);
    Emitted e;
    e.Draw(a, 10000);  // large enough for the most segments
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 61u);
    EXPECT_FLOAT_EQ(v[0].first, 3);
    EXPECT_FLOAT_EQ(v[0].second, 1);
    EXPECT_NEAR(v[60].first, 1, 1e-5);
    EXPECT_NEAR(v[60].second, 3, 1e-5);
    EXPECT_NEAR(v[30].first, 1 + 2 * std::cos(3.14159265 / 4), 1e-5);  // counterclockwise
    EXPECT_NEAR(v[30].second, 1 + 2 * std::sin(3.14159265 / 4), 1e-5);
    EXPECT_NEAR(a.extents.minX, 1, 1e-12);
    EXPECT_NEAR(a.extents.minY, 1, 1e-12);
    EXPECT_NEAR(a.extents.maxX, 3, 1e-12);
    EXPECT_NEAR(a.extents.maxY, 3, 1e-12);
}

TEST(Arc, ExtentsTable) {
    struct Case {
        double start, end, minX, minY, maxX, maxY;
    } cases[] = {
        {350, 10, 0.98480775, -0.17364818, 1, 0.17364818},  // through 0 degrees
        {89, 88, -1, -1, 1, 1},                              // 359 degree sweep
        {-90, 90, 0, -1, 1, 1},                              // right half
        {90, 180, -1, 0, 0, 1},                              // second quadrant
        {180, 0, -1, -1, 1, 0},                              // end 0 means 360: lower half
        {0, 360, -1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        mmArc a = MakeArc(0, 0, 1, c.start, c.end);
        EXPECT_NEAR(a.extents.minX, c.minX, 1e-6) << c.start << " " << c.end;
        EXPECT_NEAR(a.extents.minY, c.minY, 1e-6) << c.start << " " << c.end;
        EXPECT_NEAR(a.extents.maxX, c.maxX, 1e-6) << c.start << " " << c.end;
        EXPECT_NEAR(a.extents.maxY, c.maxY, 1e-6) << c.start << " " << c.end;
    }
}

TEST(Arc, SweepsAsDrawn) {
    struct Case {
        double start, end;
        float firstX, firstY, lastX, lastY;
    } cases[] = {
        {350, 10, 0.98480775f, -0.17364818f, 0.98480775f, 0.17364818f},
        {10, 0, 0.98480775f, 0.17364818f, 1, 0},  // end angle 0 is a full turn
        {-90, 90, 0, -1, 0, 1},
    };
    for (const Case& c : cases) {
        mmArc a = MakeArc(0, 0, 1, c.start, c.end);
        Emitted e;
        e.Draw(a, 1e6f);  // large enough for the most segments
        auto v = e.canvas.Vertices();
        ASSERT_EQ(v.size(), 61u);
        EXPECT_NEAR(v[0].first, c.firstX, 1e-5) << c.start;
        EXPECT_NEAR(v[0].second, c.firstY, 1e-5) << c.start;
        EXPECT_NEAR(v[60].first, c.lastX, 1e-5) << c.start;
        EXPECT_NEAR(v[60].second, c.lastY, 1e-5) << c.start;
        // The midpoint of -90..90 lies on the right.
        if (c.start == -90) {
            EXPECT_NEAR(v[30].first, 1, 1e-5);
        }
    }
}

TEST(Arc, WideArcRingHasNoClosingPair) {
    mmArc a = MakeArc(0, 0, 1000, 0, 180);
    a.lineWidth = 3;
    Emitted e;
    e.Draw(a, 2);
    EXPECT_EQ(e.canvas.calls[0].a, prim::QuadStrip);
    auto v = e.canvas.Vertices();
    ASSERT_EQ(v.size(), 122u);
    EXPECT_FLOAT_EQ(v[0].first, 1000.75f);
    EXPECT_FLOAT_EQ(v[1].first, 999.25f);
}

TEST(Arc, HostileAnglesFinish) {
    const double bad[] = {1e300, -1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -5e7};
    for (double s : bad)
        for (double t : bad) {
            mmArc a = MakeArc(0, 0, 1, s, t);
            Emitted e;
            e.Draw(a);
            EXPECT_GE(e.canvas.Count(Op::Vertex), 2u);
            EXPECT_LE(e.canvas.Count(Op::Vertex), 61u);
        }
}

TEST(Curve, SegmentsFollowTheRadiusInPixels) {
    // Circles and arcs of every size on the image: their chords stay within
    // a quarter pixel of the curve, a dot takes a handful of points, a large
    // circle the most (60).
    struct Case {
        double radiusPixels;
        bool arc;
    } cases[] = {{0.2, false}, {1, false}, {3, false}, {10, false}, {40, false}, {1000, false},
                 {0.2, true},  {2, true},  {25, true},  {400, true}, {5000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radiusPixels);
        const double scale = 4;
        const double r = c.radiusPixels / scale;
        Emitted e;
        if (c.arc) {
            mmArc a = MakeArc(0, 0, r, 10, 200);
            e.Draw(a, float(scale));
        } else {
            mmCircle circle;
            circle.AddVertex(0, 0);
            circle.SetRadius(r);
            e.Draw(circle, float(scale));
        }
        const auto v = e.canvas.Vertices();
        ASSERT_GE(v.size(), 2u);
        if (c.radiusPixels >= 1000) {  // at the most segments
            EXPECT_GE(v.size(), 61u);
            continue;
        }
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const double mx = (v[i].first + v[i + 1].first) / 2, my = (v[i].second + v[i + 1].second) / 2;
            EXPECT_LE((r - std::hypot(mx, my)) * scale, 0.25 + 1e-4) << i;
        }
        if (c.radiusPixels <= 1) {
            EXPECT_LE(v.size(), 8u);
        }
        EXPECT_LT(v.size(), 61u);
    }
}
