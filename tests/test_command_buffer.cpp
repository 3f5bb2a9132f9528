// The command list the browser page replays: what each shape becomes, and
// a drawing drawn through the shape collector into it.
#include "render/CommandBuffer.h"
#include "render/ShapeCollector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = std::vector<float>;

// Each row draws into a fresh buffer, and the whole list of floats is compared, so a field added,
// dropped or moved in the format shows up here. The numbers are what the replaying side has to
// read in the same order.
TEST(CommandBuffer, EachShapeIsItsCodeFieldsAndPoints) {
    const ImagePoint p[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    // Ends are running totals, not lengths: 2 and 5 split the five points into runs of 2 and 3,
    // and those sizes are what the list holds.
    const size_t ends[] = {2, 5};
    const ShapeColor red{1, 0, 0};
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so the points and
        // ends have to come in as arguments.
        void (*draw)(CommandBuffer&, const ImagePoint*, const size_t*, ShapeColor);
        V want;
    };
    const Case cases[] = {
        {"two open polylines, 2.5 px",
         [](CommandBuffer& b, const ImagePoint* q, const size_t* e, ShapeColor c) {
             // After the colour (1, r, g, b) come code 2, closed 0, width 2.5, cap 0, join 0, then
             // 2 runs of sizes 2 and 3, then the points as x, y pairs.
             b.Stroke({q, e, 2, false, c, 2.5f});
         },
         {1, 1, 0, 0, 2, 0, 2.5f, 0, 0, 2, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"one closed polyline, square caps, mitred",
         [](CommandBuffer& b, const ImagePoint* q, const size_t* e, ShapeColor c) {
             // With a count of 1 only the first end is used, so just the first two points are
             // drawn. The square cap is written as 2 and the mitred join as 1.
             b.Stroke({q, e, 1, true, c, 1, LineCap::Square, LineJoin::Miter});
         },
         {1, 1, 0, 0, 2, 1, 1, 2, 1, 1, 2, 1, 2, 3, 4}},
        {"an even-odd fill",
         [](CommandBuffer& b, const ImagePoint* q, const size_t* e, ShapeColor c) {
             // Passing the second end with a count of 1 makes one loop of all five points, since
             // the first end given counts from point 0.
             b.Fill({q, e + 1, 1, FillShape::Rule::EvenOdd, c});
         },
         {1, 1, 0, 0, 3, 0, 1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a union of loops",
         [](CommandBuffer& b, const ImagePoint* q, const size_t* e, ShapeColor c) {
             b.Fill({q, e, 2, FillShape::Rule::Union, c});
         },
         {1, 1, 0, 0, 3, 1, 2, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"dots, 3 px",
         [](CommandBuffer& b, const ImagePoint* q, const size_t*, ShapeColor c) { b.Dots({q, 2, c, 3}); },
         {1, 1, 0, 0, 4, 3, 2, 1, 2, 3, 4}},
        {"a clip and its end (no colour)",
         [](CommandBuffer& b, const ImagePoint* q, const size_t* e, ShapeColor) {
             // Code 5 is followed by the loop count, the sizes and the points; code 6 stands
             // alone.
             b.BeginClip({q, e + 1, 1});
             b.EndClip();
         },
         {5, 1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6}},
    };
    for (const Case& c : cases) {
        CommandBuffer b;
        c.draw(b, p, ends, red);
        EXPECT_EQ(b.Commands(), c.want) << c.what;
    }
}

TEST(CommandBuffer, AColourIsRecordedOnlyWhenItChanges) {
    const ImagePoint p[] = {{0, 0}, {1, 1}};
    const size_t end = 2;
    CommandBuffer b;
    b.Stroke({p, &end, 1, false, {0, 0, 1}, 1});
    b.Stroke({p, &end, 1, false, {0, 0, 1}, 1});
    b.Dots({p, 1, {0, 1, 0}, 1});
    // The second stroke starts straight at its code 2 because blue still holds; the dots change to
    // green and so bring a new 1, 0, 1, 0.
    const V want = {1, 0, 0, 1, 2, 0, 1, 0, 0, 1, 2, 0, 0, 1, 1, 2, 0, 1, 0, 0, 1, 2, 0, 0, 1, 1,
                    1, 0, 1, 0, 4, 1, 1, 0, 0};
    EXPECT_EQ(b.Commands(), want);
    // After a clear the colour is told again.
    b.Clear();
    b.Dots({p, 1, {0, 1, 0}, 1});
    EXPECT_EQ(b.Commands(), (V{1, 0, 1, 0, 4, 1, 1, 0, 0}));
}

// Points a pixel shows no step between are left out; ends stay.
TEST(CommandBuffer, PointsCloserThanAQuarterPixelAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<ImagePoint> points;
        V want;  // sizes and points of one stroke
    };
    // A point is dropped while it is under 0.25 px from the last one kept, but the end must
    // survive: 1.1 replaces the point at 1, while 0.1 cannot replace the first point, so both
    // stay. An exact repeat collapses to one point.
    const Case cases[] = {
        {"steps of a pixel", {{0, 0}, {1, 0}, {2, 0}}, {1, 3, 0, 0, 1, 0, 2, 0}},
        {"a hundred steps of a hundredth: a point each quarter", {}, {1, 5, 0, 0, 0.25f, 0, 0.5f, 0, 0.75f, 0, 1, 0}},
        {"a close last point takes the place of the one before",
         {{0, 0}, {1, 0}, {1.1, 0}}, {1, 2, 0, 0, 1.1f, 0}},
        {"a close last point after the first alone stays", {{0, 0}, {0.1, 0}}, {1, 2, 0, 0, 0.1f, 0}},
        {"a repeated point", {{5, 5}, {5, 5}}, {1, 1, 5, 5}},
    };
    for (const Case& c : cases) {
        std::vector<ImagePoint> points = c.points;
        // The empty row stands for 101 points from 0 to 1, built here instead of being spelled
        // out.
        if (points.empty())
            for (int k = 0; k <= 100; ++k) points.push_back({k * 0.01, 0});
        const size_t end = points.size();
        CommandBuffer b;
        b.Stroke({points.data(), &end, 1, false, {0, 0, 0}, 1});
        // Skips the 4 colour values and the stroke's code, closed flag, width, cap and join,
        // leaving the count, sizes and points. This relies on black being recorded as a first
        // colour too.
        const V got(b.Commands().begin() + 9, b.Commands().end());
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// Through the shape collector, as the page draws: points land in window
// coordinates, dashes come split, pieces turn counterclockwise.
TEST(CommandBuffer, TheShapeCollectorHandsOnPlacedShapes) {
    CommandBuffer b;
    ShapeCollector c(b, 100, 80, 0.0f, 0.0f, ShapeCollector::WorkBudget(1));
    c.Color(0.5f, 0.25f, 1);
    // The canvas origin falls in the middle of the 100 x 80 image, so x gains 50 and y gains 40:
    // -10, 0 becomes 40, 40.
    const CanvasPoint line[] = {{-10, 0}, {10, 0}};
    Pen pen;
    pen.width = 2;
    c.Stroke(line, 2, false, pen);
    // A clockwise square as a piece: the same corners, counterclockwise.
    const CanvasPoint square[] = {{0, 0}, {0, 5}, {5, 5}, {5, 0}};
    const size_t four = 4;
    c.Fill(square, &four, 1, FillRule::Pieces);
    // One colour entry serves both shapes. The pieces fill is written with rule 1, the same number
    // as a union, and its corners come out in reverse order, from 5, 0 (now 55, 40) back to the
    // origin.
    const V want = {1, 0.5f, 0.25f, 1,
                    2, 0, 2, 0, 0, 1, 2, 40, 40, 60, 40,
                    3, 1, 1, 4, 55, 40, 55, 45, 50, 45, 50, 40};
    EXPECT_EQ(b.Commands(), want);
}

}  // namespace
