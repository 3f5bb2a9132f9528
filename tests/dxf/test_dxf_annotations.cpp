// Dimensions drawn from their blocks and generated ones, through the real
// image and through what they emit.
#include "DxfTestUtil.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/mmDimension.h"
#include "entities/mmLeader.h"
#include "entities/mmMLine.h"
#include "entities/mmMText.h"
#include "entities/mmMultiLeader.h"
#include "render/Bitmap.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using dxftest::Dxf;
using dxftest::Groups;
using dxftest::Section;

namespace {

std::string N(double v) { return std::to_string(v); }

std::string Block(const std::string& name, const std::string& entities) {
    return Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "1"}, {10, "0"}, {20, "0"}, {3, name}}) + entities +
           Groups({{0, "ENDBLK"}, {8, "0"}});
}

std::string Line(double x0, double y0, double x1, double y1) {
    return Groups({{0, "LINE"}, {8, "0"}, {62, "7"}, {10, N(x0)}, {20, N(y0)}, {11, N(x1)}, {21, N(y1)}});
}

// A square of lines from (0, 0) to (100, 100) that frames every drawing
// here: at 220 pixels wide one unit is two pixels.
std::string Frame() { return Line(0, 0, 100, 0) + Line(100, 0, 100, 100) + Line(100, 100, 0, 100) + Line(0, 100, 0, 0); }

std::string Dimension(int type, const std::string& block, const std::string& text, double angle = 0) {
    return Groups({{0, "DIMENSION"}, {8, "0"}, {62, "7"}, {2, block}, {10, "90"}, {20, "20"}, {11, "50"},
                   {21, "22"}, {70, std::to_string(type)}, {1, text}, {13, "10"}, {23, "10"}, {14, "90"},
                   {24, "10"}, {50, N(angle)}});
}

class DxfAnnotations : public ::testing::Test {
protected:
    std::unique_ptr<Bitmap> Render(const std::string& blocks, const std::string& entities, int width = 220,
                                   const std::string& objects = "") {
        db.ResetDrawing(false, false);
        const auto path = dxftest::WriteFile(
            "annot.dxf", Dxf(Section("BLOCKS", blocks) + Section("ENTITIES", Frame() + entities) +
                             (objects.empty() ? std::string() : Section("OBJECTS", objects))));
        if (!ReadDxfFile(db, path.wstring())) return nullptr;
        return RenderDrawing(db, width, width, false);
    }
    std::shared_ptr<mmDimension> FirstDimension() const {
        for (const EntityPtr& e : db.entities)
            if (e->type == TypeCode::Dimension) return std::static_pointer_cast<mmDimension>(e);
        return nullptr;
    }
    DrawingDatabase db;
};

bool Inked(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.PixelFromTop(x, y);
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
}

// Inked pixels in the box of drawing units [x0, x1] x [y0, y1] of an image
// of the frame (110 units across).
int InkIn(const Bitmap& b, double x0, double y0, double x1, double y1) {
    const double k = b.width / 110.0;
    int n = 0;
    for (int py = int((105 - y1) * k); py <= int((105 - y0) * k); ++py)
        for (int px = int((x0 + 5) * k); px <= int((x1 + 5) * k); ++px)
            if (px >= 0 && py >= 0 && px < b.width && py < b.height && Inked(b, px, py)) ++n;
    return n;
}

std::string GroupList(const std::vector<std::pair<int, std::string>>& groups) {
    std::string out;
    for (const auto& g : groups) out += Groups({g});
    return out;
}

// Pixels of about this red, green and blue in the box of drawing units.
int ColouredIn(const Bitmap& b, double x0, double y0, double x1, double y1, int r, int g, int bl) {
    const double k = b.width / 110.0;
    int n = 0;
    for (int py = int((105 - y1) * k); py <= int((105 - y0) * k); ++py)
        for (int px = int((x0 + 5) * k); px <= int((x1 + 5) * k); ++px) {
            if (px < 0 || py < 0 || px >= b.width || py >= b.height) continue;
            const uint8_t* p = b.PixelFromTop(px, py);
            if (std::abs(p[2] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[0] - bl) < 40) ++n;
        }
    return n;
}

// A dimension of a curve kind from its groups (70 and the points).
std::string CurveDimension(int type, const std::vector<std::pair<int, std::string>>& points) {
    std::vector<std::pair<int, std::string>> g = {{0, "DIMENSION"}, {8, "0"}, {62, "7"}, {70, std::to_string(type)}};
    g.insert(g.end(), points.begin(), points.end());
    return GroupList(g);
}

}  // namespace

TEST_F(DxfAnnotations, AngularDimensionsInkTheirArcBetweenTheirLines) {
    struct Case {
        const char* name;
        int type;
        std::vector<std::pair<int, std::string>> points;
        double inkX, inkY;      // on the arc, inside the angle
        double blankX, blankY;  // on the same circle, outside it
        const char* text;
    };
    // Both about the vertex (50, 50) with the lines along +x and +y.
    const std::vector<Case> cases = {
        {"two lines", 2,
         {{13, "50"}, {23, "50"}, {14, "90"}, {24, "50"}, {15, "50"}, {25, "50"}, {10, "50"}, {20, "90"},
          {16, "70"}, {26, "70"}},
         70, 70, 30, 70, "90\u00B0"},
        // Three points with the arc's point below left: the angle of 270 degrees.
        {"three points", 5,
         {{15, "50"}, {25, "50"}, {13, "90"}, {23, "50"}, {14, "50"}, {24, "90"}, {10, "30"}, {20, "30"}},
         30, 30, 70, 70, "270\u00B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Render("", CurveDimension(c.type, c.points));
        ASSERT_TRUE(image);
        auto dim = FirstDimension();
        ASSERT_TRUE(dim);
        EXPECT_TRUE(dim->PartsMade());
        EXPECT_EQ(CodePointsToUtf8(dim->dimText.text), c.text);
        EXPECT_NEAR(dim->dimArc.radius, std::hypot(20, 20), 1e-9);
        EXPECT_GT(InkIn(*image, c.inkX - 1.5, c.inkY - 1.5, c.inkX + 1.5, c.inkY + 1.5), 0);
        EXPECT_EQ(InkIn(*image, c.blankX - 1.5, c.blankY - 1.5, c.blankX + 1.5, c.blankY + 1.5), 0);
        // The text stands in the dimension's extents.
        EXPECT_LE(dim->extents.minX, dim->dimText.extents.minX);
        EXPECT_GE(dim->extents.maxX, dim->dimText.extents.maxX);
        EXPECT_GE(dim->extents.maxY, dim->dimText.extents.maxY);
    }
}

TEST_F(DxfAnnotations, RadiusAndDiameterShowTheirSignAndLength) {
    struct Case {
        int type;
        std::vector<std::pair<int, std::string>> points;
        const char* text;
        double lineX;  // a point of the line at y = 50
    };
    const std::vector<Case> cases = {
        {4, {{10, "50"}, {20, "50"}, {15, "80"}, {25, "50"}, {40, "0"}}, "R30", 60},
        {3, {{10, "20"}, {20, "50"}, {15, "80"}, {25, "50"}, {40, "0"}}, "\u00D860", 30},
        // An override that writes the sign before "<>" gets the length once.
        {4, {{10, "50"}, {20, "50"}, {15, "80"}, {25, "50"}, {40, "0"}, {1, " R<>"}}, " R30", 60},
        {3, {{10, "20"}, {20, "50"}, {15, "80"}, {25, "50"}, {40, "0"}, {1, "%%c<> H7"}}, "\u00D860 H7", 30},
        {4, {{10, "50"}, {20, "50"}, {15, "80"}, {25, "50"}, {40, "0"}, {1, "<> max"}}, "R30 max", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto image = Render("", CurveDimension(c.type, c.points));
        ASSERT_TRUE(image);
        auto dim = FirstDimension();
        ASSERT_TRUE(dim);
        EXPECT_EQ(CodePointsToUtf8(dim->dimText.text), c.text);
        EXPECT_GT(InkIn(*image, c.lineX - 1, 49.5, c.lineX + 1, 50.5), 0);
        // The glyphs stand above the line, inside the dimension's extents:
        // the text measured at a scale so fine that the pixel the measuring
        // step grows it by is nothing.
        DrawPass fine(db.blocks, db.glyphs);
        dim->dimText.Settle(fine, 1000);
        const Extents& t = dim->dimText.extents;
        ASSERT_LT(t.minX, t.maxX);
        EXPECT_GT(t.minY, 50);
        EXPECT_GT(InkIn(*image, t.minX, t.minY, t.maxX, t.maxY), 10);
        EXPECT_GE(dim->extents.maxY, t.maxY);
        // A filled arrowhead at the point on the curve, pointing out.
        EXPECT_GT(InkIn(*image, 78, 49.5, 79.5, 50.5), 2);
    }
}

TEST_F(DxfAnnotations, DimensionsWithoutGeometryGenerateNothing) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"parallel lines", CurveDimension(2, {{13, "10"}, {23, "10"}, {14, "90"}, {24, "10"}, {15, "10"}, {25, "30"},
                                              {10, "90"}, {20, "30"}, {16, "50"}, {26, "50"}})},
        {"vertex on a point", CurveDimension(5, {{15, "50"}, {25, "50"}, {13, "50"}, {23, "50"}, {14, "50"},
                                                 {24, "90"}, {10, "30"}, {20, "30"}})},
        {"zero radius", CurveDimension(4, {{10, "50"}, {20, "50"}, {15, "50"}, {25, "50"}})},
        {"one diameter point", CurveDimension(3, {{10, "50"}, {20, "50"}, {15, "50"}, {25, "50"}})},
        {"crossing beyond the numbers", CurveDimension(2, {{13, "0"}, {23, "0"}, {14, "1e308"}, {24, "1"},
                                                           {15, "0"}, {25, "1"}, {10, "1e308"}, {20, "3"},
                                                           {16, "50"}, {26, "50"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto image = Render("", c.second);
        ASSERT_TRUE(image);
        EXPECT_FALSE(FirstDimension());
        EXPECT_EQ(InkIn(*image, 20, 20, 80, 80), 0);
    }
    // Points near the largest numbers: what it keeps measures in finite numbers.
    auto huge = Render("", CurveDimension(5, {{15, "0"}, {25, "0"}, {13, "1e308"}, {23, "1e308"}, {14, "-1e308"},
                                              {24, "1e308"}, {10, "1e308"}, {20, "-1e308"}}));
    ASSERT_TRUE(huge);
    if (auto d = FirstDimension()) {
        const Extents& e = d->extents;
        EXPECT_TRUE(std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY));
    }
    // Kept for a block the drawing lacks, it draws nothing and measures nothing.
    auto image = Render("", Groups({{0, "DIMENSION"}, {8, "0"}, {2, "*D9"}, {70, "4"}, {10, "50"}, {20, "50"},
                                    {15, "50"}, {25, "50"}}));
    ASSERT_TRUE(image);
    auto dim = FirstDimension();
    ASSERT_TRUE(dim);
    EXPECT_FALSE(dim->PartsMade());
    EXPECT_TRUE(dim->DrawnParts().empty());
    EXPECT_FALSE(dim->extents.minX <= dim->extents.maxX);
    EXPECT_FALSE(std::isnan(dim->extents.minX) || std::isnan(dim->extents.maxY));
}

TEST_F(DxfAnnotations, MLineElementsTakeTheirStyleColours) {
    // Two elements 5 units either side of y = 50: red (1) above, blue (5) below.
    const std::string style = Groups({{0, "MLINESTYLE"}, {5, "2A"}, {100, "AcDbMlineStyle"}, {2, "TWO"}, {70, "0"},
                                      {3, ""}, {62, "3"}, {51, "90"}, {52, "90"}, {71, "2"}, {49, "5"}, {62, "1"},
                                      {6, "BYLAYER"}, {49, "-5"}, {62, "5"}, {6, "BYLAYER"}});
    auto vertex = [](const char* x) {
        return std::vector<std::pair<int, std::string>>{{11, x}, {21, "50"}, {31, "0"}, {12, "1"}, {22, "0"},
                                                        {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}, {74, "2"},
                                                        {41, "5"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-5"},
                                                        {41, "0"}, {75, "0"}};
    };
    std::vector<std::pair<int, std::string>> g = {{0, "MLINE"}, {8, "0"}, {62, "7"}, {2, "TWO"}, {340, "2A"},
                                                  {70, "0"}, {71, "1"}, {72, "2"}, {73, "2"}};
    for (const char* x : {"10", "90"}) {
        const auto v = vertex(x);
        g.insert(g.end(), v.begin(), v.end());
    }
    auto image = Render("", GroupList(g), 220, style);
    ASSERT_TRUE(image);
    const mmMLine* m = nullptr;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::MLine) m = static_cast<const mmMLine*>(e.get());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->elementRgb.size(), 2u);
    EXPECT_GT(ColouredIn(*image, 40, 54, 60, 56, 255, 0, 0), 10);
    EXPECT_GT(ColouredIn(*image, 40, 44, 60, 46, 0, 0, 255), 10);
    EXPECT_EQ(ColouredIn(*image, 40, 44, 60, 46, 255, 0, 0), 0);
    // Without the style both take the entity's colour (7: black on white).
    image = Render("", GroupList(g), 220);
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 40, 54, 60, 56), 10);
    EXPECT_EQ(ColouredIn(*image, 40, 54, 60, 56, 255, 0, 0), 0);
}

TEST_F(DxfAnnotations, MultiLeaderBlockContentDrawsTheBlock) {
    // The block: a horizontal bar from (0, 0) to (10, 0), coloured by block.
    const std::string block =
        Groups({{0, "BLOCK"}, {5, "30"}, {330, "1f"}, {8, "0"}, {2, "TAG"}, {70, "0"}, {10, "0"}, {20, "0"}, {3, "TAG"}}) +
        Groups({{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
        Groups({{0, "ENDBLK"}, {8, "0"}});
    // Placed at (60, 40), twice as large, turned by 90 degrees, blue (index 5).
    const std::string leader = Groups(
        {{0, "MULTILEADER"}, {8, "0"}, {62, "7"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"},
         {10, "20"}, {20, "20"}, {41, "2.5"}, {140, "2.5"}, {290, "0"}, {296, "1"}, {341, "1F"}, {14, "0"}, {24, "0"},
         {34, "1"}, {15, "60"}, {25, "40"}, {35, "0"}, {16, "2"}, {26, "2"}, {36, "1"}, {46, "1.5707963267948966"},
         {93, std::to_string(int32_t(0xC3000005u))}, {302, "LEADER{"}, {290, "1"}, {10, "60"}, {20, "40"},
         {11, "1"}, {21, "0"}, {40, "0"}, {304, "LEADER_LINE{"}, {10, "20"}, {20, "20"}, {305, "}"}, {303, "}"},
         {301, "}"}, {172, "1"}, {344, "1F"}});
    auto image = Render(block, leader);
    ASSERT_TRUE(image);
    const mmMultiLeader* ml = nullptr;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::MultiLeader) ml = static_cast<const mmMultiLeader*>(e.get());
    ASSERT_TRUE(ml);
    ASSERT_TRUE(ml->content);
    EXPECT_EQ(ml->content->type, TypeCode::BlockRef);
    // The bar runs up from (60, 40) to (60, 60), in blue.
    EXPECT_GT(ColouredIn(*image, 59, 45, 61, 58, 0, 0, 255), 10);
    EXPECT_EQ(InkIn(*image, 62, 39, 75, 41), 0);
    EXPECT_GE(ml->extents.maxY, 59.9);
}

TEST_F(DxfAnnotations, CorpusCurveDimensionsHaveParts) {
    const std::filesystem::path path = std::filesystem::path(PV_CORPUS_DIR) / "dxf" / "oscad_dim_all.dxf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, path.wstring()));
    RenderDrawing(db, 400, 0, false);
    int kinds[7] = {};
    for (const EntityPtr& e : db.entities) {
        if (e->type != TypeCode::Dimension) continue;
        auto& d = static_cast<mmDimension&>(*e);
        if (!mmDimension::CurveKind(d.dimType)) continue;
        SCOPED_TRACE(d.dimType);
        ++kinds[d.dimType];
        EXPECT_TRUE(d.PartsMade());
        EXPECT_TRUE(d.visible);
        EXPECT_FALSE(d.DrawnParts().empty());
        EXPECT_LT(d.extents.minX, d.extents.maxX);
    }
    // One angle from two lines, one radius, one diameter.
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 1);
    EXPECT_EQ(kinds[4], 1);
}

TEST_F(DxfAnnotations, DimensionDrawsItsBlockInPlaceOfGeneratedParts) {
    // The block holds an architectural tick at (50, 50) and the override text.
    const std::string block = Block("*D1", Line(46, 46, 54, 54) +
                                               Groups({{0, "TEXT"}, {8, "0"}, {62, "7"}, {10, "20"}, {20, "70"},
                                                       {40, "8"}, {1, "platewidth"}}));
    auto image = Render(block, Dimension(0, "*D1", "platewidth"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 220);
    EXPECT_GT(InkIn(*image, 49, 49, 51, 51), 0);      // the tick
    EXPECT_GT(InkIn(*image, 20, 70, 60, 78), 40);     // the text's glyphs
    EXPECT_EQ(InkIn(*image, 20, 18, 80, 22), 0);      // no generated dimension line at y = 20
    auto dim = FirstDimension();
    ASSERT_TRUE(dim);
    EXPECT_TRUE(dim->visible);
    EXPECT_GT(dim->extents.maxX, 54);  // the tick and the text
    EXPECT_LT(dim->extents.maxX, 100);
}

TEST_F(DxfAnnotations, AngularDimensionDrawsItsBlock) {
    const std::string arc = Groups({{0, "ARC"}, {8, "0"}, {62, "7"}, {10, "50"}, {20, "50"}, {40, "30"},
                                    {50, "0"}, {51, "90"}});
    auto image = Render(Block("*D7", arc), Dimension(2, "*D7", ""));
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 70, 70, 73, 73), 0);  // the arc at 45 degrees
    // Without its block the dimension draws the parts it generates, none of
    // them where the block's arc was.
    image = Render("", Dimension(2, "*D7", ""));
    ASSERT_TRUE(image);
    EXPECT_EQ(InkIn(*image, 60, 60, 80, 80), 0);
    ASSERT_TRUE(FirstDimension());
    EXPECT_TRUE(FirstDimension()->PartsMade());
    EXPECT_TRUE(FirstDimension()->visible);
}

TEST_F(DxfAnnotations, DimensionBlocksReferringToThemselvesLoseOnlyThemselves) {
    // *D1 holds a line and a dimension drawn by *D1 itself; *D2 and *D3 draw each other.
    const std::string blocks = Block("*D1", Line(30, 30, 70, 30) + Dimension(0, "*D1", "")) +
                               Block("*D2", Dimension(1, "*D3", "")) + Block("*D3", Dimension(1, "*D2", ""));
    auto image = Render(blocks, Dimension(0, "*D1", "") + Dimension(1, "*D2", ""));
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 40, 29, 60, 31), 0);
    auto dim = FirstDimension();
    ASSERT_TRUE(dim);
    EXPECT_TRUE(dim->visible);
    EXPECT_NEAR(dim->extents.maxX, 70, 1e-6);
}

TEST_F(DxfAnnotations, RotatedDimensionMeasuresAlongItsAngle) {
    // As some writers store it: the definition point on the first extension line.
    struct Case {
        double x2, y2, lx, ly, angle;
        const char* measured;
    };
    for (const Case& c : {Case{40, 10, 10, 30, 0, "30"}, Case{10, 40, 30, 10, 90, "30"},
                          Case{40, 50, 10, 80, 0, "30"}, Case{40, 50, 80, 10, 90, "40"}}) {
        const std::string dim = Groups({{0, "DIMENSION"}, {8, "0"}, {10, N(c.lx)}, {20, N(c.ly)}, {11, "50"},
                                        {21, "50"}, {70, "32"}, {13, "10"}, {23, "10"}, {14, N(c.x2)},
                                        {24, N(c.y2)}, {50, N(c.angle)}});
        ASSERT_TRUE(Render("", dim));
        auto d = FirstDimension();
        ASSERT_TRUE(d);
        EXPECT_EQ(CodePointsToUtf8(d->dimText.text), c.measured) << c.angle;
        // The dimension line runs through the definition point along the angle.
        const double dx = d->dimLine.vertices[0].x - d->dimLine.vertices[1].x;
        const double dy = d->dimLine.vertices[0].y - d->dimLine.vertices[1].y;
        EXPECT_NEAR(c.angle == 0 ? dy : dx, 0, 1e-4);
        EXPECT_NEAR(c.angle == 0 ? d->dimLine.vertices[0].y : d->dimLine.vertices[0].x, c.angle == 0 ? c.ly : c.lx,
                    1e-4);
    }
}

TEST_F(DxfAnnotations, TextOverrideReplacesOrCarriesTheMeasurement) {
    struct Case {
        const char* override;
        const char* shown;
    };
    // Through the MTEXT codes: line breaks, %% codes, "\U+" escapes.
    for (const Case& c : {Case{"", "80"}, Case{"<>", "80"}, Case{"<> mm", "80 mm"}, Case{" ", ""},
                          Case{"radius", "radius"}, Case{"<>\\Pmm", "80\nmm"},
                          Case{"%%c<>", "\xC3\x98" "80"}, Case{"{\\H0.5x;\\U+00B1}<>", "\xC2\xB1" "80"}}) {
        ASSERT_TRUE(Render("", Dimension(1, "", c.override)));
        auto d = FirstDimension();
        ASSERT_TRUE(d);
        EXPECT_EQ(CodePointsToUtf8(d->dimText.text), c.shown) << '"' << c.override << '"';
    }
}

TEST_F(DxfAnnotations, DimensionTextIsInsideTheImage) {
    // Nothing but a dimension whose text stands above its extension lines:
    // the frame holds the whole text, so no row or column at the edge is inked.
    db.ResetDrawing(false, false);
    const std::string dim = Groups({{0, "DIMENSION"}, {8, "0"}, {62, "7"}, {10, "10"}, {20, "0"}, {11, "5"},
                                    {21, "1"}, {70, "33"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}});
    const auto path = dxftest::WriteFile("dimtext.dxf", Dxf(Section("ENTITIES", dim)));
    ASSERT_TRUE(ReadDxfFile(db, path.wstring()));
    auto image = RenderDrawing(db, 300, 0, false);
    ASSERT_TRUE(image);
    auto d = FirstDimension();
    ASSERT_TRUE(d);
    EXPECT_EQ(CodePointsToUtf8(d->dimText.text), "10");
    EXPECT_GE(d->extents.maxY, d->dimText.extents.maxY);
    int top = 0;
    for (int x = 0; x < image->width; ++x) top += Inked(*image, x, 0) ? 1 : 0;
    EXPECT_EQ(top, 0);
    int inked = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) inked += Inked(*image, x, y) ? 1 : 0;
    EXPECT_GT(inked, 50);
}

namespace {

std::string Leader(bool arrowhead, bool spline) {
    return Groups({{0, "LEADER"}, {8, "0"}, {62, "7"}, {3, "Standard"}, {71, arrowhead ? "1" : "0"},
                   {72, spline ? "1" : "0"}, {76, "3"}, {10, "20"}, {20, "20"}, {30, "0"}, {10, "80"}, {20, "80"},
                   {30, "0"}, {10, "95"}, {20, "80"}, {30, "0"}});
}

}  // namespace

TEST_F(DxfAnnotations, LeaderDrawsItsPathAndAFilledArrowhead) {
    auto with = Render("", Leader(true, false), 1100);
    ASSERT_TRUE(with);
    auto without = Render("", Leader(false, false), 1100);
    ASSERT_TRUE(without);
    EXPECT_GT(InkIn(*with, 50, 49, 51, 51), 0);   // the path
    EXPECT_GT(InkIn(*with, 85, 79, 90, 81), 0);   // the hook segment
    // The arrowhead (2.5 units long at the first point) inks beside the line.
    const int a = InkIn(*with, 20, 20, 22.5, 22.5), b = InkIn(*without, 20, 20, 22.5, 22.5);
    EXPECT_GT(a, b + 40) << a << " " << b;
}

TEST_F(DxfAnnotations, SplineLeaderPassesThroughItsPoints) {
    ASSERT_TRUE(Render("", Leader(true, true)));
    const mmLeader* leader = nullptr;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::Leader) leader = static_cast<const mmLeader*>(e.get());
    ASSERT_TRUE(leader);
    EXPECT_GT(leader->PathCount(), 3u);
    EXPECT_TRUE(leader->HasArrowhead());
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, db.glyphs);
    const_cast<mmLeader*>(leader)->Draw(rc, pass, 1, 0, 0);
    using Op = RecordingCanvas::Op;
    // The path: one open polyline of one stroke in the leader's line width.
    ASSERT_EQ(rc.shapes.size(), 2u);
    const RecordingCanvas::Shape& path = rc.shapes[0];
    ASSERT_EQ(path.op, Op::Stroke);
    EXPECT_FALSE(path.closed);
    EXPECT_EQ(path.pen.width, float(leader->lineWidth));
    ASSERT_EQ(path.Polylines(), 1u);
    const auto v = path.placed;
    ASSERT_EQ(v.size(), leader->PathCount());
    EXPECT_FLOAT_EQ(float(v.front().x), 20);
    EXPECT_FLOAT_EQ(float(v.back().x), 95);
    bool through = false;  // the middle point lies on the path
    for (const auto& p : v) through = through || (std::fabs(p.x - 80) < 1e-3 && std::fabs(p.y - 80) < 1e-3);
    EXPECT_TRUE(through);
    // The arrowhead: a filled triangle with its tip at the path's start.
    const RecordingCanvas::Shape& head = rc.shapes[1];
    ASSERT_EQ(head.op, Op::Fill);
    EXPECT_EQ(head.rule, FillRule::Pieces);
    ASSERT_EQ(head.Polylines(), 1u);
    ASSERT_EQ(head.placed.size(), 3u);
    EXPECT_EQ(head.placed[0].x, v.front().x);
    EXPECT_EQ(head.placed[0].y, v.front().y);
}

namespace {

std::string Image(const char* kind, std::initializer_list<std::pair<double, double>> clip, int clipType = 1) {
    std::string s = Groups({{0, kind}, {8, "0"}, {62, "7"}, {10, "30"}, {20, "30"}, {11, "40"}, {21, "0"}, {12, "0"},
                            {22, "40"}, {13, "1"}, {23, "1"}, {71, std::to_string(clipType)},
                            {91, std::to_string(clip.size())}});
    for (const auto& p : clip) s += Groups({{14, N(p.first)}, {24, N(p.second)}});
    return s;
}

}  // namespace

TEST_F(DxfAnnotations, WipeoutHidesWhatWasDrawnBeforeIt) {
    // A line under the wipeout, then one drawn after it across it.
    auto image = Render("", Line(10, 50, 90, 50) + Image("WIPEOUT", {{-0.5, -0.5}, {0.5, 0.5}}) +
                                Line(50, 10, 50, 90));
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 12, 49, 25, 51), 10);  // the first line outside the wipeout
    EXPECT_GT(InkIn(*image, 75, 49, 88, 51), 10);
    EXPECT_EQ(InkIn(*image, 33, 49, 45, 51), 0);   // hidden
    EXPECT_EQ(InkIn(*image, 55, 49, 67, 51), 0);
    EXPECT_GT(InkIn(*image, 49, 33, 51, 67), 20);  // the later line stays
    // A polygon boundary hides only inside it: the triangle (30,70) (70,70) (30,30).
    image = Render("", Line(10, 50, 90, 50) + Image("WIPEOUT", {{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}}, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(InkIn(*image, 32, 49, 45, 51), 0);
    EXPECT_GT(InkIn(*image, 55, 49, 68, 51), 10);
}

TEST_F(DxfAnnotations, ImageDrawsItsFrame) {
    auto image = Render("", Image("IMAGE", {}));
    ASSERT_TRUE(image);
    for (const auto& p : {std::pair<double, double>{50, 30}, {50, 70}, {30, 50}, {70, 50}})
        EXPECT_GT(InkIn(*image, p.first - 1, p.second - 1, p.first + 1, p.second + 1), 0) << p.first << "," << p.second;
    EXPECT_EQ(InkIn(*image, 40, 40, 60, 60), 0);  // the picture itself is not loaded
}

namespace {

// A multileader of one leader line from (20, 20) through (20, 60) to the
// landing at (30, 60), and its text "ABC" 8 high at (32, 64), top left;
// leaderType: 170 of the entity (0 invisible, 1 straight, 2 spline).
std::string MultiLeader(const char* kind, const char* leaderType = "1") {
    return Groups({{0, kind}, {8, "0"}, {62, "7"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"},
                   {10, "30"}, {20, "60"}, {30, "0"}, {41, "8"}, {140, "4"}, {290, "1"}, {304, "ABC"}, {11, "0"},
                   {21, "0"}, {31, "1"}, {12, "32"}, {22, "64"}, {32, "0"}, {13, "1"}, {23, "0"}, {33, "0"},
                   {42, "0"}, {43, "0"}, {171, "1"}, {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "30"},
                   {20, "60"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {40, "0"}, {304, "LEADER_LINE{"},
                   {10, "20"}, {20, "20"}, {30, "0"}, {10, "20"}, {20, "60"}, {30, "0"}, {91, "0"}, {305, "}"},
                   {303, "}"}, {301, "}"}, {170, leaderType}, {172, "2"}});
}

}  // namespace

TEST_F(DxfAnnotations, MultiLeaderDrawsItsLineArrowheadAndText) {
    for (const char* kind : {"MULTILEADER", "MLEADER"}) {
        auto image = Render("", MultiLeader(kind), 440);
        ASSERT_TRUE(image);
        EXPECT_GT(InkIn(*image, 19, 35, 21, 45), 0) << kind;    // the line
        EXPECT_GT(InkIn(*image, 24, 59, 28, 61), 0) << kind;    // towards the landing
        EXPECT_GT(InkIn(*image, 32, 56, 50, 64), 30) << kind;   // the text's glyphs
        EXPECT_GT(InkIn(*image, 19, 21, 21, 23), InkIn(*image, 19, 41, 21, 43)) << kind;  // the arrowhead
    }
}

TEST_F(DxfAnnotations, MultiLeaderTypeGivesStraightCurvedOrNoLeaders) {
    auto leader = [&](const char* type) -> const mmMultiLeader* {
        if (!Render("", MultiLeader("MULTILEADER", type), 440)) return nullptr;
        for (const EntityPtr& e : db.entities)
            if (e->type == TypeCode::MultiLeader) return static_cast<const mmMultiLeader*>(e.get());
        return nullptr;
    };
    const mmMultiLeader* straight = leader("1");
    ASSERT_TRUE(straight && !straight->lines.empty());
    const int straightPoints = straight->lines[0]->VertexCount();
    const mmMultiLeader* curved = leader("2");
    ASSERT_TRUE(curved && !curved->lines.empty());
    EXPECT_GT(curved->lines[0]->VertexCount(), straightPoints + 4);  // the corner at (20, 60) smoothed
    const mmMultiLeader* none = leader("0");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->lines.empty());
    EXPECT_TRUE(none->content);  // the text still draws
}

TEST_F(DxfAnnotations, DrawingOfOnlyMultiLeadersIsNotBlank) {
    db.ResetDrawing(false, false);
    const auto path = dxftest::WriteFile("mleaders.dxf", Dxf(Section("ENTITIES", MultiLeader("MULTILEADER"))));
    ASSERT_TRUE(ReadDxfFile(db, path.wstring()));
    auto image = RenderDrawing(db, 300, 0, false);
    ASSERT_TRUE(image);
    int inked = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) inked += Inked(*image, x, y) ? 1 : 0;
    EXPECT_GT(inked, 100);
    // The text is inside the frame: the last column holds no ink.
    int right = 0;
    for (int y = 0; y < image->height; ++y) right += Inked(*image, image->width - 1, y) ? 1 : 0;
    EXPECT_EQ(right, 0);
}

TEST_F(DxfAnnotations, TableDrawsItsBlock) {
    // The block of a table with one cell line and a cell text, placed at
    // (20, 20) and turned a quarter.
    const std::string block = Block("*T1", Line(0, 0, 40, 0) + Groups({{0, "TEXT"}, {8, "0"}, {62, "7"}, {10, "2"},
                                                                       {20, "-10"}, {40, "6"}, {1, "CELL"}}));
    const std::string table = Groups({{0, "ACAD_TABLE"}, {8, "0"}, {62, "7"}, {2, "*T1"}, {10, "60"}, {20, "20"},
                                      {30, "0"}, {11, "0"}, {21, "1"}, {31, "0"}, {91, "999999999"},
                                      {92, "999999999"}});
    auto image = Render(block, table);
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 59, 30, 61, 50), 10);  // the line, turned to run up from (60, 20)
    EXPECT_GT(InkIn(*image, 62, 20, 72, 45), 20);  // the text beside it
    EXPECT_EQ(InkIn(*image, 65, 19, 95, 21), 0);   // nothing where the unturned line would be
}

TEST_F(DxfAnnotations, MLineDrawsEachElementAtItsOffset) {
    // Two elements at +5 and -5 along the miters of (20, 50) and (80, 50).
    auto vertex = [](double x) {
        return Groups({{11, N(x)}, {21, "50"}, {31, "0"}, {12, "1"}, {22, "0"}, {32, "0"}, {13, "0"}, {23, "1"},
                       {33, "0"}, {74, "2"}, {41, "5"}, {41, "0"}, {75, "0"}, {74, "2"}, {41, "-5"}, {41, "0"},
                       {75, "0"}});
    };
    const std::string mline = Groups({{0, "MLINE"}, {8, "0"}, {62, "7"}, {2, "STANDARD"}, {40, "1"}, {70, "0"},
                                      {71, "1"}, {72, "2"}, {73, "2"}, {10, "20"}, {20, "50"}, {30, "0"}}) +
                              vertex(20) + vertex(80);
    auto image = Render("", mline);
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, 30, 54, 70, 56), 40);
    EXPECT_GT(InkIn(*image, 30, 44, 70, 46), 40);
    EXPECT_EQ(InkIn(*image, 30, 49, 70, 51), 0);  // nothing on the vertices' own line
}

TEST(AnnotationShapes, MLineIsOneStrokeOfItsElements) {
    mmMLine m;
    m.lineWidth = 2;
    ASSERT_TRUE(m.AddElement({{0, 5}, {10, 5}, {10, 15}}, false));
    ASSERT_TRUE(m.AddElement({{0, 0}, {4, 0}, {4, 3}}, true));  // back to its first point
    ASSERT_TRUE(m.AddElement({{1, 1}}, false));                  // too short: left out
    RecordingCanvas rc;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass(blocks, glyphs);
    m.Draw(rc, pass, 1, 1, 0);
    ASSERT_EQ(rc.shapes.size(), 1u);
    const RecordingCanvas::Shape& s = rc.shapes[0];
    EXPECT_EQ(s.op, RecordingCanvas::Op::Stroke);
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(s.pen.width, 2.0f);
    ASSERT_EQ(s.Polylines(), 2u);
    ASSERT_EQ(s.Part(0).size(), 3u);
    ASSERT_EQ(s.Part(1).size(), 4u);
    EXPECT_EQ(s.Part(0)[2].x, 9);  // the origin handed to Draw is subtracted
    EXPECT_EQ(s.Part(0)[2].y, 15);
    EXPECT_EQ(s.Part(1)[3].x, -1);
    EXPECT_EQ(s.Part(1)[3].y, 0);
}

TEST(AnnotationShapes, MultiLeaderDrawsItsLinesAndTextInItsLineWidth) {
    GlyphCache glyphs;
    glyphs.Rebuild();
    if (!glyphs.FontFound()) GTEST_SKIP() << "no font";
    mmMultiLeader ml;
    ml.lineWidth = 4;
    auto line = std::make_shared<mmLeader>();
    ASSERT_TRUE(line->Build({{20, 20}, {20, 60}, {30, 60}}, false, true, 2.5));
    ml.lines.push_back(line);
    auto text = std::make_shared<mmMText>("AB", glyphs);
    text->SetInsertionPoint(32, 64);
    text->height = 8;
    text->SetText(text->text, glyphs);
    text->Layout(glyphs);
    ml.content = text;
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, glyphs);
    ml.Settle(pass, 10);
    ml.Draw(rc, pass, 10, 0, 0);
    using Op = RecordingCanvas::Op;
    // The leader's path and arrowhead, then the text's outline and fill.
    ASSERT_EQ(rc.shapes.size(), 4u);
    EXPECT_EQ(rc.shapes[0].op, Op::Stroke);
    EXPECT_EQ(rc.shapes[0].placed.size(), 3u);
    EXPECT_EQ(rc.shapes[1].op, Op::Fill);
    EXPECT_EQ(rc.shapes[1].rule, FillRule::Pieces);
    EXPECT_EQ(rc.shapes[2].op, Op::Stroke);
    EXPECT_EQ(rc.shapes[3].op, Op::Fill);
    EXPECT_EQ(rc.shapes[3].rule, FillRule::EvenOdd);
    for (const RecordingCanvas::Shape* s : rc.Of(Op::Stroke)) EXPECT_EQ(s->pen.width, 4.0f);
    // The extents hold the leader and the text.
    EXPECT_LE(ml.extents.minX, 20);
    EXPECT_GE(ml.extents.maxX, 32 + 8);
}
