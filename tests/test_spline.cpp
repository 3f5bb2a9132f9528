/*
 * Checks how mmSpline turns fit points into control points and knots, how it samples and draws the
 * curve, and what it falls back to when its data is unusable. Curves are compared with Reference,
 * a separate evaluation from the textbook definition, and Drawn records what a spline sends to its
 * canvas. Order means degree plus one throughout, and a usable spline of n control points has n +
 * order knots. FitSpline has to succeed before its control points or knots are examined.
 */
#include "entities/DrawPass.h"
#include "entities/mmSpline.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Op = RecordingCanvas::Op;

// Point of a B-spline by the basis-function definition, independent of the
// evaluator under test.
std::pair<double, double> Reference(const mmSpline& s, int p, double t) {
    const std::vector<float>& u = s.knots;
    // ControlCount counts single floats, three for each control point, so 15 means five points.
    const int n = s.ControlCount() / 3;
    std::vector<double> N(u.size() - 1, 0.0);
    // The intervals are half open, so at an inner knot exactly one of them is active and empty
    // intervals between repeated knots never are.
    for (size_t i = 0; i + 1 < u.size(); ++i) N[i] = (u[i] <= t && t < u[i + 1]) ? 1 : 0;
    // At the last knot no half-open interval holds t, so the last non-empty one is switched on.
    // For knots 0 0 0 0 0.5 1 1 1 1 and t = 1 that is the one from 0.5 to 1.
    if (t >= u.back())
        for (size_t i = u.size() - 1; i-- > 0;)
            if (u[i] < u[i + 1]) {
                N[i] = 1;
                break;
            }
    // Raises the degree one step per pass, in place. Going up through i is essential: N[i + 1]
    // must still hold the value of the lower degree when N[i] is replaced.
    for (int k = 1; k <= p; ++k)
        for (size_t i = 0; i + k + 1 < u.size(); ++i) {
            // Repeated knots make the denominator zero, and such a term counts as 0 by definition.
            double a = u[i + k] > u[i] ? (t - u[i]) / (u[i + k] - u[i]) * N[i] : 0;
            double b = u[i + k + 1] > u[i + 1] ? (u[i + k + 1] - t) / (u[i + k + 1] - u[i + 1]) * N[i + 1] : 0;
            N[i] = a + b;
        }
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        // Only x and y of each triple are used; the third value does not enter the sum.
        x += N[i] * s.controls[3 * i];
        y += N[i] * s.controls[3 * i + 1];
    }
    return {x, y};
}

mmSpline ThreeFitPoints(int order) {
    mmSpline s;
    s.AddVertex(0, 0);
    s.AddVertex(1, 1);
    s.AddVertex(2, 0);
    s.order = order;
    return s;
}

// A canvas with the pass needed to draw on it. Members are initialised in order of declaration, so
// blocks and glyphs must stay above pass, which is built from them.
struct Drawn {
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass{blocks, glyphs};
    // The points of what the spline draws: one stroke.
    std::vector<std::pair<float, float>> Of(mmSpline& s, float scale = 100) {
        // The canvas is reused between calls, so earlier recordings are dropped to return the
        // points of this draw alone.
        canvas.calls.clear();
        canvas.shapes.clear();
        s.Draw(canvas, pass, scale, 0, 0);
        std::vector<std::pair<float, float>> v;
        for (const RecordingCanvas::Shape& shape : canvas.shapes)
            for (const CanvasPoint& p : shape.points) v.emplace_back(p.x, p.y);
        return v;
    }
};

}  // namespace

TEST(SplineFit, ThreePointsOrderFourIsANaturalCubic) {
    mmSpline s = ThreeFitPoints(4);
    ASSERT_TRUE(s.FitSpline());
    // Five control points: three conditions from the fit points and two from the ends.
    EXPECT_EQ(s.ControlCount(), 15);
    const std::vector<float> knots{0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
    EXPECT_EQ(s.knots, knots);
    // Through every fit point.
    const double t[3] = {0, 0.5, 1};
    for (int k = 0; k < 3; ++k) {
        auto q = Reference(s, 3, t[k]);
        EXPECT_NEAR(q.first, s.vertices[k].x, 1e-5);
        EXPECT_NEAR(q.second, s.vertices[k].y, 1e-5);
    }
    // Zero curvature at both ends: the first three control points are
    // collinear, and so are the last three.
    auto P = [&](int i) { return std::make_pair(double(s.controls[3 * i]), double(s.controls[3 * i + 1])); };
    // Twice the signed area of the triangle a, b, c, which is zero exactly when the three points
    // lie on one line.
    auto cross = [&](int a, int b, int c) {
        return (P(b).first - P(a).first) * (P(c).second - P(a).second) -
               (P(b).second - P(a).second) * (P(c).first - P(a).first);
    };
    EXPECT_NEAR(cross(0, 1, 2), 0, 1e-5);
    EXPECT_NEAR(cross(2, 3, 4), 0, 1e-5);
}

TEST(SplineFit, ThreePointsOrderThreeInterpolates) {
    mmSpline s = ThreeFitPoints(3);
    ASSERT_TRUE(s.FitSpline());
    EXPECT_EQ(s.ControlCount(), 9);
    EXPECT_EQ(s.knots, (std::vector<float>{0, 0, 0, 1, 1, 1}));
    // A quadratic Bézier through (1, 1) at t = 0.5 has its middle control point at (1, 2).
    EXPECT_NEAR(s.controls[3], 1, 1e-5);
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so the height is 0.5 * y, and y = 2 brings it
    // to 1.
    EXPECT_NEAR(s.controls[4], 2, 1e-5);
    Drawn d;
    auto v = d.Of(s);
    ASSERT_GE(v.size(), 3u);
    EXPECT_NEAR(v.front().first, 0, 1e-5);
    EXPECT_NEAR(v.back().first, 2, 1e-5);
    // One span: the samples are uniform in the parameter.
    for (size_t k = 0; k < v.size(); ++k) {
        auto q = Reference(s, 2, double(k) / double(v.size() - 1));
        EXPECT_NEAR(v[k].first, q.first, 1e-5);
        EXPECT_NEAR(v[k].second, q.second, 1e-5);
    }
}

TEST(SplineFit, RefusesWhatItCannotSolve) {
    mmSpline coincident;
    coincident.order = 4;
    // Three equal points have no distance between them from which parameters could be derived.
    for (int i = 0; i < 3; ++i) coincident.AddVertex(5, 5);
    EXPECT_FALSE(coincident.FitSpline());

    mmSpline huge;
    huge.order = 4;
    // The <= adds one point more than the limit. The changing y keeps the points distinct, so
    // their number is what gets them refused.
    for (int i = 0; i <= mmSpline::kMaxFitPoints; ++i) huge.AddVertex(i, i % 7);
    EXPECT_FALSE(huge.FitSpline());
    EXPECT_EQ(huge.ControlCount(), 0);
    // It still draws: the fit points as a polyline.
    Drawn d;
    EXPECT_EQ(d.Of(huge).size(), huge.vertices.size());
}

TEST(SplineDraw, CubicSegmentFollowsTheCurve) {
    mmSpline s;
    const float pts[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    for (auto& p : pts) {
        s.AddVertex(p[0], p[1]);
        s.AddControlPoint(p[0], p[1]);
    }
    for (float k : {0, 0, 0, 0, 1, 1, 1, 1}) s.AddKnot(k);
    Drawn d;
    auto v = d.Of(s);
    ASSERT_EQ(d.canvas.shapes.size(), 1u);
    EXPECT_EQ(d.canvas.shapes[0].op, Op::Stroke);
    EXPECT_FALSE(d.canvas.shapes[0].closed);
    ASSERT_GT(v.size(), 10u);
    // The curve has a single span, and n segments have n + 1 points.
    EXPECT_LE(v.size(), size_t(mmSpline::kMaxSpanSegments) + 1);
    EXPECT_FLOAT_EQ(v.front().first, 0);
    EXPECT_FLOAT_EQ(v.back().first, 4);
    // Every sample lies on the Bézier; the top is (2, 1.5).
    float top = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        auto q = Reference(s, 3, double(k) / double(v.size() - 1));
        EXPECT_NEAR(v[k].first, q.first, 1e-5);
        EXPECT_NEAR(v[k].second, q.second, 1e-5);
        top = std::max(top, v[k].second);
    }
    // At t = 0.5 the two middle weights are 3/8 each, so y = 2 * 6/8 = 1.5. The tolerance is wider
    // here because no sample has to fall exactly on the top.
    EXPECT_NEAR(top, 1.5, 1e-3);
    // As a hatch edge: the same points appended to the loop, nothing drawn.
    d.canvas.calls.clear();
    std::vector<CanvasPoint> loop;
    EXPECT_TRUE(s.AppendOutline(loop, d.pass, 100, 0, 0));
    EXPECT_TRUE(d.canvas.calls.empty());
    // The loop starts empty and still receives as many points as the stroke, so the first point is
    // included.
    ASSERT_EQ(loop.size(), v.size());
    EXPECT_EQ(loop.back().x, v.back().first);
    EXPECT_EQ(loop.back().y, v.back().second);
}

TEST(SplineDraw, EachSplineUsesItsOwnDegree) {
    // A quadratic with three control points: (0, 0), (1, 2), (2, 0); its apex is (1, 1).
    mmSpline s;
    s.order = 3;
    for (auto p : {std::make_pair(0.f, 0.f), {1.f, 2.f}, {2.f, 0.f}}) s.AddControlPoint(p.first, p.second);
    // Six knots fit three control points only at order 3, where 3 + 3 = 6.
    for (float k : {0, 0, 0, 1, 1, 1}) s.AddKnot(k);
    EXPECT_EQ(s.DrawOrder(), 3);
    Drawn d;
    float top = 0;
    for (auto& q : d.Of(s)) top = std::max(top, q.second);
    EXPECT_NEAR(top, 1.0, 1e-3);
    // Degree 1: the control polygon itself, through (1, 2).
    mmSpline lin;
    lin.order = 2;
    for (auto p : {std::make_pair(0.f, 0.f), {1.f, 2.f}, {2.f, 0.f}}) lin.AddControlPoint(p.first, p.second);
    // The inner knot at 0.5 is where the curve passes through the middle control point. The top is
    // therefore met exactly, while a smoother curve would stay below 2.
    for (float k : {0.f, 0.f, 0.5f, 1.f, 1.f}) lin.AddKnot(k);
    top = 0;
    for (auto& q : d.Of(lin)) top = std::max(top, q.second);
    EXPECT_NEAR(top, 2.0, 1e-5);
}

TEST(SplineDraw, BadKnotsDrawTheControlPolygon) {
    // NaN compares false with everything, so a test that merely looks for a decreasing pair would
    // let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> knots;
        int order;
    } cases[] = {
        {"no knots", {}, 4},
        {"too few for the degree", {0, 0, 0, 1, 1, 1}, 4},
        {"decreasing", {0, 0, 0, 0, 1, 0.5f, 1, 1}, 4},
        {"NaN", {0, 0, 0, 0, nan, 1, 1, 1}, 0},
        {"all equal", {1, 1, 1, 1, 1, 1, 1, 1}, 4},
    };
    for (const Case& c : cases) {
        mmSpline s;
        s.order = c.order;
        for (int i = 0; i < 4; ++i) s.AddControlPoint(float(i), float(i % 2));
        s.knots = c.knots;
        // A draw order of 0 reports that the knots cannot be evaluated. Four control points at
        // order 4 need 8 knots in non-decreasing order with at least one non-empty span, and each
        // case breaks one of these conditions.
        EXPECT_EQ(s.DrawOrder(), 0) << c.what;
        Drawn d;
        auto v = d.Of(s);
        // One point per control point, joined as they are: the polygon, not a sampled curve.
        ASSERT_EQ(v.size(), 4u) << c.what;
        EXPECT_FLOAT_EQ(v[1].first, 1) << c.what;
        EXPECT_FLOAT_EQ(v[1].second, 1) << c.what;
    }
}

TEST(SplineDraw, SamplingGrowsWithScaleButStaysBounded) {
    mmSpline s;
    for (int i = 0; i < 4; ++i) s.AddControlPoint(float(i), float(i % 2));
    for (float k : {0, 0, 0, 0, 1, 1, 1, 1}) s.AddKnot(k);
    Drawn d;
    const size_t small = d.Of(s, 1).size();
    const size_t large = d.Of(s, 1000).size();
    // The cap has to hold even at a scale where the curve's length in pixels is around 1e30.
    const size_t enormous = d.Of(s, 1e30f).size();
    EXPECT_LT(small, large);
    EXPECT_LE(enormous, size_t(mmSpline::kMaxSpanSegments) + 1);
}

TEST(SplineDraw, HighOrdersGetFewerPoints) {
    // Many spans of a long zig-zag at a large scale: every span wants its
    // most segments. Each point costs about order² steps, so the points of
    // a spline of order 32 are bounded far below those of a cubic.
    for (int order : {4, 8, 32}) {
        SCOPED_TRACE(order);
        mmSpline s;
        s.order = order;
        const int n = 1600;
        // Cycles through the four corners of a square with sides of 1000, so consecutive control
        // points are at least 1000 units apart.
        for (int i = 0; i < n; ++i) s.AddControlPoint(float((i % 2) * 1000), float((i / 2 % 2) * 1000));
        // Uniform knots with both ends repeated order times. For order 4 the first four are 0,
        // then 1, 2 and so on to 1596, and the last four are 1597, which makes 1597 spans of
        // length 1.
        for (int i = 0; i < n + order; ++i)
            s.AddKnot(float(std::min(std::max(i - order + 1, 0), n - order + 1)));
        ASSERT_EQ(s.DrawOrder(), order);
        const size_t spans = size_t(n - order + 1);
        const size_t drawn = s.Tessellate(100).size();
        EXPECT_GE(drawn, spans * mmSpline::kMinSpanSegments + 1);
        // The evaluation budget is divided by the cost of a point: 16 steps at order 4 but 1024 at
        // order 32, which leaves 64 times fewer points. Where the budget would fall below the
        // minimum per span, the minimum wins.
        EXPECT_LE(drawn, std::max(mmSpline::kMaxEvaluationSteps / size_t(order * order),
                                  spans * mmSpline::kMinSpanSegments) + 1);
    }
}

TEST(SplineExtents, AreTheBoxOfTheFitPoints) {
    mmSpline s = ThreeFitPoints(3);
    ASSERT_TRUE(s.FitSpline());
    s.UpdateExtents();
    EXPECT_EQ(s.extents.minX, 0);
    EXPECT_EQ(s.extents.minY, 0);
    EXPECT_EQ(s.extents.maxX, 2);
    // The fitted middle control point is (1, 2), so a box taken from the control points would
    // reach 2 instead of 1.
    EXPECT_EQ(s.extents.maxY, 1);
}
