// The ends and joins of wide strokes: the pieces WideStroke builds for each
// join, and the header's $ENDCAPS and $JOINSTYLE in the image and in the
// vector file of the same drawing.
#include "render/WideStroke.h"
#include "tests/dxf/FidelityImage.h"
#include "view/VectorFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using dxftest::Groups;
using dxftest::Section;

namespace {

// Whether a point lies inside any of the convex pieces.
bool Covered(const std::vector<CanvasPoint>& points, const std::vector<size_t>& ends, double x, double y) {
    size_t from = 0;
    for (size_t end : ends) {
        bool left = false, right = false;
        for (size_t i = from; i < end; ++i) {
            const CanvasPoint& a = points[i];
            const CanvasPoint& b = points[i + 1 < end ? i + 1 : from];
            const double c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            left = left || c > 0;
            right = right || c < 0;
        }
        if (!(left && right)) return true;
        from = end;
    }
    return false;
}

std::string HeaderOf(int endCaps, int joinStyle) {
    return Section("HEADER", Groups({{9, "$ENDCAPS"}, {280, std::to_string(endCaps)}, {9, "$JOINSTYLE"},
                                     {280, std::to_string(joinStyle)}}));
}

// A polyline of lineweight 2.11 mm (21 pixels at the test's scale) from
// (-10, 0) to (0, 0) and up to (0, 10).
std::string Corner() {
    return Groups({{0, "LWPOLYLINE"}, {8, "0"}, {370, "211"}, {90, "3"}, {70, "0"}, {10, "-10"}, {20, "0"},
                   {10, "0"}, {20, "0"}, {10, "0"}, {20, "10"}});
}

}  // namespace

TEST(PenEnds, JoinsAsThePenSays) {
    // A right angle 4 wide at (10, 0): the mitre reaches the outer corner
    // (12, -2); the bevel and the disc stop short of it; all cover the
    // inside of the turn near the corner.
    struct Case {
        LineJoin join;
        bool corner;
    };
    const std::vector<CanvasPoint> p = {{0, 0}, {10, 0}, {10, 10}};
    for (const Case& c : {Case{LineJoin::Miter, true}, Case{LineJoin::Bevel, false}, Case{LineJoin::Round, false}}) {
        SCOPED_TRACE(int(c.join));
        std::vector<CanvasPoint> points;
        std::vector<size_t> ends;
        WideStroke(Affine2D{}, 4, LineCap::Butt, c.join).Append(p.data(), p.size(), false, points, ends);
        EXPECT_EQ(Covered(points, ends, 11.8, -1.8), c.corner);
        EXPECT_TRUE(Covered(points, ends, 10.9, -0.9));
        EXPECT_FALSE(Covered(points, ends, 12.2, -2.2));
    }
    // A turn almost back on itself: the mitre would reach past the limit,
    // so it is bevelled and nothing lies far beyond the corner.
    const std::vector<CanvasPoint> sharp = {{0, 0}, {10, 0}, {0, 0.5}};
    std::vector<CanvasPoint> points;
    std::vector<size_t> ends;
    WideStroke(Affine2D{}, 4, LineCap::Butt, LineJoin::Miter).Append(sharp.data(), sharp.size(), false, points, ends);
    double maxX = 0;
    for (const CanvasPoint& q : points) maxX = std::max(maxX, double(q.x));
    EXPECT_LT(maxX, 12.5);
}

TEST(PenEnds, HeaderValuesMakeThePens) {
    struct Case {
        int endCaps, joinStyle;
        LineCap cap;
        LineJoin join;
    };
    for (const Case& c : {Case{0, 0, LineCap::Butt, LineJoin::Round}, Case{1, 1, LineCap::Round, LineJoin::Round},
                          Case{2, 2, LineCap::Square, LineJoin::Miter}, Case{3, 3, LineCap::Square, LineJoin::Bevel},
                          Case{7, -1, LineCap::Butt, LineJoin::Round}}) {
        const PenEnds e = PenEnds::FromHeader(c.endCaps, c.joinStyle);
        EXPECT_EQ(e.cap, c.cap) << c.endCaps;
        EXPECT_EQ(e.join, c.join) << c.joinStyle;
    }
}

TEST(PenEnds, TheImageDrawsTheHeadersEndsAndJoins) {
    // Round ends reach past the start (-10, 0); a mitred corner fills the
    // outer corner at (0.3, -0.3) (half the width is 0.32 units); the
    // default (butt ends, round joins) does neither.
    fidelity::Image plain("ends_default.dxf", Corner());
    fidelity::Image shaped("ends_round_mitre.dxf", Corner(), "", HeaderOf(1, 2));
    ASSERT_TRUE(plain.Ok());
    ASSERT_TRUE(shaped.Ok());
    EXPECT_EQ(shaped.Drawing().penEnds.cap, LineCap::Round);
    EXPECT_EQ(shaped.Drawing().penEnds.join, LineJoin::Miter);
    EXPECT_TRUE(shaped.Inked(-10.2, 0, 0));
    EXPECT_FALSE(plain.Inked(-10.2, 0, 0));
    EXPECT_TRUE(shaped.Inked(0.28, -0.28, 0));
    EXPECT_FALSE(plain.Inked(0.28, -0.28, 0));
    EXPECT_TRUE(plain.Inked(-5, 0, 0));
}

TEST(PenEnds, TheVectorFileStrokesWithTheSamePen) {
    const auto path = dxftest::WriteFile("ends_vector.dxf",
                                         dxftest::Dxf(HeaderOf(1, 3) + Section("ENTITIES", Corner())));
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, path.wstring()));
    const std::filesystem::path svg = std::filesystem::path(path).replace_extension(".svg");
    std::string error;
    ASSERT_TRUE(WriteVectorFile(db, svg.string(), VectorFormat::Svg, {}, error)) << error;
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(svg);
    std::filesystem::remove(path);
    EXPECT_NE(text.str().find("stroke-linecap:round"), std::string::npos);
    EXPECT_NE(text.str().find("stroke-linejoin:bevel"), std::string::npos);
}
