// What a DXF drawing's geometry and style mean, seen in the pixels of its image.
#include "render/LinePattern.h"
#include "entities/DrawPass.h"
#include "render/DashSplitter.h"
#include "entities/mmEllipse.h"
#include "entities/mmHatch.h"
#include "render/RecordingCanvas.h"
#include "tests/dxf/FidelityImage.h"
#include "render/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using dxftest::Groups;
using fidelity::Image;

namespace {

// Start and end are parameters in radians, and the major axis is given relative to the centre.
// std::to_string writes six decimals, so pi reaches the file as 3.141593; the probes must tolerate
// that rounding. The extra groups go last in the record, which is where the extrusion test puts
// 210 to 230.
std::string Ellipse(double cx, double cy, double mx, double my, double ratio, double start, double end,
                    const std::string& extra = "") {
    return Groups({{0, "ELLIPSE"}, {8, "0"}, {10, std::to_string(cx)}, {20, std::to_string(cy)},
                   {11, std::to_string(mx)}, {21, std::to_string(my)}, {40, std::to_string(ratio)},
                   {41, std::to_string(start)}, {42, std::to_string(end)}}) +
           extra;
}

}  // namespace

TEST(DxfFidelity, EllipseInksItsExtremePointsAndArcsOnlyTheirSweep) {
    const double pi = kPi;
    // A whole ellipse turned by 90 degrees, and an upper half of one.
    Image img("ellipse.dxf", Ellipse(-8, 0, 0, 10, 0.5, 0, 2 * pi) + Ellipse(8, 0, 6, 0, 0.5, 0, pi));
    ASSERT_TRUE(img.Ok());
    // Major axis (0, 10) and ratio 0.5 give half axes of 10 upright and 5 across, so the curve
    // about (-8, 0) reaches y = 10 and -10 and x = -13 and -3.
    EXPECT_TRUE(img.Inked(-8, 10));
    EXPECT_TRUE(img.Inked(-8, -10));
    EXPECT_TRUE(img.Inked(-13, 0));
    EXPECT_TRUE(img.Inked(-3, 0));
    EXPECT_FALSE(img.Inked(-8, 0)) << "centre";
    EXPECT_FALSE(img.Inked(-8, 5.5)) << "inside";
    // Half axes 6 and 3 about (8, 0): the sweep from 0 to pi starts at (14, 0), passes (8, 3) and
    // ends at (2, 0).
    EXPECT_TRUE(img.Inked(8, 3)) << "top of the arc";
    EXPECT_FALSE(img.Inked(8, -3)) << "bottom, outside the sweep";
    EXPECT_TRUE(img.Inked(2, 0));
    EXPECT_TRUE(img.Inked(14, 0));
}

TEST(DxfFidelity, EllipseUnderAMirroringExtrusionLandsOnTheMirroredSide) {
    // The major axis is in world coordinates; extrusion (0, 0, -1) reverses
    // the minor axis, so the arc from 0 to pi runs below the major axis.
    const double pi = kPi;
    Image img("ellipse_mirror.dxf",
              Ellipse(0, 0, 10, 0, 0.5, 0, pi, Groups({{210, "0"}, {220, "0"}, {230, "-1"}})));
    ASSERT_TRUE(img.Ok());
    // The minor axis is ratio times normal x major: (0, 0, -1) x (10, 0, 0) is (0, -10, 0), halved
    // to (0, -5). That is the point of the arc at parameter pi/2.
    EXPECT_TRUE(img.Inked(0, -5));
    EXPECT_FALSE(img.Inked(0, 5));
}

TEST(DxfFidelity, HostileEllipsesLoseOnlyThemselves) {
    // The four records differ only in their ratio. 1e308 is itself a finite double, but multiplied
    // by the major axis of 10 it overflows to infinity, so a finite check of the ratio alone would
    // not catch it.
    const char* ratios[] = {"0", "-0.5", "nan", "1e308"};
    std::string body;
    for (const char* r : ratios)
        body += Groups({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, r}, {41, "0"}, {42, "6.3"}});
    body += Ellipse(0, 0, 5, 0, 1, 1e300, -1e300);  // parameters far out of range
    body += Ellipse(0, 0, 0, 0, 0.5, 0, 1);         // no major axis
    Image img("ellipse_bad.dxf", body);
    ASSERT_TRUE(img.Ok());
    size_t ellipses = 0;
    for (const auto& e : img.Drawing().entities) ellipses += e->type == TypeCode::Ellipse;
    EXPECT_EQ(ellipses, 1u) << "only the far-out parameters are drawable";
    const auto& refused = img.Drawing().notes.NotDrawnCounts();
    ASSERT_EQ(refused.count("ELLIPSE"), 1u);
    // The four bad ratios and the ellipse without a major axis. Together with the one entity kept
    // this accounts for all six records, so none vanishes without being counted.
    EXPECT_EQ(refused.at("ELLIPSE"), 5u);
}

TEST(DxfFidelity, EllipseWithRatioAboveOneDrawsTheCurveItStores) {
    // Major (0, 4), ratio 2: the stored "minor" axis is (-8, 0), so the
    // curve is 16 wide and 8 high; the arc from 0 to pi/2 runs from (0, 4)
    // to (-8, 0) through the upper left quarter.
    const double pi = 3.141592653589793;
    Image img("ellipse_ratio2.dxf", Ellipse(0, 0, 0, 4, 2, 0, pi / 2) + Ellipse(0, -12, 0, 3, 2, 0, 2 * pi));
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(0, 4));
    EXPECT_TRUE(img.Inked(-8, 0));
    // The middle of the sweep, about (-5.66, 2.83). It tells the stored curve from one that has
    // the right end points but runs through another quarter.
    EXPECT_TRUE(img.Inked(-8 * std::cos(pi / 4), 4 * std::sin(pi / 4)));
    EXPECT_FALSE(img.Inked(8, 0)) << "outside the sweep";
    EXPECT_FALSE(img.Inked(0, -4)) << "outside the sweep";
    // The whole one: 12 wide, 6 high about (0, -12).
    EXPECT_TRUE(img.Inked(6, -12));
    EXPECT_TRUE(img.Inked(-6, -12));
    EXPECT_TRUE(img.Inked(0, -9));
    EXPECT_FALSE(img.Inked(0, -12));
    // The body holds two ellipses, so the other four entities come from the image helper and stand
    // before them; that is why the first ellipse is at index 4. A change to what the helper adds
    // moves this index.
    ASSERT_EQ(img.Drawing().entities.size(), 6u);
    const auto& e = static_cast<const mmEllipse&>(*img.Drawing().entities[4]);
    // The stored axes have lengths 4 and 8. After normalising they have changed places, which
    // keeps the ratio of minor to major at or below 1.
    EXPECT_NEAR(std::hypot(e.majorX, e.majorY), 8, 1e-9) << "the longer axis is the major one";
    EXPECT_NEAR(std::hypot(e.minorX, e.minorY), 4, 1e-9);
    // Both ellipses have ratio 2, so each adds one to the note.
    EXPECT_EQ(img.Drawing().notes.NoteCounts().at(kEllipseNormalisedNote), 2u);
}

// Works on MakeEllipse directly, without a file, so the comparison is between coordinates rather
// than pixels and can use a tight tolerance.
TEST(EllipseEntity, NormalisingKeepsEveryPointOfTheCurve) {
    // Tilted major axes, both extrusion senses, ratios above 1: each point at
    // a stored parameter t is where the normalised ellipse puts t - pi/2.
    struct Case {
        double mx, my, nz, ratio;
    } cases[] = {{3, 1, 1, 1.5}, {-2, 5, -1, 3}, {0, 7, 1, 1000}};
    for (const Case& c : cases) {
        bool normalised = false;
        // The normal is (0, 0, nz), so a case with nz = -1 is seen from below. The last argument
        // reports whether the axes were exchanged, which must happen here since every ratio in the
        // table is above 1.
        auto e = MakeEllipse(1, 2, c.mx, c.my, 0, 0, 0, c.nz, c.ratio, 0.3, 2.0, &normalised);
        ASSERT_TRUE(e);
        EXPECT_TRUE(normalised);
        EXPECT_GE(std::hypot(e->majorX, e->majorY), std::hypot(e->minorX, e->minorY));
        for (double t : {0.3, 1.0, 2.0}) {
            // The stored curve: minor = ratio * (n x major).
            const double sx = 1 + std::cos(t) * c.mx + std::sin(t) * c.ratio * (-c.nz * c.my);
            // The cross product of (0, 0, nz) with (mx, my, 0) is (-nz * my, nz * mx, 0); the two
            // lines use its x and y.
            const double sy = 2 + std::cos(t) * c.my + std::sin(t) * c.ratio * (c.nz * c.mx);
            // With the old minor axis as the new major one and the negated old major axis as the
            // new minor one, cos(t - pi/2) = sin t and sin(t - pi/2) = -cos t give back the stored
            // sum term by term. Without the quarter turn of the parameter the arc would keep its
            // shape but cover the wrong sweep.
            const Vertex2 p = e->PointAt(t - 3.141592653589793 / 2);
            // The tolerance grows with the ratio because the coordinates do: major axis 7 and
            // ratio 1000 put points up to 7000 away from the centre.
            EXPECT_NEAR(p.x, sx, 1e-9 * c.ratio);
            EXPECT_NEAR(p.y, sy, 1e-9 * c.ratio);
        }
    }
}

TEST(DxfFidelity, HatchBoundedByEllipseEdgesFills) {
    // A solid hatch whose one path is a whole ellipse, and one whose path is
    // two clockwise halves.
    auto edge = [](double cx, double mx, double start, double end, int ccw) {
        // Edge type 72 = 3 is an elliptic arc. Unlike the ELLIPSE entity, the edge gives its start
        // and end in degrees, in groups 50 and 51, and its direction in 73, where 0 means
        // clockwise.
        return Groups({{72, "3"}, {10, std::to_string(cx)}, {20, "0"}, {11, std::to_string(mx)}, {21, "0"},
                       {40, "0.5"}, {50, std::to_string(start)}, {51, std::to_string(end)},
                       {73, std::to_string(ccw)}});
    };
    auto hatch = [](const std::string& edges, int count) {
        // Path flag 92 = 1 has no polyline bit, so the path is read as edges, and 93 must match
        // the number of edges passed in.
        return Groups({{0, "HATCH"}, {8, "0"}, {62, "5"}, {70, "1"}, {91, "1"}, {92, "1"},
                       {93, std::to_string(count)}}) +
               edges + Groups({{97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
    };
    Image img("hatch_ellipse.dxf",
              hatch(edge(-9, 8, 0, 360, 1), 1) + hatch(edge(9, 8, 0, 180, 0) + edge(9, 8, 180, 360, 0), 2));
    ASSERT_TRUE(img.Ok());
    for (double cx : {-9.0, 9.0}) {
        // Colour 5 is pure blue. White paper has blue at 255 too, so the red channel falling to 0
        // is what proves the fill.
        EXPECT_EQ(img.At(cx, 0).b, 255) << cx;
        EXPECT_EQ(img.At(cx, 0).r, 0) << cx;
        // Half axes are 8 and 4: 6 to the side and 3 upwards are inside, and 4.6 upwards is
        // outside.
        EXPECT_EQ(img.At(cx + 6, 0).r, 0) << cx;
        EXPECT_EQ(img.At(cx, 3).r, 0) << cx;
        EXPECT_TRUE(img.At(cx, 4.6).White()) << cx << ": beyond the minor axis";
    }
}

TEST(EllipseEntity, ChordsFollowTheImageScale) {
    auto e = MakeEllipse(0, 0, 10, 0, 0, 0, 0, 1, 0.5, 0, 0);
    ASSERT_TRUE(e);
    // Draws on a canvas that records shapes and returns the number of points in the stroke; 0
    // stands for anything other than exactly one stroke.
    auto count = [&](float scale) {
        RecordingCanvas c;
        BlockTable blocks;
        DrawingDatabase db;
        DrawPass pass(blocks, db.glyphs);
        e->Draw(c, pass, scale, 0, 0);
        const auto strokes = c.Of(RecordingCanvas::Op::Stroke);
        return strokes.size() == 1 ? strokes[0]->points.size() : size_t(0);
    };
    // The ellipse is 20 units wide: 2 pixels at scale 0.1, where a few chords are enough, and 2000
    // pixels at scale 100, where as few would show corners.
    EXPECT_LT(count(0.1f), 12u);
    EXPECT_GT(count(100.0f), 60u);
    // The segment count is capped however large the scale gets. An open run of n segments has n +
    // 1 points, hence the added one.
    EXPECT_LE(count(1e6f), size_t(mmEllipse::kMaxSegments + 1));
}

TEST(DxfFidelity, FrozenAndOffLayersAreNotDrawnNorInsideBlocks) {
    using dxftest::Section;
    // A layer is frozen by bit 1 of its flags and switched off by a negative colour number, so the
    // two hidden layers below take different paths to the same result.
    auto layer = [](const char* name, const char* color, const char* flags) {
        return Groups({{0, "LAYER"}, {2, name}, {70, flags}, {62, color}});
    };
    const std::string tables =
        Section("TABLES", Groups({{0, "TABLE"}, {2, "LAYER"}}) + layer("0", "7", "0") + layer("FROZEN", "1", "1") +
                              layer("OFF", "-3", "0") + layer("SHOWN", "5", "0") + Groups({{0, "ENDTAB"}}));
    // Serves for model space and for the block's contents. The line spans x from -15 to -5, so
    // model-space copies are probed at x = -10.
    auto line = [](const char* layerName, double y) {
        return Groups({{0, "LINE"}, {8, layerName}, {10, "-15"}, {20, std::to_string(y)}, {11, "-5"},
                       {21, std::to_string(y)}});
    };
    // The block: a line on the frozen layer and one on layer 0, placed by a
    // reference on a shown layer.
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}}) + line("FROZEN", -10) +
                              line("0", -12) + Groups({{0, "ENDBLK"}}));
    const std::string entities = line("FROZEN", 10) + line("OFF", 8) + line("SHOWN", 6) +
                                 Groups({{0, "INSERT"}, {8, "SHOWN"}, {2, "B"}, {10, "20"}, {20, "0"}});
    Image img("frozen.dxf", entities, tables + blocks);
    ASSERT_TRUE(img.Ok());
    EXPECT_FALSE(img.Inked(-10, 10)) << "frozen";
    EXPECT_FALSE(img.Inked(-10, 8)) << "off";
    EXPECT_TRUE(img.Inked(-10, 6)) << "shown";
    // The reference at x = 20 moves the block's lines to the span from 5 to 15, so they are probed
    // at x = 10. The reference's own layer is shown; only the layer of the line inside can hide
    // it.
    EXPECT_FALSE(img.Inked(10, -10)) << "frozen, inside the block";
    EXPECT_TRUE(img.Inked(10, -12)) << "layer 0 inside the block";
}

TEST(DxfFidelity, TrueColourTakesPrecedenceOverTheIndex) {
    using dxftest::Section;
    // The layer carries index 1, red, as well as a true colour, so the lower band shows which of
    // the two an entity coloured by its layer takes.
    const std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "TC"}, {70, "0"}, {62, "1"},
                          {420, std::to_string(0x20A040)}, {0, "ENDTAB"}}));
    auto band = [](double y, const std::string& extra) {
        // A short fat band of lines, so the colour is read off solid pixels.
        std::string s;
        for (int k = 0; k < 10; ++k)
            s += Groups({{0, "LINE"}}) + extra +
                 Groups({{10, "-10"}, {20, std::to_string(y + 0.02 * k)}, {11, "10"}, {21, std::to_string(y + 0.02 * k)}});
        return s;
    };
    // Group 420 packs the colour as red, green, blue from the high byte down, so 0x123456 must
    // come out as 0x12, 0x34, 0x56. A swap of red and blue on the way to the image would show
    // here.
    Image img("truecolour.dxf",
              band(5, Groups({{8, "0"}, {62, "1"}, {420, std::to_string(0x123456)}})) + band(-5, Groups({{8, "TC"}})),
              tables);
    ASSERT_TRUE(img.Ok());
    // The bands cover y from 5 to 5.18 and from -5 to -4.82, so both probes sit near the middle of
    // one.
    const fidelity::Rgb a = img.At(0, 5.1), b = img.At(0, -4.9);
    EXPECT_EQ(a.r, 0x12);
    EXPECT_EQ(a.g, 0x34);
    EXPECT_EQ(a.b, 0x56);
    EXPECT_EQ(b.r, 0x20) << "the layer's true colour";
    EXPECT_EQ(b.g, 0xA0);
    EXPECT_EQ(b.b, 0x40);
}

TEST(DxfFidelity, ColourByBlockFollowsTheReferenceNestedToAnyDepth) {
    using dxftest::Section;
    // Colour 0 is by block: the lines have no colour of their own and wait for that of the
    // reference that places them.
    auto lines = [](double y) {
        std::string s;
        for (int k = 0; k < 10; ++k)
            s += Groups({{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "-3"}, {20, std::to_string(y + 0.02 * k)},
                         {11, "3"}, {21, std::to_string(y + 0.02 * k)}});
        return s;
    };
    // INNER holds lines by block; OUTER holds, by block, a reference to INNER.
    const std::string blocks = Section(
        "BLOCKS", Groups({{0, "BLOCK"}, {2, "INNER"}, {70, "0"}, {10, "0"}, {20, "0"}}) + lines(0) +
                      Groups({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "OUTER"}, {70, "0"}, {10, "0"}, {20, "0"},
                              {0, "INSERT"}, {8, "0"}, {62, "0"}, {2, "INNER"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}));
    // INNER is placed once directly with colour 1 and once through OUTER with colour 3. In the
    // second case the inner reference is by block itself, so green has to pass through two levels
    // to reach the lines.
    const std::string entities = Groups({{0, "INSERT"}, {8, "0"}, {62, "1"}, {2, "INNER"}, {10, "-10"}, {20, "0"},
                                         {0, "INSERT"}, {8, "0"}, {62, "3"}, {2, "OUTER"}, {10, "10"}, {20, "0"}});
    Image img("byblock.dxf", entities, blocks);
    ASSERT_TRUE(img.Ok());
    const fidelity::Rgb red = img.At(-10, 0.1), green = img.At(10, 0.1);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(green.r, 0);
    EXPECT_EQ(green.g, 255);
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees; a positive one
// runs counterclockwise from the start vertex to the end.
TEST(DxfFidelity, BulgedSegmentsAreDrawnAsTheirArcs) {
    // LWPOLYLINE (-15, 10) -> (-5, 10), bulge 1: the half circle below the
    // chord; POLYLINE (5, 10) -> (15, 10), bulge -1: the one above it.
    const std::string lw = Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "-15"}, {20, "10"},
                                   {42, "1"}, {10, "-5"}, {20, "10"}});
    const std::string pl = Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"},
                                   {10, "5"}, {20, "10"}, {42, "-1"}, {0, "VERTEX"}, {8, "0"}, {10, "15"},
                                   {20, "10"}, {0, "SEQEND"}});
    Image img("bulges.dxf", lw + pl);
    ASSERT_TRUE(img.Ok());
    // The chord is 10 long, so the half circle has radius 5 about (-10, 10) and its lowest point
    // is (-10, 5).
    EXPECT_TRUE(img.Inked(-10, 5)) << "midpoint of the arc";
    EXPECT_FALSE(img.Inked(-10, 10)) << "midpoint of the chord";
    // The point 45 degrees down to the right of the centre, about (-6.46, 6.46). It separates a
    // true arc from two straight segments through the midpoint.
    EXPECT_TRUE(img.Inked(-10 + 5 * 0.7071, 10 - 5 * 0.7071));
    EXPECT_TRUE(img.Inked(10, 15));
    EXPECT_FALSE(img.Inked(10, 10));
    EXPECT_FALSE(img.Inked(10, 5));
}

TEST(DxfFidelity, WidthsDrawAsBandsAndNarrowOnesStayLines) {
    // A constant width of 2; a band widening from 0 to 4; a width of a tenth
    // of a pixel.
    const std::string constant = Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {43, "2"}, {10, "-15"},
                                         {20, "-10"}, {10, "-5"}, {20, "-10"}});
    // Groups 40 and 41 on the first vertex are the widths at the start and the end of the segment
    // that leaves it.
    const std::string tapered =
        Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"}, {10, "5"}, {20, "-10"},
                {40, "0"}, {41, "4"}, {0, "VERTEX"}, {8, "0"}, {10, "15"}, {20, "-10"}, {0, "SEQEND"}});
    const std::string thin = Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {43, "0.003"}, {10, "-15"},
                                     {20, "5"}, {10, "-5"}, {20, "5"}});
    Image img("widths.dxf", constant + tapered + thin);
    ASSERT_TRUE(img.Ok());
    // Width 2 about y = -10 covers -11 to -9, so -10.8 and -9.2 are inside the band and -11.3 is
    // past its edge.
    EXPECT_TRUE(img.Inked(-10, -10.8, 0));
    EXPECT_TRUE(img.Inked(-10, -9.2, 0));
    EXPECT_FALSE(img.Inked(-10, -11.3, 0));
    // At x = 14 the width has grown to 4 * 9 / 10 = 3.6, which reaches down to y = -11.8. At x = 6
    // it is only 0.4, so the band ends at -10.2.
    EXPECT_TRUE(img.Inked(14, -11.5, 0)) << "wide end";
    EXPECT_FALSE(img.Inked(6, -10.5, 0)) << "narrow end";
    EXPECT_FALSE(img.Inked(16, -10, 1)) << "past the end";

    DrawingDatabase& db = img.Drawing();
    // The thin polyline is the last record of the body and is taken as the last entity, so nothing
    // may be added after it.
    const EntityPtr& line = db.entities.back();
    RecordingCanvas canvas;
    DrawPass pass(db.blocks, db.glyphs);
    // Drawn at the image's own scale, because the choice between a band and a line depends on the
    // width in pixels and not in drawing units.
    line->Draw(canvas, pass, float(img.Scale()), 0, 0);
    ASSERT_EQ(canvas.shapes.size(), 1u);
    EXPECT_EQ(canvas.shapes[0].op, RecordingCanvas::Op::Stroke) << "a tenth of a pixel wide: a line";
    EXPECT_EQ(canvas.shapes[0].points.size(), 2u);
}

TEST(DxfFidelity, HostileBulgesAndWidthsLoseOnlyTheirEffect) {
    std::string body;
    // Closed polylines of two vertices, with a width near the largest double on top of the bulge.
    // The bulge 1e-300 is a valid number so small that the radius it implies overflows.
    for (const char* b : {"1e308", "-1e308", "nan", "inf", "1e-300"})
        body += Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "1"}, {43, "1e308"}, {10, "-15"}, {20, "0"},
                        {42, b}, {10, "15"}, {20, "1"}});
    // A negative constant width together with start and end widths that are not finite, on an
    // otherwise ordinary segment.
    body += Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {43, "-3"}, {10, "0"}, {20, "0"},
                    {40, "nan"}, {41, "inf"}, {10, "1"}, {20, "1"}});
    Image img("bad_bulges.dxf", body);
    ASSERT_TRUE(img.Ok());
    // The midpoint of the straight segment from (-15, 0) to (15, 1): the geometry is still drawn
    // when its bulge and width are unusable.
    EXPECT_TRUE(img.Inked(0, 0.5));
}

// A SOLID lists its corners in a zigzag. Joined in file order they would give a bow tie whose left
// and right quarters stay empty, and the probes at (-14, -10) and (-6, -10) lie just there.
TEST(DxfFidelity, SolidsAndTracesAreFilledInTheirCornerOrder) {
    // Corners in file order 1, 2, 3, 4 of a square whose outline runs
    // 1, 2, 4, 3; a trace of three corners.
    const std::string solid = Groups({{0, "SOLID"}, {8, "0"}, {62, "1"}, {10, "-15"}, {20, "-15"}, {11, "-5"},
                                      {21, "-15"}, {12, "-15"}, {22, "-5"}, {13, "-5"}, {23, "-5"}});
    // The trace has no group 13, so it is the triangle (5, 5), (15, 5), (5, 15). Its long side is
    // the line x + y = 20, which has (7, 7) inside and (13, 13) outside.
    const std::string trace = Groups({{0, "TRACE"}, {8, "0"}, {62, "5"}, {10, "5"}, {20, "5"}, {11, "15"},
                                      {21, "5"}, {12, "5"}, {22, "15"}});
    Image img("solids.dxf", solid + trace);
    ASSERT_TRUE(img.Ok());
    for (double x : {-14.0, -10.0, -6.0})
        for (double y : {-14.0, -10.0, -6.0}) {
            EXPECT_EQ(img.At(x, y).r, 255) << x << "," << y;
            // Green at 0 is the telling check, since white paper also has red at 255.
            EXPECT_EQ(img.At(x, y).g, 0) << x << "," << y;
        }
    EXPECT_TRUE(img.At(-10, -4).White());
    EXPECT_EQ(img.At(7, 7).b, 255);
    EXPECT_EQ(img.At(7, 7).r, 0);
    EXPECT_TRUE(img.At(13, 13).White()) << "beyond the triangle's hypotenuse";
}

TEST(DxfFidelity, LineTypesDashLinesByTheirScalesAndContinuousStaysSolid) {
    using dxftest::Section;
    // The global scale multiplies the pattern lengths of every line type, and the entity's group
    // 48 multiplies them again.
    const std::string header = Section("HEADER", Groups({{9, "$LTSCALE"}, {40, "2"}}));
    const std::string ltypes =
        Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {73, "0"}, {40, "0"},
                {0, "LTYPE"}, {2, "Dashed"}, {70, "0"}, {73, "2"}, {40, "2"}, {49, "1"}, {74, "0"}, {49, "-1"},
                {74, "0"}, {0, "ENDTAB"}});
    // The layer names its line type in capitals while the table defines "Dashed", so the lookup
    // has to ignore case for the second line to be dashed at all.
    const std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "DL"}, {70, "0"}, {62, "7"},
                                       {6, "DASHED"}, {0, "ENDTAB"}});
    const std::string tables = Section("TABLES", ltypes + layers);
    auto line = [](double y, const std::string& extra) {
        return Groups({{0, "LINE"}}) + extra +
               Groups({{10, "-10"}, {20, std::to_string(y)}, {11, "10"}, {21, std::to_string(y)}});
    };
    // $LTSCALE 2: dashes of 2 and gaps of 2; the entity scale 0.5 halves them.
    const std::string entities = line(10, Groups({{8, "0"}, {6, "Dashed"}})) + line(5, Groups({{8, "DL"}})) +
                                 line(0, Groups({{8, "DL"}, {48, "0.5"}})) +
                                 line(-5, Groups({{8, "DL"}, {6, "Continuous"}}));
    Image img("linetypes.dxf", entities, tables, header);
    ASSERT_TRUE(img.Ok());
    for (double y : {10.0, 5.0}) {
        // Dashes start at the line's first point, x = -10: ink to -8, gap to -6, ink to -4, gap to
        // -2. The four probes are the middles of these stretches.
        EXPECT_TRUE(img.Inked(-9, y)) << y;
        EXPECT_FALSE(img.Inked(-7, y)) << y << ": the gap";
        EXPECT_TRUE(img.Inked(-5, y)) << y;
        EXPECT_FALSE(img.Inked(-3, y)) << y << ": the gap";
    }
    // Scale 2 * 0.5 = 1 gives ink from -10 to -9, a gap to -8 and ink again to -7.
    EXPECT_TRUE(img.Inked(-9.5, 0));
    EXPECT_FALSE(img.Inked(-8.5, 0)) << "the gap at half the scale";
    EXPECT_TRUE(img.Inked(-7.5, 0));
    // The entity names Continuous although its layer is dashed, so an explicit line type has to
    // win over the layer's. Steps of 1 from -9.5 would land in gaps if it did not.
    for (double x = -9.5; x < 10; x += 1) EXPECT_TRUE(img.Inked(x, -5, 1)) << x << ": continuous";
}

TEST(DxfFidelity, ByBlockLineTypesTakeThePatternOfTheirReference) {
    using dxftest::Section;
    // Dashes and gaps of 2 with no $LTSCALE in the file, so the pattern applies at its own length.
    const std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "Dashed"}, {70, "0"}, {73, "2"}, {40, "4"},
                          {49, "2"}, {74, "0"}, {49, "-2"}, {74, "0"}, {0, "ENDTAB"}}));
    // The block: one line of line type BYBLOCK from (0, 0) to (20, 0); and
    // an inner block placing it by block again.
    const std::string blocks = Section(
        "BLOCKS", Groups({{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "LINE"}, {8, "0"},
                          {6, "BYBLOCK"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"}, {0, "ENDBLK"}, {0, "BLOCK"},
                          {2, "OUTER"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {8, "0"}, {6, "BYBLOCK"},
                          {2, "B"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}}));
    // Dashed, continuous, by block through a dashed outer reference, and the
    // line itself outside any block.
    const std::string entities =
        Groups({{0, "INSERT"}, {8, "0"}, {6, "Dashed"}, {2, "B"}, {10, "-10"}, {20, "10"}}) +
        Groups({{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "-10"}, {20, "5"}}) +
        Groups({{0, "INSERT"}, {8, "0"}, {6, "Dashed"}, {2, "OUTER"}, {10, "-10"}, {20, "0"}}) +
        Groups({{0, "LINE"}, {8, "0"}, {6, "BYBLOCK"}, {10, "-10"}, {20, "-5"}, {11, "10"}, {21, "-5"}});
    Image img("byblock_linetypes.dxf", entities, tables + blocks);
    ASSERT_TRUE(img.Ok());
    // The block's line starts at x = -10 once placed, so ink runs to -8 and the gap to -6. The row
    // at y = 0 goes through OUTER, whose inner reference is by block and has to hand the pattern
    // on.
    for (double y : {10.0, 0.0}) {
        EXPECT_TRUE(img.Inked(-9, y)) << y;
        EXPECT_FALSE(img.Inked(-7, y)) << y << ": the gap of the reference's pattern";
        EXPECT_TRUE(img.Inked(-5, y)) << y;
    }
    // Two ways to stay solid: a reference without group 6, which follows its continuous layer, and
    // a by-block line in model space, which has no reference to take a pattern from.
    for (double y : {5.0, -5.0})
        for (double x = -9.5; x < 10; x += 1) EXPECT_TRUE(img.Inked(x, y, 1)) << x << "," << y << ": solid";
}

TEST(DxfFidelity, CirclesAndArcsAreDashedAlongTheirLength) {
    using dxftest::Section;
    const std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DOT2"}, {70, "0"}, {73, "2"}, {40, "1"},
                          {49, "0.5"}, {49, "-0.5"}, {0, "ENDTAB"}}));
    // The circumference is about 62.8, so a dash and gap of 0.5 each repeat nearly 63 times round
    // the circle.
    const std::string circle = Groups({{0, "CIRCLE"}, {8, "0"}, {6, "DOT2"}, {10, "0"}, {20, "0"}, {40, "10"}});
    Image img("dashed_circle.dxf", circle, tables);
    ASSERT_TRUE(img.Ok());
    // Round the circle in steps of a quarter dash: some points inked, some not.
    int inked = 0, blank = 0;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 2 * kPi / 400;
        (img.Inked(10 * std::cos(a), 10 * std::sin(a), 1) ? inked : blank) += 1;
    }
    // With equal dashes and gaps about half of the 400 points should be inked. The bound of 120
    // leaves room for points at the dash ends, yet a solid or an empty circle fails one of the two
    // checks.
    EXPECT_GT(inked, 120);
    EXPECT_GT(blank, 120);
}

TEST(DashBounds, ALongLineOfAFinePatternStopsDashingAtTheBound) {
    LinePatternTable table;
    // Index returns the position of a usable pattern. The calls after it get -1: for an element
    // that is not a number, for a pattern with no negative element, and for one element too many.
    const int32_t index = table.Index("FINE", {1e-6, -1e-6}, 1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(table.Index("BAD", {1, std::nan("")}, 1), -1);
    EXPECT_EQ(table.Index("SOLID", {1, 2}, 1), -1) << "no gap: solid";
    EXPECT_EQ(table.Index("TOO", std::vector<double>(LinePatternTable::kMaxElements + 1, -1), 1), -1);
    const CanvasPoint line[] = {{0, 0}, {1000, 0}};
    std::vector<CanvasPoint> dashes;
    DashSplitter(*table.At(index), 1e7).Split(line, 2, false, dashes);
    EXPECT_GT(dashes.size(), 1000u);
    // The output is a list of point pairs, two for each dash. The extra two allow for one closing
    // stretch from where dashing stops to the end of the line.
    EXPECT_LE(dashes.size(), 2u * DashSplitter::kMaxDashes + 2u);
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes.back().x, 1000.0f) << "the rest drawn solid";
}

namespace {

// A pattern hatch (70 = 0) of a polyline path through the points, with the
// given pattern groups after the path.
std::string PatternHatch(const std::vector<std::pair<double, double>>& points, const std::string& pattern,
                         const char* color = "5") {
    // Path flag 92 = 2 marks a polyline path, 72 = 0 says that its vertices have no bulges and 73
    // = 1 that it is closed, so the points are given without repeating the first. Group 93
    // announces how many follow.
    std::string s = Groups({{0, "HATCH"}, {8, "0"}, {62, color}, {2, "USER"}, {70, "0"}, {71, "0"}, {91, "1"},
                            {92, "2"}, {72, "0"}, {73, "1"}, {93, std::to_string(points.size())}});
    for (const auto& p : points) s += Groups({{10, std::to_string(p.first)}, {20, std::to_string(p.second)}});
    // The pattern groups must stand between 76 and the seed count 98, and the caller supplies 78,
    // the number of line families, at their head. An empty pattern leaves a hatch with no families
    // at all.
    return s + Groups({{97, "0"}, {75, "0"}, {76, "1"}}) + pattern + Groups({{98, "0"}});
}

// One family of parallel lines through the origin: 53 is the direction in degrees, 45 and 46 are
// the step from one line to the next, and 79 gives the number of dash lengths that follow. No
// lengths means unbroken lines.
std::string Family(double angle, double offsetX, double offsetY, const std::vector<double>& dashes) {
    std::string s = Groups({{53, std::to_string(angle)}, {43, "0"}, {44, "0"}, {45, std::to_string(offsetX)},
                            {46, std::to_string(offsetY)}, {79, std::to_string(dashes.size())}});
    for (double d : dashes) s += Groups({{49, std::to_string(d)}});
    return s;
}

}  // namespace

TEST(DxfFidelity, PatternHatchDrawsItsLinesInsideTheBoundaryOnly) {
    // A triangle hatched by horizontal lines 2 apart; a square of lines a
    // thousandth apart (a light fill); a square of a pattern without lines.
    const std::string lines = Groups({{52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}}) + Family(0, 0, 2, {});
    // At this spacing dozens of lines fall on one pixel, so they cannot be told apart in the image
    // and a light tint stands for them.
    const std::string fine = Groups({{78, "1"}}) + Family(0, 0, 0.001, {});
    Image img("pattern.dxf", PatternHatch({{-18, -9}, {-2, -9}, {-18, 7}}, lines) +
                                 PatternHatch({{2, -9}, {18, -9}, {18, 7}, {2, 7}}, fine, "1") +
                                 PatternHatch({{-18, 10}, {-2, 10}, {-2, 18}, {-18, 18}}, ""));
    ASSERT_TRUE(img.Ok());
    // The family passes through the origin with a step of 2, so its lines lie on even y: 0 and -4
    // carry ink and -3 is midway between two of them.
    EXPECT_TRUE(img.Inked(-14, 0, 1)) << "a pattern line inside";
    EXPECT_TRUE(img.Inked(-14, -4, 1));
    EXPECT_FALSE(img.Inked(-14, -3)) << "between the lines";
    // The triangle's long side is the line x + y = -11. The point (-4, 0) is on a pattern line but
    // has the sum -4, so it must have been clipped away.
    EXPECT_FALSE(img.Inked(-4, 0)) << "the line, past the triangle's hypotenuse";
    EXPECT_FALSE(img.Inked(-4, 4)) << "inside the box, outside the triangle";
    const fidelity::Rgb light = img.At(10, 0);
    // Red stays at 255 both in the ink and in the paper. Green tells the strength of the tint: 0
    // would be solid red, 255 untouched paper, and about 128 is half of each.
    EXPECT_EQ(light.r, 255);
    EXPECT_GT(light.g, 100) << "red halfway to white";
    EXPECT_LT(light.g, 160);
    EXPECT_TRUE(img.Inked(-10, 10, 1)) << "the boundary of a pattern without lines";
    EXPECT_FALSE(img.Inked(-10, 14)) << "and nothing inside it";
}

TEST(DxfFidelity, DashedPatternLinesLeaveTheirGapsUnpainted) {
    // Vertical lines 4 apart, dashes of 1 and gaps of 1 from y = 0.
    const std::string dashed = Groups({{78, "1"}}) + Family(90, -4, 0, {1, -1});
    // The step of (-4, 0) puts the lines on multiples of 4 in x. Along them ink covers y from 0 to
    // 1 and from 2 to 3, with a gap between 1 and 2, so (4, 2.5) also checks that the neighbouring
    // line keeps the same phase.
    Image img("pattern_dashed.dxf", PatternHatch({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, dashed));
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(0, 0.5, 1));
    EXPECT_FALSE(img.Inked(0, 1.5, 1)) << "a gap";
    EXPECT_TRUE(img.Inked(4, 2.5, 1));
    EXPECT_FALSE(img.Inked(2, 0.5)) << "between the lines";
}

TEST(DxfFidelity, ASolidHatchOverAPatternHatchFillsTheOverlap) {
    // A square of horizontal lines 4 apart, then a solid red hatch over its
    // right half and beyond: the solid fills all of its area, the part over
    // the pattern's boundary (between the pattern's lines) as well.
    const std::string lines = Groups({{78, "1"}}) + Family(0, 0, 4, {});
    const std::string solid = Groups({{0, "HATCH"}, {8, "0"}, {62, "1"}, {2, "SOLID"}, {70, "1"}, {71, "0"},
                                      {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "-5"},
                                      {10, "15"}, {20, "-5"}, {10, "15"}, {20, "5"}, {10, "0"}, {20, "5"}, {97, "0"},
                                      {75, "0"}, {76, "1"}, {98, "0"}});
    Image img("pattern_then_solid.dxf", PatternHatch({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, lines) + solid);
    ASSERT_TRUE(img.Ok());
    // Pattern lines lie on multiples of 4, so y = 2 is midway between two of them.
    EXPECT_FALSE(img.Inked(-5, 2)) << "between the pattern's lines, left of the solid";
    // The solid covers x from 0 to 15 and y from -5 to 5, while the pattern's square ends at x =
    // 10. The column at 12 is therefore solid alone and the others lie over the pattern.
    for (double x : {2.0, 5.0, 8.0, 12.0})
        for (double y : {-3.0, -1.0, 1.0, 3.0}) {
            const fidelity::Rgb c = img.At(x, y);
            EXPECT_EQ(c.r, 255) << x << ", " << y;
            EXPECT_EQ(c.g, 0) << x << ", " << y << ": filled";
            EXPECT_EQ(c.b, 0) << x << ", " << y;
        }
    // Inside the pattern's square but above the solid's top edge at 5, so neither hatch may put
    // ink here.
    EXPECT_FALSE(img.Inked(5, 7)) << "above the solid, between the lines";
}

TEST(DxfFidelity, EntityLineweightTakesPrecedenceOverTheLayers) {
    using dxftest::Section;
    const std::string tables = Section("TABLES", Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "W"}, {70, "0"},
                                                         {62, "7"}, {370, "50"}, {0, "ENDTAB"}}));
    // The special weights are -1 for by layer, -2 for by block and -3 for the default; other
    // values are hundredths of a millimetre.
    auto line = [](double y, const char* weight) {
        return Groups({{0, "LINE"}, {8, "W"}, {370, weight}, {10, "-10"}, {20, std::to_string(y)}, {11, "10"},
                       {21, std::to_string(y)}});
    };
    // 1 mm, by layer (0.5 mm), default, by block, and a weight no file holds.
    Image img("weights.dxf", line(10, "100") + line(5, "-1") + line(0, "-3") + line(-5, "-2") + line(-10, "99999"),
              tables);
    ASSERT_TRUE(img.Ok());
    std::vector<uint32_t> widths;
    const LayerRecord* w = img.Drawing().LayerNamed("W");
    ASSERT_NE(w, nullptr);
    // Filtering by layer W leaves out the entities that the image helper adds by itself.
    for (const EntityPtr& e : img.Drawing().entities)
        if (e->layer == w->number) widths.push_back(e->lineWidth);
    // Tenths of a millimetre become pixels: 100 gives 10, and by layer gives 5 from the layer's
    // 50. By block outside a block falls back on the layer, and 99999 ends at 21, the width of the
    // largest standard weight, 211.
    EXPECT_EQ(widths, (std::vector<uint32_t>{10, 5, 1, 5, 21}));
    // The 10 px line is inked 4 px above and below its axis; the default one is not.
    const double px = 1 / img.Scale();
    EXPECT_TRUE(img.Inked(0, 10 + 4 * px, 0));
    EXPECT_TRUE(img.Inked(0, 10 - 4 * px, 0));
    EXPECT_FALSE(img.Inked(0, 0 + 4 * px, 0));
}

TEST(DxfFidelity, PatternAfterASplineEdgeIsKept) {
    // One path: a spline edge from (-5, 0) over the top to (5, 0), then a
    // line back; the pattern follows the path.
    std::string body = Groups({{0, "HATCH"}, {8, "0"}, {2, "USER"}, {70, "0"}, {71, "0"}, {91, "1"}, {92, "0"},
                               {93, "2"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"}});
    // The knots number control points + degree + 1 = 4 + 3 + 1 = 8. Four equal ones at both ends
    // make the curve start and end on its outer control points, so it meets the line edge that
    // follows.
    for (int k : {0, 0, 0, 0, 1, 1, 1, 1}) body += Groups({{40, std::to_string(k)}});
    for (auto p : {std::pair<int, int>{-5, 0}, {-5, 8}, {5, 8}, {5, 0}})
        body += Groups({{10, std::to_string(p.first)}, {20, std::to_string(p.second)}});
    // The line edge from (5, 0) to (-5, 0) closes the path. The pattern groups come right after
    // it, so a reader that loses its place in the spline's knots or points would misread them or
    // drop them.
    body += Groups({{72, "1"}, {10, "5"}, {20, "0"}, {11, "-5"}, {21, "0"}, {97, "0"}, {75, "0"}, {76, "1"},
                    {52, "0"}, {41, "1"}, {77, "0"}, {78, "2"}});
    body += Family(0, 0, 1, {}) + Family(90, -1, 0, {1, -1}) + Groups({{98, "0"}});
    Image img("pattern_spline.dxf", body);
    ASSERT_TRUE(img.Ok());
    const mmHatch* hatch = nullptr;
    for (const EntityPtr& e : img.Drawing().entities)
        if (e->type == TypeCode::Hatch) hatch = static_cast<const mmHatch*>(e.get());
    ASSERT_NE(hatch, nullptr);
    EXPECT_FALSE(hatch->solid);
    // Both families have to survive, the second one with its dash and gap, which shows that
    // reading stayed in step to the end of the record.
    ASSERT_EQ(hatch->pattern.lines.size(), 2u);
    EXPECT_EQ(hatch->pattern.lines[1].dashes.size(), 2u);
    // The curve peaks at (0, 6), so (0.5, 3) is inside. It lies midway between the vertical lines,
    // so the ink there is that of the horizontal line y = 3.
    EXPECT_TRUE(img.Inked(0.5, 3, 1)) << "a pattern line inside";
}

TEST(DxfFidelity, ExtrusionsPlaceCirclesArcsAndPolylinesThroughTheirObjectCoordinates) {
    const double pi = kPi;
    // For the normal (0, 0, -1) the arbitrary axis rule gives the object x axis (-1, 0, 0) and y
    // axis (0, 1, 0), so an object point (x, y) lies at (-x, y) on the plan.
    auto below = Groups({{210, "0"}, {220, "0"}, {230, "-1"}});
    // Seen from below: a circle at object x 10 lies at plan x -10; an arc
    // from 0 to 90 degrees runs from 180 to 90 on the plan; an LWPOLYLINE
    // is mirrored with its bulges. Tilted about x by 60 degrees, a circle of
    // radius 4 at the origin is an ellipse of half height 2.
    const std::string circle =
        Groups({{0, "CIRCLE"}, {8, "0"}, {10, "10"}, {20, "10"}, {40, "2"}}) + below;
    const std::string arc = Groups({{0, "ARC"}, {8, "0"}, {10, "10"}, {20, "-10"}, {40, "3"}, {50, "0"}, {51, "90"}}) +
                            below;
    const std::string lw = Groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "5"}, {20, "0"}, {42, "1"},
                                   {10, "15"}, {20, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}});
    // The normal is tilted by 60 degrees, and its z of 0.5 is the cosine of that angle. Seen from
    // above the height shrinks by this factor, from 4 to 2, while the width along x stays 4.
    const std::string tilted = Groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "4"}, {210, "0"},
                                       {220, std::to_string(-std::sin(pi / 3))}, {230, "0.5"}});
    Image img("extrusion.dxf", circle + arc + lw + tilted);
    ASSERT_TRUE(img.Ok());
    // The centre (10, 10) goes to (-10, 10), and with radius 2 the leftmost point is at x = -12.
    EXPECT_TRUE(img.Inked(-12, 10)) << "the mirrored circle, left of the axis";
    EXPECT_FALSE(img.Inked(8, 10)) << "nothing where the circle's own x would put it";
    // The arc's start is the object point (13, -10) and its end is (10, -7); mirrored they are
    // (-13, -10) and (-10, -7).
    EXPECT_TRUE(img.Inked(-13, -10)) << "the arc's start, at 180 degrees";
    EXPECT_TRUE(img.Inked(-10, -7)) << "its end, at 90 degrees";
    EXPECT_FALSE(img.Inked(-7, -10)) << "nothing at 0 degrees";
    // The bulge's arc stays below its mirrored chord (-5, 0) -> (-15, 0),
    // which it does only when it turns the other way.
    EXPECT_TRUE(img.Inked(-10, -5)) << "the mirrored bulge, below the chord";
    EXPECT_FALSE(img.Inked(-10, 5));
    EXPECT_TRUE(img.Inked(4, 0)) << "the tilted circle keeps its width";
    EXPECT_TRUE(img.Inked(0, 2)) << "and is half as tall";
    EXPECT_FALSE(img.Inked(0, 4));
}

TEST(DxfFidelity, MirroringExtrusionsPutTextsInsertsHatchesAndSolidsOnTheMirroredSide) {
    using dxftest::Section;
    const std::string below = Groups({{210, "0"}, {220, "0"}, {230, "-1"}});
    // The mark's circle sits off the base point at (3, 0), so a reference that is mirrored in
    // position but not in rotation or offset puts it in the wrong place.
    const std::string mark =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "MARK"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"},
                                  {8, "0"}, {10, "3"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}}));
    // Points that must carry ink and points that must not. The empty ones include places where the
    // entity would land if it were not mirrored, and pixels is handed to the probe for both lists.
    struct Case {
        const char* name;
        std::string entities, blocks;
        std::vector<std::pair<double, double>> inked, empty;
        int pixels;
    };
    // Used for the turned insert: the offset (3, 0) at 30 degrees is (3 * c30, 3 * s30), about
    // (2.6, 1.5), so the first circle's centre is at object x 12.6 and plan x -12.6. The probes
    // add 1 to reach the circle's rightmost point. The second column is 6 further along the turned
    // row, at distance 9.
    const double c30 = std::cos(kPi / 6), s30 = 0.5;
    const Case cases[] = {
        // Left justified at object (5, 2): the ink runs left from (-5, 2).
        // Right justified at (5, -6): the mirror of ink that ends there
        // starts there on the plan. Aligned from (5, -18) to (15, -18): it
        // fills -15 to -5, upright.
        {"text",
         Groups({{0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "2"}, {40, "3"}, {1, "HHHH"}}) + below +
             Groups({{0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "-6"}, {11, "5"}, {21, "-6"}, {40, "3"}, {1, "HHHH"},
                     {72, "2"}}) +
             below +
             Groups({{0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "-18"}, {11, "15"}, {21, "-18"}, {40, "3"},
                     {1, "HHHH"}, {72, "3"}}) +
             below,
         "",
         {{-9, 3.5}, {-2, -4.5}, {-11.25, -16.75}, {-6.25, -16.75}},
         {{9, 3.5}, {-9, -4.5}, {9, -4.5}, {10, -16.5}, {-10, -19.5}},
         8},
        // A multi-line text's insertion point is in world coordinates; seen
        // from below, its line runs left of it.
        {"mtext",
         Groups({{0, "MTEXT"}, {8, "0"}, {10, "5"}, {20, "-14"}, {40, "3"}, {71, "7"}, {1, "HHHH"}}) + below, "",
         {{1, -12.5}},
         {{9, -12.5}, {-10, -12.5}},
         8},
        // A circle at (3, 0) of a block placed at object (10, 0) turned 30
        // degrees, two columns 6 apart.
        {"insert",
         Groups({{0, "INSERT"}, {8, "0"}, {2, "MARK"}, {10, "10"}, {20, "0"}, {50, "30"}, {70, "2"}, {44, "6"}}) +
             below,
         mark,
         {{-(10 + 3 * c30) + 1, 3 * s30}, {-(10 + 9 * c30) + 1, 9 * s30}},
         {{-(10 + 3 * c30), 3 * s30}, {10 + 3 * c30 + 1, 3 * s30}, {10 + 9 * c30 + 1, 9 * s30}},
         2},
        // A solid hatch of one circular arc edge about (10, 10).
        {"hatch",
         Groups({{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}) + below +
             Groups({{2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "2"}, {10, "10"},
                     {20, "10"}, {40, "3"}, {50, "0"}, {51, "360"}, {73, "1"}, {97, "0"}, {75, "0"}, {76, "1"},
                     {98, "0"}}),
         "",
         {{-10, 10}, {-8, 10}},
         {{10, 10}, {-6, 10}},
         2},
        {"solid",
         Groups({{0, "SOLID"}, {8, "0"}, {10, "5"}, {20, "5"}, {11, "15"}, {21, "5"}, {12, "5"}, {22, "15"},
                 {13, "15"}, {23, "15"}}) +
             below,
         "",
         {{-10, 10}, {-6, 6}},
         {{10, 10}, {-3, 10}},
         2},
    };
    for (const Case& c : cases) {
        // The case name goes into the file name, so the cases do not overwrite each other's
        // drawing.
        Image img(std::string("mirror_") + c.name + ".dxf", c.entities, c.blocks);
        ASSERT_TRUE(img.Ok()) << c.name;
        for (const auto& p : c.inked) EXPECT_TRUE(img.Inked(p.first, p.second, c.pixels)) << c.name << " " << p.first << "," << p.second;
        for (const auto& p : c.empty) EXPECT_FALSE(img.Inked(p.first, p.second, c.pixels)) << c.name << " " << p.first << "," << p.second;
    }
}

TEST(DxfFidelity, MirroringExtrusionTurnsAHatchPatternWithItsBoundary) {
    // A pattern of one family at 30 degrees through object (1, 0): on the
    // plan it runs at 150 degrees through (-1, 0).
    const std::string hatch =
        Groups({{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "-1"},
                {2, "USER"}, {70, "0"}, {71, "0"}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "5"},
                {20, "5"}, {10, "15"}, {20, "5"}, {10, "15"}, {20, "15"}, {10, "5"}, {20, "15"}, {97, "0"},
                {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}, {53, "30"}, {43, "1"}, {44, "0"},
                {45, "0"}, {46, "1"}, {79, "0"}, {98, "0"}});
    Image img("mirror_pattern.dxf", hatch);
    ASSERT_TRUE(img.Ok());
    const mmHatch* h = nullptr;
    for (const EntityPtr& e : img.Drawing().entities)
        if (e->type == TypeCode::Hatch) h = static_cast<const mmHatch*>(e.get());
    ASSERT_NE(h, nullptr);
    // The boundary runs from 5 to 15 on both axes, so its centre is (10, 10) on the object plane
    // and (-10, 10) on the plan.
    EXPECT_NEAR(h->AnchorX(), -10, 1e-9) << "the boundary's centre, mirrored";
    EXPECT_NEAR(h->AnchorY(), 10, 1e-9);
    ASSERT_EQ(h->pattern.lines.size(), 1u);
    const HatchPatternLine& l = h->pattern.lines[0];
    // Mirroring x turns a direction of 30 degrees into 180 - 30 = 150. The remainder accepts the
    // same direction written a full turn off, such as -210.
    EXPECT_NEAR(std::remainder(l.angle - 150, 360), 0, 1e-9);
    // The base point is stored relative to the anchor, so the anchor is added back: 9 + (-10) = -1
    // across, and -10 + 10 = 0 upwards.
    EXPECT_NEAR(l.baseX + h->AnchorX(), -1, 1e-9);
    EXPECT_NEAR(l.baseY + h->AnchorY(), 0, 1e-9);
}

TEST(DxfFidelity, ArrayInsertsDrawEveryCopy) {
    using dxftest::Section;
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "DOT"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"}, {8, "0"},
                                  {10, "0"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}}));
    // 4 x 4 copies of a circle of radius 1, 8 apart, from (-12, -12).
    const std::string grid = Groups({{0, "INSERT"}, {8, "0"}, {2, "DOT"}, {10, "-12"}, {20, "-12"}, {70, "4"},
                                     {71, "4"}, {44, "8"}, {45, "8"}});
    Image img("minsert.dxf", grid, blocks);
    ASSERT_TRUE(img.Ok());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double x = -12 + 8 * c, y = -12 + 8 * r;
            // The rightmost point of the copy's outline; the empty centre in the next check shows
            // that the circle is drawn as a curve and not filled.
            EXPECT_TRUE(img.Inked(x + 1, y, 1)) << c << "," << r;
            EXPECT_FALSE(img.Inked(x, y)) << "the centre of copy " << c << "," << r;
        }
    // Midway between the rows at y = -12 and y = -4. The circles of radius 1 there end at -11 and
    // -5.
    EXPECT_FALSE(img.Inked(-4 + 0.0, -8)) << "between the copies";
    size_t refs = 0;
    for (const EntityPtr& e : img.Drawing().entities) refs += e->type == TypeCode::BlockRef;
    // The array stays a single entity with its counts, and the copies exist only while drawing.
    EXPECT_EQ(refs, 1u) << "one reference, drawn 16 times";
}

TEST(DxfFidelity, HugeArraysStayInsideTheWorkBudget) {
    using dxftest::Section;
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "DOT"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"}, {8, "0"},
                                  {10, "0"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}}));
    std::string body;
    // Each reference asks for 32767 * 99999 copies, about 3.3 billion, and there are four of them,
    // so a limit that starts afresh for each reference is tested as well. The row spacing of 1e300
    // also throws nearly all rows far outside any usable range.
    for (int i = 0; i < 4; ++i)
        body += Groups({{0, "INSERT"}, {8, "0"}, {2, "DOT"}, {10, "0"}, {20, "0"}, {70, "32767"}, {71, "99999"},
                        {44, "0.001"}, {45, "1e300"}});
    Image img("minsert_huge.dxf", body, blocks);
    EXPECT_TRUE(img.Ok()) << "a drawing, however many copies it asks for";
}

TEST(DxfFidelity, RaysAndConstructionLinesCrossTheFrameWithoutWideningIt) {
    // A ray from the origin up and to the right at 45 degrees; a
    // construction line along y = -15 both ways.
    const std::string ray = Groups({{0, "RAY"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    // Group 11 is a direction and not a second point: the line passes through (0, -15) and runs
    // along x.
    const std::string xline = Groups({{0, "XLINE"}, {8, "0"}, {10, "0"}, {20, "-15"}, {11, "1"}, {21, "0"}});
    Image img("rays.dxf", ray + xline);
    // Neither entity has finite extents. Were they counted, the drawing's box would grow and with
    // it the scale and the size of the image.
    ASSERT_TRUE(img.Ok()) << "the frame is the drawing's, 1460 px wide";
    EXPECT_TRUE(img.Inked(10, 10, 1));
    EXPECT_TRUE(img.Inked(21.5, 21.5, 1)) << "on past the frame to the image's edge";
    EXPECT_FALSE(img.Inked(-10, -10)) << "a ray goes one way only";
    // Checked on both sides of its base point, since a construction line runs both ways where a
    // ray has one end.
    EXPECT_TRUE(img.Inked(-21.5, -15, 1));
    EXPECT_TRUE(img.Inked(21.5, -15, 1));
}
