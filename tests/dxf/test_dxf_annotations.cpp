// Dimensions drawn from their blocks and generated ones, through the real
// image and through what they emit.
#include "DxfTestUtil.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/ReaderText.h"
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
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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
    std::unique_ptr<Bitmap> Render(const std::string& blocks, const std::string& entities, int width = 220) {
        db.ResetDrawing(false, false);
        const auto path = dxftest::WriteFile("annot.dxf", Dxf(Section("BLOCKS", blocks) +
                                                               Section("ENTITIES", Frame() + entities)));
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

}  // namespace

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
    // The same dimension without its block has nothing to show.
    image = Render("", Dimension(2, "*D7", ""));
    ASSERT_TRUE(image);
    EXPECT_EQ(InkIn(*image, 60, 60, 80, 80), 0);
    EXPECT_FALSE(FirstDimension()->visible);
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
    for (const Case& c : {Case{"", "80"}, Case{"<>", "80"}, Case{"<> mm", "80 mm"}, Case{" ", ""},
                          Case{"radius", "radius"}}) {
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
    const_cast<mmLeader*>(leader)->Draw(rc, pass, 1, prim::LineStrip, 0, 0);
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
// landing at (30, 60), and its text "ABC" 8 high at (32, 64), top left.
std::string MultiLeader(const char* kind) {
    return Groups({{0, kind}, {8, "0"}, {62, "7"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"},
                   {10, "30"}, {20, "60"}, {30, "0"}, {41, "8"}, {140, "4"}, {290, "1"}, {304, "ABC"}, {11, "0"},
                   {21, "0"}, {31, "1"}, {12, "32"}, {22, "64"}, {32, "0"}, {13, "1"}, {23, "0"}, {33, "0"},
                   {42, "0"}, {43, "0"}, {171, "1"}, {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "30"},
                   {20, "60"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {40, "0"}, {304, "LEADER_LINE{"},
                   {10, "20"}, {20, "20"}, {30, "0"}, {10, "20"}, {20, "60"}, {30, "0"}, {91, "0"}, {305, "}"},
                   {303, "}"}, {301, "}"}, {170, "1"}, {172, "2"}});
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
    m.Draw(rc, pass, 1, prim::LineStrip, 1, 0);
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
    ml.Draw(rc, pass, 10, prim::LineStrip, 0, 0);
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
