// The dash splitter every backend dashes strokes by, and the measuring
// canvas's take of shapes.
#include "render/LinePattern.h"
#include "render/DashSplitter.h"
#include "render/MeasuringCanvas.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks which dashes DashSplitter cuts from a polyline, and what MeasuringCanvas measures and
// passes on to another canvas. Positive pattern elements are dashes, negative ones gaps, and a
// zero is a dot; the period is the sum of their absolute lengths. Split appends two points for
// each dash to its output, and Xs turns those pairs into intervals on the x axis that can be
// compared with a table.
LinePattern Pattern(std::vector<double> elements) {
    LinePattern p;
    for (double e : elements) p.period += std::fabs(e);
    p.elements = std::move(elements);
    return p;
}

// The x of each dash's two ends along a line on the x axis.
std::vector<std::pair<float, float>> Xs(const std::vector<CanvasPoint>& dashes) {
    std::vector<std::pair<float, float>> out;
    for (size_t i = 0; i + 1 < dashes.size(); i += 2) out.emplace_back(dashes[i].x, dashes[i + 1].x);
    return out;
}

}  // namespace

TEST(DashSplitter, SplitsPolylinesByTheirPattern) {
    using Xs_ = std::vector<std::pair<float, float>>;
    // In the corner case the dash from 0 to 4 is cut at the corner into 0 to 3 and 3 to 4, then
    // the gap runs to 6. In the closed case the path goes to 4 and back: dash 0 to 3, gap to 4,
    // then a dash on the way back from 4 to 1.
    const struct {
        const char* what;
        std::vector<double> pattern;
        // Pattern lengths are in the units of the points, the width is in pixels, and pixels says
        // how many make one unit. A width of 3 at 2 pixels a unit gives dots 1.5 long, so the one
        // starting at 4 ends at 5.5.
        double pixels, width;
        std::vector<CanvasPoint> line;
        bool closed;
        Xs_ dashes;
    } cases[] = {
        {"dashes and gaps", {4, -2}, 1, 1, {{0, 0}, {15, 0}}, false, {{0, 4}, {6, 10}, {12, 15}}},
        {"the pattern runs on over the corners", {4, -2}, 1, 1, {{0, 0}, {3, 0}, {9, 0}}, false,
         {{0, 3}, {3, 4}, {6, 9}}},
        // (from where it starts, even past the end)
        {"a dot is as long as the line is wide", {-2, 0}, 2, 3, {{0, 0}, {5, 0}}, false, {{2, 3.5f}, {4, 5.5f}}},
        {"a dash shorter than a dot is a dot", {0.25, -2}, 1, 1, {{0, 0}, {5, 0}}, false,
         {{0, 1}, {2.25f, 3.25f}, {4.5f, 5.5f}}},
        {"closed: back to the first point", {3, -1}, 1, 1, {{0, 0}, {4, 0}}, true, {{0, 3}, {4, 1}}},
        {"no length: no dash", {3, -1}, 1, 1, {{2, 0}, {2, 0}}, false, {}},
    };
    for (const auto& c : cases) {
        const LinePattern pattern = Pattern(c.pattern);
        // A splitter counts its steps across calls, so each case gets a new one.
        DashSplitter splitter(pattern, c.pixels, c.width);
        std::vector<CanvasPoint> out;
        splitter.Split(c.line.data(), c.line.size(), c.closed, out);
        const Xs_ got = Xs(out);
        // Stops here on a wrong count, as the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.dashes.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.dashes[i].first, 1e-5) << c.what << " " << i;
            EXPECT_NEAR(got[i].second, c.dashes[i].second, 1e-5) << c.what << " " << i;
        }
    }
}

TEST(DashSplitter, StopsDashingAtItsBoundAcrossPolylines) {
    // A pattern far finer than the lines: the first polyline spends the
    // steps, the rest of it and the next polyline are drawn solid.
    const LinePattern fine = Pattern({1e-6, -1e-6});
    // At this scale an element is 10 pixels long, yet a line of 1000 units would need 1000 / 1e-6,
    // or a billion, of them.
    DashSplitter splitter(fine, 1e7);
    std::vector<CanvasPoint> out;
    const CanvasPoint a[2] = {{0, 0}, {1000, 0}}, b[2] = {{0, 5}, {1000, 5}};
    splitter.Split(a, 2, false, out);
    EXPECT_EQ(splitter.Steps(), DashSplitter::kMaxDashes);
    // At most one pair of points for each step, and one more pair for the solid rest.
    EXPECT_LE(out.size(), 2u * DashSplitter::kMaxDashes + 2u);
    EXPECT_EQ(out.back().x, 1000.0f) << "the rest drawn solid";
    const size_t before = out.size();
    splitter.Split(b, 2, false, out);
    // With the steps spent, the second line comes out as a single pair from end to end.
    ASSERT_EQ(out.size(), before + 2);
    EXPECT_EQ(out[before].x, 0.0f);
    EXPECT_EQ(out[before + 1].x, 1000.0f);
}

TEST(MeasuringCanvas, TakesTheBoxOfShapesUnderTheTransformAndPassesThemOn) {
    RecordingCanvas inner;
    uint64_t work = 0;
    MeasuringCanvas m(&inner, work);
    EXPECT_FALSE(m.Measuring());
    m.PushMatrix();
    m.Translate(10, 0);
    m.Scale(2, 2);
    const LinePattern dashes = Pattern({1, -1});
    Pen pen;
    pen.pattern = &dashes;
    pen.patternPixels = 1;
    const CanvasPoint line[3] = {{0, 0}, {5, 0}, {NAN, 1}};
    m.Stroke(line, 3, false, pen);
    const CanvasPoint loop[3] = {{0, 0}, {1, -3}, {2, 0}};
    const size_t end = 3;
    m.Fill(loop, &end, 1, FillRule::EvenOdd);
    m.PopMatrix();
    const CanvasPoint dot = {-4, 7};
    m.Dots(&dot, 1, 3);
    m.BeginClip(loop, &end, 1);
    m.EndClip();
    // One unit a point, and the stencil work of the even-odd fill and the
    // clip; a stroke of no finite length adds no dash steps.
    EXPECT_EQ(work, 3u + 3u + 1u + 3u + 2 * MeasuringCanvas::kStencilWork);
    const Extents b = m.Bounds();
    EXPECT_DOUBLE_EQ(b.minX, -4);
    EXPECT_DOUBLE_EQ(b.maxX, 20);
    EXPECT_DOUBLE_EQ(b.minY, -6);
    EXPECT_DOUBLE_EQ(b.maxY, 7);
    // Everything went on to the inner canvas as it came.
    ASSERT_EQ(inner.shapes.size(), 4u);
    EXPECT_EQ(inner.shapes[0].pen.pattern, &dashes);
    EXPECT_DOUBLE_EQ(inner.shapes[1].placed[1].y, -6);
    EXPECT_EQ(inner.Count(RecordingCanvas::Op::EndClip), 1u);

    uint64_t alone = 0;
    MeasuringCanvas nothing(nullptr, alone);
    EXPECT_TRUE(nothing.Measuring());
    nothing.Fill(loop, &end, 1, FillRule::Pieces);
    EXPECT_EQ(alone, 3u);
    EXPECT_DOUBLE_EQ(nothing.Bounds().maxX, 2);
}

TEST(MeasuringCanvas, CountsTheStepsADashedStrokeSplitsInto) {
    const LinePattern dashes = Pattern({1, -1});  // two steps every 2 units
    Pen pen;
    pen.pattern = &dashes;
    pen.patternPixels = 10;
    struct Case {
        const char* what;
        std::vector<CanvasPoint> points;
        bool closed;
        uint64_t steps;
    } cases[] = {
        {"an open line of 10 units", {{0, 0}, {10, 0}}, false, 10},
        {"a closed square of side 3", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, true, 12},
        {"a line past the splitter's steps", {{0, 0}, {1e9, 0}}, false, DashSplitter::kMaxDashes},
    };
    for (const Case& c : cases) {
        uint64_t work = 0;
        MeasuringCanvas m(nullptr, work);
        m.Stroke(c.points.data(), c.points.size(), c.closed, pen);
        EXPECT_EQ(work, c.points.size() + c.steps) << c.what;
        // Solid, the same stroke costs its points only.
        uint64_t solid = 0;
        MeasuringCanvas s(nullptr, solid);
        s.Stroke(c.points.data(), c.points.size(), c.closed, Pen());
        EXPECT_EQ(solid, c.points.size()) << c.what;
    }
}
