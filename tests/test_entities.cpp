/*
 * Draws entities onto a canvas that records shapes instead of painting them, then compares the
 * recorded points, pens and counts with values worked out by hand. A test fills an entity's
 * vertices and fields, draws it through Emitted, and reads the result back with Points or, for
 * wide solid curves, with BandStrip. Recorded points are in drawing units relative to the origin
 * passed to Draw, while line widths are in pixels, so the scale (pixels per unit) decides both how
 * wide a band is in units and how many segments a curve gets. Bounding boxes, bulge conversion and
 * vector arithmetic are checked directly, without a canvas.
 */
#include "entities/BulgeToArc.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/Vector3D.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmEllipse.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmSolid.h"
#include "render/GlyphCache.h"
#include "render/LinePattern.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Op = RecordingCanvas::Op;

// Everything one drawing needs. The block table and glyph cache are declared before the pass
// because members are built in declaration order and the pass is constructed from both. The canvas
// keeps adding shapes, so tests that count them use a fresh Emitted for each drawing.
struct Emitted {
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass{blocks, glyphs};
    void Draw(mmObject& o, float scale = 1, double ox = 0, double oy = 0) {
        o.Draw(canvas, pass, scale, ox, oy);
    }
    // The shapes drawn, of one kind.
    std::vector<const RecordingCanvas::Shape*> Of(Op op) const { return canvas.Of(op); }
};

// The points of every shape, as emitted, in drawing order.
std::vector<std::pair<float, float>> Points(const RecordingCanvas& canvas) {
    std::vector<std::pair<float, float>> out;
    // The shapes are run together without separators, so after several shapes an index counts from
    // the first point of the first one: behind a one-point dot, a circle starts at index 1.
    for (const RecordingCanvas::Shape& s : canvas.shapes)
        for (const CanvasPoint& p : s.points) out.emplace_back(p.x, p.y);
    return out;
}

// The (outer, inner) pairs of a band drawn as pieces, listed as a strip of
// them would list its points: each step along the band is two triangles,
// (outer, inner, next outer) and (inner, next outer, next inner).
std::vector<std::pair<float, float>> BandStrip(const RecordingCanvas::Shape& s) {
    // A band of n pairs arrives as n - 1 steps, thus 2(n - 1) triangles: 61 pairs are 120
    // triangles and 360 points, and come back as 122 entries with outer at even and inner at odd
    // indices.
    std::vector<std::pair<float, float>> v;
    EXPECT_EQ(s.op, Op::Fill);
    EXPECT_EQ(s.rule, FillRule::Pieces);
    EXPECT_EQ(s.Polylines() % 2, 0u);
    EXPECT_EQ(s.points.size(), 3 * s.Polylines());
    // The EXPECT lines above do not stop the function, so a wrong point count has to leave here
    // before the loop indexes three points per triangle.
    if (s.points.size() != 3 * s.Polylines()) return v;
    auto same = [](const CanvasPoint& a, const CanvasPoint& b) { return a.x == b.x && a.y == b.y; };
    for (size_t k = 0; k + 1 < s.Polylines(); k += 2) {
        const CanvasPoint* a = &s.points[3 * k];
        const CanvasPoint* b = a + 3;
        // The two triangles of a step share the edge from inner to next outer. The comparison is
        // exact, since even a rounding difference would leave a crack or an overlap between the
        // pieces.
        EXPECT_TRUE(same(b[0], a[1]) && same(b[1], a[2])) << "step " << k / 2;
        if (k == 0) {
            v.emplace_back(a[0].x, a[0].y);
            v.emplace_back(a[1].x, a[1].y);
        } else {
            // A later step must begin at the very pair the previous one ended with, which is still
            // at the back of v. Only its far pair is then added, so shared pairs are not listed
            // twice.
            EXPECT_TRUE(a[0].x == v[v.size() - 2].first && a[0].y == v[v.size() - 2].second) << "step " << k / 2;
            EXPECT_TRUE(a[1].x == v.back().first && a[1].y == v.back().second) << "step " << k / 2;
        }
        v.emplace_back(a[2].x, a[2].y);
        v.emplace_back(b[2].x, b[2].y);
    }
    return v;
}

// The centre is the arc's single vertex and the angles are in degrees. Radius and angles are plain
// fields here, so the extents are computed last, once all of them are set.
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
    // A default vector has zero length; dividing by that would give NaN, which the comparison with
    // 0 would catch.
    Vector3D z;
    z.Normalize();
    EXPECT_EQ(z.x, 0);
    // The sum is (2, 2, 4); times 2 and divided by 4 it is (1, 1, 2).
    Vector3D w = (Vector3D(1, 2, 3) + Vector3D(1, 0, 1)) * 2 / 4;
    EXPECT_FLOAT_EQ(w.x, 1);
    EXPECT_FLOAT_EQ(w.z, 2);
}

TEST(BulgeToArc, HalfCirclesBothWays) {
    struct Case {
        double bulge, start, end;
    } cases[] = {{1, 180, 360}, {-1, 0, 180}};
    // A bulge of 1 or -1 makes the chord a diameter, so the chord from (0, 0) to (2, 0) gives
    // centre (1, 0) and radius 1. The result is always expected as a counterclockwise span: with 1
    // it starts at the first point (180 degrees), with -1 the path runs clockwise, so the span
    // starts at the second point (0 degrees).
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
    // The bulge is the tangent of a quarter of the sweep, so 22.5 degrees stands for a sweep of
    // 90. A positive bulge runs counterclockwise, which keeps the start at the first point.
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
    // One open stroke of the single point, in the entity's width.
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& s = e.canvas.shapes[0];
    EXPECT_EQ(s.op, Op::Stroke);
    EXPECT_FALSE(s.closed);
    // Each entry of ends is the index just past the last point of one polyline, so a single
    // polyline of one point gives {1}.
    ASSERT_EQ(s.ends, std::vector<size_t>{1});
    EXPECT_EQ(s.points[0].x, 3);
    EXPECT_EQ(s.points[0].y, 4);
    EXPECT_EQ(s.pen.width, 1.0f);
    EXPECT_EQ(s.pen.pattern, nullptr);
}

TEST(Polyline, ClosedRectangleIsOneStripRelativeToOrigin) {
    mmPolyline p;
    const double pts[5][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}};
    for (auto& v : pts) p.AddVertex(v[0], v[1]);
    p.UpdateExtents();
    EXPECT_EQ(p.VertexCount(), 5);
    p.lineWidth = 2;
    Emitted e;
    // The origin (1, 1) is subtracted from each vertex: (0, 0) becomes (-1, -1) and (4, 2) becomes
    // (3, 1).
    e.Draw(p, 1, 1, 1);
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
    EXPECT_EQ(e.Of(Op::Stroke)[0]->Polylines(), 1u);
    EXPECT_EQ(e.Of(Op::Stroke)[0]->pen.width, 2.0f);
    auto v = Points(e.canvas);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], std::make_pair(-1.0f, -1.0f));
    EXPECT_EQ(v[2], std::make_pair(3.0f, 1.0f));
    EXPECT_EQ(v[4], v[0]);
}

TEST(Polyline, OutlineAppendsPointsOnlyForEveryClass) {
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
        // Appended after what the loop holds; curves of the most segments;
        // wide ones give their thin path.
        std::vector<CanvasPoint> loop(1, CanvasPoint{7, 7});
        // At 1e5 pixels per unit the radius of 2 is 200000 pixels, which forces the full 60
        // segments. The arc then has 61 points, and the circle 62 because it repeats its first
        // point at the end.
        EXPECT_TRUE(k.o->AppendOutline(loop, e.pass, 1e5f, 0, 0)) << k.o->type;
        EXPECT_EQ(loop.size(), 1 + k.vertices) << k.o->type;
        EXPECT_EQ(loop[0].x, 7) << k.o->type;
        // An outline goes only into the caller's loop; the line widths of 3 and 4 must not make
        // the circle or the arc draw a band.
        EXPECT_TRUE(e.canvas.calls.empty()) << k.o->type;
    }
    mmObject plain;
    std::vector<CanvasPoint> loop;
    Emitted e;
    // The base class has no outline: it reports false and leaves the loop as it was, so a caller
    // can tell this from an outline that was added.
    EXPECT_FALSE(plain.AppendOutline(loop, e.pass, 1, 0, 0));
    EXPECT_TRUE(loop.empty());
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
    // Two equal vertices still count as real extents of zero size, unlike the sentinels left when
    // there is no vertex.
    EXPECT_EQ(l.extents.minX, l.extents.maxX);
    EXPECT_FALSE(l.IsUnbounded());
}

TEST(Line, NoVerticesGivesSentinelExtents) {
    mmLine l;
    l.UpdateExtents();
    // With nothing to include, the box keeps its starting values, which a caller can recognise as
    // empty.
    EXPECT_EQ(l.extents.minX, kEmptyMin);
    EXPECT_EQ(l.extents.maxY, kEmptyMax);
}

TEST(Point, DotAndHalfPixelCircle) {
    mmPointObj p;
    p.AddVertex(10, 20);
    p.UpdateExtents();
    Emitted e;
    e.Draw(p, 4, 1, 2);
    ASSERT_EQ(e.canvas.shapes.size(), 2u);
    const RecordingCanvas::Shape& dot = e.canvas.shapes[0];
    EXPECT_EQ(dot.op, Op::Dots);
    EXPECT_EQ(dot.size, 1.0f);
    ASSERT_EQ(dot.points.size(), 1u);
    // The origin (1, 2) is taken off (10, 20), and the scale of 4 is not applied: points stay in
    // drawing units.
    EXPECT_EQ(dot.points[0].x, 9);
    EXPECT_EQ(dot.points[0].y, 18);
    EXPECT_EQ(e.canvas.shapes[1].op, Op::Stroke);
    EXPECT_EQ(e.canvas.shapes[1].pen.width, 1.0f);
    // Circle of radius 0.125 around the point (half a pixel): first vertex
    // is the top, and so small a circle is a diamond.
    auto v = Points(e.canvas);
    // One point for the dot, then six for the diamond: five for its four segments and one more
    // that closes it at the top.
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
        // A dot and a ring from radius -1 to 2 pixels, closed, in pieces; a
        // ring that small takes far fewer than the 60 segments of a large
        // circle.
        ASSERT_EQ(e.canvas.shapes.size(), 2u);
        EXPECT_EQ(e.Of(Op::Dots).size(), 1u);
        ASSERT_EQ(e.Of(Op::Fill).size(), 1u);
        auto v = BandStrip(*e.Of(Op::Fill)[0]);
        // The smallest ring allowed has four segments: five pairs and the closing pair, 12
        // entries. The upper bound is the 62 pairs of a circle with 60 segments.
        ASSERT_GE(v.size(), 2 * 5u + 2);
        EXPECT_LT(v.size(), 124u);
        // The ring is centred on the half-pixel radius and is 3 pixels wide: 0.5 + 1.5 = 2 outside
        // and 0.5 - 1.5 = -1 inside. The negative inner radius puts the inner points across the
        // centre, so the band covers the middle.
        EXPECT_FLOAT_EQ(v[0].second, 2.0f);
        EXPECT_FLOAT_EQ(v[1].second, -1.0f);
        EXPECT_FLOAT_EQ(v[v.size() - 2].second, 2.0f);
        EXPECT_FLOAT_EQ(v.back().second, -1.0f);
        ringVertices = e.Of(Op::Fill)[0]->points.size();
    }
    // Mode 2 keeps the dot and drops the ring; mode 3 below does the reverse, with the same number
    // of ring points as the default mode.
    p.displayMode = 2;
    {
        Emitted e;
        e.Draw(p, 1);
        ASSERT_EQ(e.canvas.shapes.size(), 1u);
        EXPECT_EQ(e.Of(Op::Dots).size(), 1u);
    }
    p.displayMode = 3;
    {
        Emitted e;
        e.Draw(p, 1);
        ASSERT_EQ(e.canvas.shapes.size(), 1u);
        ASSERT_EQ(e.Of(Op::Fill).size(), 1u);
        EXPECT_EQ(e.Of(Op::Fill)[0]->points.size(), ringVertices);
    }
}

TEST(Circle, ThinCircleStartsAtTopRunsClockwiseAndCloses) {
    mmCircle c;
    c.AddVertex(0, 0);
    c.SetRadius(10);
    Emitted e;
    e.Draw(c, 100);  // 1000 pixels: the most segments
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
    EXPECT_EQ(e.Of(Op::Stroke)[0]->pen.width, 1.0f);
    EXPECT_FALSE(e.Of(Op::Stroke)[0]->closed);  // the last point repeats the first
    auto v = Points(e.canvas);
    ASSERT_EQ(v.size(), 62u);
    EXPECT_FLOAT_EQ(v[0].first, 0);
    EXPECT_FLOAT_EQ(v[0].second, 10);
    // Sixty segments of 6 degrees each, so point 15 is 90 degrees on.
    EXPECT_NEAR(v[15].first, 10, 1e-5);  // clockwise: a quarter turn lands at +x
    EXPECT_NEAR(v[15].second, 0, 1e-5);
    EXPECT_NEAR(v[60].first, 0, 1e-5);
    EXPECT_NEAR(v[60].second, 10, 1e-5);
    // Point 60 is computed after a full turn and may be off by rounding, so it is compared with a
    // tolerance; the closing point 61 must equal the first exactly.
    EXPECT_EQ(v[61], std::make_pair(0.0f, 10.0f));
}

TEST(Circle, WideCircleIsARingOfPieces) {
    mmCircle c;
    c.AddVertex(0, 0);
    c.lineWidth = 3;
    c.SetRadius(1000);
    Emitted e;
    e.Draw(c, 2);
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    ASSERT_EQ(e.Of(Op::Fill).size(), 1u);
    // 62 (outer, inner) pairs: the 61 round the circle and the closing one
    // back at the top.
    auto v = BandStrip(*e.Of(Op::Fill)[0]);
    ASSERT_EQ(v.size(), 124u);
    // A width of 3 pixels at 2 pixels per unit is 1.5 units, half of it on each side of the
    // radius: 1000 + 0.75 and 1000 - 0.75.
    EXPECT_FLOAT_EQ(v[0].second, 1000.75f);
    EXPECT_FLOAT_EQ(v[1].second, 999.25f);
    EXPECT_FLOAT_EQ(v[122].second, 1000.75f);
    EXPECT_FLOAT_EQ(v[123].second, 999.25f);
}

TEST(Circle, ExtentsFollowTheRadius) {
    mmCircle c;
    c.AddVertex(1, 2);
    // Setting the radius refreshes the extents on its own, with no UpdateExtents call: centre (1,
    // 2) and radius 3 give -2 to 4 and -1 to 5.
    c.SetRadius(3);
    EXPECT_EQ(c.extents.minX, -2);
    EXPECT_EQ(c.extents.minY, -1);
    EXPECT_EQ(c.extents.maxX, 4);
    EXPECT_EQ(c.extents.maxY, 5);
    // A smaller radius must shrink the box, so the extents have to be rebuilt and not merely
    // widened.
    c.SetRadius(1);
    EXPECT_EQ(c.radius, 1);
    EXPECT_EQ(c.extents.minX, 0);
    EXPECT_EQ(c.extents.maxX, 2);
}

TEST(Arc, QuarterArcEmissionAndExtents) {
    mmArc a = MakeArc(1, 1, 2, 0, 90);
    Emitted e;
    e.Draw(a, 10000);  // large enough for the most segments
    ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
    auto v = Points(e.canvas);
    ASSERT_EQ(v.size(), 61u);
    EXPECT_FLOAT_EQ(v[0].first, 3);
    EXPECT_FLOAT_EQ(v[0].second, 1);
    EXPECT_NEAR(v[60].first, 1, 1e-5);
    EXPECT_NEAR(v[60].second, 3, 1e-5);
    // Point 30 is halfway through the 60 segments, at 45 degrees.
    EXPECT_NEAR(v[30].first, 1 + 2 * std::cos(3.14159265 / 4), 1e-5);  // counterclockwise
    EXPECT_NEAR(v[30].second, 1 + 2 * std::sin(3.14159265 / 4), 1e-5);
    // The box covers the curve from (3, 1) to (1, 3) and not the whole circle. The tolerance
    // absorbs the tiny remainder that the cosine of 90 degrees leaves in floating point.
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
        // The end points alone do not give the box; each axis direction the sweep passes counts
        // too. From 350 to 10 both ends have x = 0.985, but the arc crosses 0 degrees, so maxX is
        // 1 while minX stays 0.985.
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
        auto v = Points(e.canvas);
        // All three sweeps, 20, 350 and 180 degrees, get the same 60 segments at this scale, so
        // point 60 is the end and point 30 the middle.
        ASSERT_EQ(v.size(), 61u);
        EXPECT_NEAR(v[0].first, c.firstX, 1e-5) << c.start;
        EXPECT_NEAR(v[0].second, c.firstY, 1e-5) << c.start;
        EXPECT_NEAR(v[60].first, c.lastX, 1e-5) << c.start;
        EXPECT_NEAR(v[60].second, c.lastY, 1e-5) << c.start;
        // The midpoint of -90..90 lies on the right.
        if (c.start == -90) {
            // The ends at -90 and 90 degrees would be the same for the left half; only the
            // midpoint tells which way the arc went.
            EXPECT_NEAR(v[30].first, 1, 1e-5);
        }
    }
}

TEST(Arc, WideArcRingHasNoClosingPair) {
    mmArc a = MakeArc(0, 0, 1000, 0, 180);
    a.lineWidth = 3;
    Emitted e;
    e.Draw(a, 2);
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    ASSERT_EQ(e.Of(Op::Fill).size(), 1u);
    // 61 pairs along the half turn: none runs back to the start.
    auto v = BandStrip(*e.Of(Op::Fill)[0]);
    // Two entries fewer than the 124 of a full circle, which has a closing pair. Another pair here
    // would fill a band across the open side of the arc.
    ASSERT_EQ(v.size(), 122u);
    EXPECT_FLOAT_EQ(v[0].first, 1000.75f);
    EXPECT_FLOAT_EQ(v[1].first, 999.25f);
    EXPECT_NEAR(v[120].first, -1000.75f, 1e-2);
    EXPECT_NEAR(v[121].first, -999.25f, 1e-2);
}

TEST(Arc, HostileAnglesFinish) {
    const double bad[] = {1e300, -1e300, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -5e7};
    // Each value is paired with each, itself included, for 25 arcs. MakeArc also computes the
    // extents, so both that and the drawing have to come to an end, whatever angle they are given.
    for (double s : bad)
        for (double t : bad) {
            mmArc a = MakeArc(0, 0, 1, s, t);
            Emitted e;
            e.Draw(a);
            ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
            // The angles mean nothing here, so only the bounds are checked: at least one segment
            // and no more than the usual 60.
            EXPECT_GE(e.Of(Op::Stroke)[0]->points.size(), 2u);
            EXPECT_LE(e.Of(Op::Stroke)[0]->points.size(), 61u);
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
        // The table gives radii in pixels; dividing by the scale turns them into drawing units, so
        // 40 pixels become a radius of 10.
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
        ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
        const auto v = Points(e.canvas);
        ASSERT_GE(v.size(), 2u);
        // At the cap the quarter-pixel bound no longer holds, so it is not checked: on a circle of
        // 1000 pixels, segments of 6 degrees stray about 1.4 pixels from the curve.
        if (c.radiusPixels >= 1000) {  // at the most segments
            EXPECT_GE(v.size(), 61u);
            continue;
        }
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const double mx = (v[i].first + v[i + 1].first) / 2, my = (v[i].second + v[i + 1].second) / 2;
            // A chord is farthest from its arc at its midpoint. The centre is the origin, so the
            // radius minus the midpoint's distance is that gap, and the scale turns it into
            // pixels. The small extra allows for float rounding of the points.
            EXPECT_LE((r - std::hypot(mx, my)) * scale, 0.25 + 1e-4) << i;
        }
        if (c.radiusPixels <= 1) {
            EXPECT_LE(v.size(), 8u);
        }
        EXPECT_LT(v.size(), 61u);
    }
}

TEST(LineType, ThePatternGoesIntoThePenOfDashableEntitiesWhereItShows) {
    LinePatternTable table;
    // The entities store the returned index, not the pattern itself; a negative index would mean
    // none was added, hence the check below.
    const int32_t dashed = table.Index("DASHED", {2, -1}, 1);  // a period of 3 units
    ASSERT_GE(dashed, 0);
    mmLine line;
    line.AddVertex(0, 0);
    line.AddVertex(10, 0);
    line.linePattern = int16_t(dashed);
    line.lineWidth = 2;
    mmCircle circle;
    circle.AddVertex(0, 0);
    circle.SetRadius(5);
    circle.linePattern = int16_t(dashed);
    mmPointObj point;  // not drawn in a line type
    point.AddVertex(0, 0);
    point.linePattern = int16_t(dashed);
    struct Case {
        mmObject* o;
        float scale;
        bool patterned;
    } cases[] = {
        {&line, 1, true},      // 3 pixels a period: shows
        {&circle, 4, true},
        {&line, 0.5f, false},  // 1.5 pixels a period: too fine, solid
        {&point, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.o->type << " at " << k.scale);
        Emitted e;
        // The entity's index can only be looked up if the pass knows the table.
        e.pass.linePatterns = &table;
        DrawInLineType(*k.o, e.canvas, e.pass, k.scale, 0, 0);
        const auto strokes = e.Of(Op::Stroke);
        ASSERT_EQ(strokes.size(), 1u);
        const Pen& pen = strokes[0]->pen;
        EXPECT_EQ(pen.width, float(k.o->lineWidth));
        if (k.patterned) {
            EXPECT_EQ(pen.pattern, table.At(dashed));
            // The pattern's lengths are in drawing units, so the pen also carries the pixels per
            // unit: a period of 3 covers 12 pixels at scale 4.
            EXPECT_EQ(pen.patternPixels, k.scale);
        } else {
            EXPECT_EQ(pen.pattern, nullptr);
        }
        // The same pass goes on to draw other entities; a pattern left behind would dash them too.
        EXPECT_EQ(e.pass.dashPattern, nullptr) << "the pass's pattern is the entity's only while it draws";
    }
    // Drawn directly, outside a line type, an entity strokes solid.
    Emitted e;
    e.pass.linePatterns = &table;
    // The line still has its pattern index and the pass its table, but Draw looks only at the
    // pass's dashPattern, which DrawInLineType sets and which is null here.
    line.Draw(e.canvas, e.pass, 1, 0, 0);
    ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
    EXPECT_EQ(e.Of(Op::Stroke)[0]->pen.pattern, nullptr);
}

TEST(Solid, FillsTheTrianglesOfItsCornersAsPieces) {
    // Corners in file order: the outline runs 1, 2, 4, 3.
    const Vertex2 corners[4] = {{0, 0}, {4, 0}, {0, 2}, {4, 2}};
    EntityPtr solid = MakeSolid(corners);
    ASSERT_TRUE(solid);
    Emitted e;
    e.Draw(*solid, 1, 1, 0);
    ASSERT_EQ(e.canvas.shapes.size(), 1u);
    const RecordingCanvas::Shape& f = e.canvas.shapes[0];
    EXPECT_EQ(f.op, Op::Fill);
    EXPECT_EQ(f.rule, FillRule::Pieces);
    // Two triangles of three points each, ending at 3 and 6.
    ASSERT_EQ(f.ends, (std::vector<size_t>{3, 6}));
    const float want[6][2] = {{-1, 0}, {3, 0}, {-1, 2}, {3, 0}, {3, 2}, {-1, 2}};  // 1 2 3 and 2 4 3
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(f.points[i].x, want[i][0]) << i;
        EXPECT_EQ(f.points[i].y, want[i][1]) << i;
    }
    // As a hatch edge: the outline.
    std::vector<CanvasPoint> loop;
    EXPECT_TRUE(solid->AppendOutline(loop, e.pass, 1, 0, 0));
    // Four corners without a repeated first one. The third is corner 4 at (4, 2), which shows that
    // the outline swaps the last two; in file order the edges would cross.
    ASSERT_EQ(loop.size(), 4u);
    EXPECT_EQ(loop[2].x, 4);
    EXPECT_EQ(loop[2].y, 2);
}

TEST(LineWeights, WideCurvesKeepTheirDashes) {
    // A circle, an arc and an ellipse four pixels wide: dashed, the curve is
    // one stroke in the wide dashed pen; solid, a band of pieces as before.
    LinePattern pattern;
    // The pattern is built by hand and not through a table, so its period has to be set to match
    // the elements: a dash of 2 and a gap of 1 make 3.
    pattern.elements = {2, -1};
    pattern.period = 3;
    mmCircle circle;
    circle.AddVertex(0, 0);
    circle.SetRadius(10);
    mmArc arc;
    arc.AddVertex(0, 0);
    arc.radius = 10;
    arc.startAngle = 0;
    arc.endAngle = 90;
    auto ellipse = MakeEllipse(0, 0, 10, 0, 0, 0, 0, 1, 0.5, 0, 0);
    ASSERT_TRUE(ellipse);
    for (mmObject* o : {static_cast<mmObject*>(&circle), static_cast<mmObject*>(&arc),
                        static_cast<mmObject*>(ellipse.get())}) {
        o->lineWidth = 4;
        for (bool dashed : {true, false}) {
            SCOPED_TRACE(testing::Message() << o->type << (dashed ? " dashed" : " solid"));
            Emitted e;
            // Setting the pattern on the pass directly stands in for DrawInLineType, so no table
            // or index is needed.
            e.pass.dashPattern = dashed ? &pattern : nullptr;
            e.Draw(*o, 10);
            if (dashed) {
                ASSERT_EQ(e.Of(Op::Stroke).size(), 1u);
                // A band of filled triangles cannot carry a dash pattern, so the dashed curve must
                // not produce one as well.
                EXPECT_TRUE(e.Of(Op::Fill).empty());
                EXPECT_EQ(e.Of(Op::Stroke)[0]->pen.width, 4.0f);
                EXPECT_EQ(e.Of(Op::Stroke)[0]->pen.pattern, &pattern);
            } else {
                EXPECT_TRUE(e.Of(Op::Stroke).empty());
                ASSERT_EQ(e.Of(Op::Fill).size(), 1u);
                EXPECT_EQ(e.Of(Op::Fill)[0]->rule, FillRule::Pieces);
            }
        }
    }
}
