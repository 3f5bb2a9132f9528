// BLOCKS and the composite entity records of a DXF file, end to end through
// the reader.
#include "entities/ReaderText.h"
#include "DxfTestUtil.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmSpline.h"
#include "entities/mmViewport.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using dxftest::Dxf;
using dxftest::Groups;
using dxftest::Section;

namespace {

// Makes one BLOCK record with its entities and ENDBLK. The coordinates go through std::to_string,
// which keeps six decimals, so finer values would not reach the file intact.
std::string Block(const std::string& name, double bx, double by, const std::string& entities) {
    return Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(bx)}, {20, std::to_string(by)},
                   {3, name}}) +
           entities + Groups({{0, "ENDBLK"}, {8, "0"}});
}

std::string Line(double x0, double y0, double x1, double y1) {
    return Groups({{0, "LINE"}, {8, "0"}, {10, std::to_string(x0)}, {20, std::to_string(y0)},
                   {11, std::to_string(x1)}, {21, std::to_string(y1)}});
}

// Leaves out the scale and rotation groups; a test that needs them writes its own INSERT.
std::string Insert(const std::string& block, double x, double y) {
    return Groups({{0, "INSERT"}, {8, "0"}, {2, block}, {10, std::to_string(x)}, {20, std::to_string(y)}});
}

// Each test reads into a drawing of its own.
class DxfReadTest : public ::testing::Test {
protected:
    // Resets the drawing first, so a test may call this repeatedly and find only the entities of
    // the last file.
    bool Read(const std::string& name, const std::string& text) {
        db.ResetDrawing(false, false);
        const auto path = dxftest::WriteFile(name, text);
        return ReadDxfFile(db, path.wstring());
    }

    // Collects the entities with the given type code in drawing order. The cast is unchecked: T
    // has to be the class that belongs to the code, or the returned pointers are wrong.
    template <class T>
    std::vector<std::shared_ptr<T>> All(uint32_t code) const {
        std::vector<std::shared_ptr<T>> out;
        for (const EntityPtr& e : db.entities)
            if (e->type == code) out.push_back(std::static_pointer_cast<T>(e));
        return out;
    }

    DrawingDatabase db;
};

}  // namespace

// The two derived fixtures add nothing and just give the tests separate suite names.
class DxfBlocks : public DxfReadTest {};
class DxfComposite : public DxfReadTest {};

// Five blocks are written and three are stored; both spellings of the model space block are left
// out.
TEST_F(DxfBlocks, OrdinaryBlocksAreStoredAnonymousOnesAreNot) {
    const std::string blocks = Block("*Model_Space", 0, 0, Line(0, 0, 9, 9)) + Block("$MODEL_SPACE", 0, 0, "") +
                               Block("Door", 5, 5, Line(6, 5, 6, 6)) + Block("Empty", 0, 0, "") +
                               Block("Window", 0, 0, Line(0, 0, 1, 0) + Line(1, 0, 1, 1));
    ASSERT_TRUE(Read("blocks.dxf", Dxf(Section("BLOCKS", blocks) + Section("ENTITIES", Insert("Door", 10, 0)))));
    const BlockTable& table = db.blocks;
    ASSERT_EQ(table.size(), 3u);
    auto it = table.begin();
    EXPECT_EQ(it->second->name, L"Door");
    ASSERT_EQ(it->second->entities.size(), 1u);
    // Door has its base point at (5, 5), so its line from (6, 5) starts at (1, 0).
    EXPECT_EQ(it->second->entities[0]->vertices[0].x, 1);  // moved by minus the base point
    EXPECT_EQ(it->second->entities[0]->vertices[0].y, 0);
    ++it;
    EXPECT_EQ(it->second->name, L"Empty");
    EXPECT_TRUE(it->second->entities.empty());
    ++it;
    EXPECT_EQ(it->second->name, L"Window");
    EXPECT_EQ(it->second->entities.size(), 2u);
    // Entities read into blocks do not advance the model-space counter.
    EXPECT_EQ(db.entityCounter, 1);
    ASSERT_EQ(db.entities.size(), 1u);
}

// The block's line is 1 long. Scaled by 2 in x and turned by 90 degrees it runs from the insertion
// point (10, 10) up to (10, 12).
TEST_F(DxfBlocks, InsertTakesScaleAndRotation) {
    const std::string ents = Groups({{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "10"}, {20, "10"}, {41, "2"},
                                     {42, "1"}, {50, "90"}}) +
                             Insert("Missing", 0, 0);
    ASSERT_TRUE(Read("insert.dxf", Dxf(Section("BLOCKS", Block("B", 0, 0, Line(0, 0, 1, 0))) +
                                        Section("ENTITIES", ents))));
    auto refs = All<mmBlockRef>(TypeCode::BlockRef);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0]->blockName, L"B");
    EXPECT_EQ(refs[0]->scaleX, 2);
    EXPECT_EQ(refs[0]->scaleY, 1);
    EXPECT_EQ(refs[0]->rotation, 90);
    // The extents and visibility below are those left by this render.
    ASSERT_TRUE(RenderDrawing(db, 200, 0, false));
    // A tolerance is needed because the cosine of 90 degrees does not come out as exactly 0 in
    // floating point.
    EXPECT_NEAR(refs[0]->extents.minX, 10, 1e-9);
    EXPECT_NEAR(refs[0]->extents.maxY, 12, 1e-9);
    EXPECT_TRUE(refs[0]->visible);
    EXPECT_FALSE(refs[1]->visible);  // a missing block hides its reference
}

TEST_F(DxfBlocks, InsertsFindBlocksWithNamesLongerThanALine) {
    // Two names of 300 characters that differ only after the 255th.
    const std::string stem(255, 'n'), first = stem + std::string(45, 'a'), second = stem + std::string(45, 'b');
    const std::string blocks = Block(first, 0, 0, Line(0, 0, 1, 0)) + Block(second, 0, 0, Line(0, 0, 3, 0));
    // The inserts come in the opposite order to the blocks, and the lines are 1 and 3 long, so the
    // extents show which block each reference drew.
    ASSERT_TRUE(Read("longname.dxf", Dxf(Section("BLOCKS", blocks) +
                                           Section("ENTITIES", Insert(second, 0, 0) + Insert(first, 0, 5)))));
    auto refs = All<mmBlockRef>(TypeCode::BlockRef);
    ASSERT_EQ(refs.size(), 2u);
    // The names are plain ASCII, so widening them character by character gives the stored form.
    EXPECT_EQ(refs[0]->blockName, std::wstring(second.begin(), second.end()));
    ASSERT_TRUE(RenderDrawing(db, 100, 0, false));
    ASSERT_TRUE(refs[0]->visible);
    ASSERT_TRUE(refs[1]->visible);
    EXPECT_NEAR(refs[0]->extents.maxX, 3, 1e-9);  // each reference draws its own block
    EXPECT_NEAR(refs[1]->extents.maxX, 1, 1e-9);
}

TEST_F(DxfBlocks, SelfInsertingBlocksRenderAndStop) {
    // A inserts B, while B inserts both A and itself, which covers an indirect and a direct cycle.
    const std::string blocks = Block("A", 0, 0, Line(0, 0, 1, 0) + Insert("B", 0, 1)) +
                               Block("B", 0, 0, Line(0, 0, 2, 0) + Insert("A", 0, 1) + Insert("B", 1, 1));
    ASSERT_TRUE(Read("cycle.dxf", Dxf(Section("BLOCKS", blocks) + Section("ENTITIES", Insert("A", 0, 0)))));
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    auto refs = All<mmBlockRef>(TypeCode::BlockRef);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_TRUE(refs[0]->visible);
    // A's line and B's line inside A; the cycles below draw nothing.
    EXPECT_NEAR(refs[0]->extents.maxX, 2, 1e-9);
    EXPECT_NEAR(refs[0]->extents.maxY, 1, 1e-9);
}

TEST_F(DxfComposite, SplineKeepsItsDegree) {
    // Degree 2 means order 3, and three control points then need 3 + 3 = 6 knots, which is what
    // the loop below adds.
    std::string s = Groups({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"}});
    for (const char* k : {"0", "0", "0", "1", "1", "1"}) s += Groups({{40, k}});
    s += Groups({{10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "2"}, {20, "0"}, {30, "0"}});
    // Bad knots: too few for the control points, decreasing, and none at all.
    s += Groups({{0, "SPLINE"}, {8, "0"}, {71, "3"}, {72, "3"}, {73, "2"}, {40, "1"}, {40, "0"}, {40, "0"},
                 {10, "0"}, {20, "0"}, {30, "0"}, {10, "4"}, {20, "4"}, {30, "0"}});
    // A spline with no knots, control points or fit points must still be kept and survive the
    // render.
    s += Groups({{0, "SPLINE"}, {8, "0"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "0"}});
    ASSERT_TRUE(Read("spline.dxf", Dxf(Section("ENTITIES", s))));
    auto splines = All<mmSpline>(TypeCode::Spline);
    ASSERT_EQ(splines.size(), 3u);
    EXPECT_EQ(splines[0]->order, 3);
    EXPECT_EQ(splines[0]->DrawOrder(), 3);
    EXPECT_EQ(splines[0]->vertices.size(), 3u);
    // The 2 is the height of the middle control point; the curve itself rises only to 1, so these
    // extents, taken before any render, enclose the control polygon.
    EXPECT_EQ(splines[0]->extents.maxY, 2);
    // Degree 3 with two control points would need 2 + 4 = 6 knots, but the record has three, and
    // they fall from 1 to 0.
    EXPECT_EQ(splines[1]->DrawOrder(), 0);  // drawn as its control polygon
    EXPECT_EQ(splines[2]->ControlCount(), 0);
    ASSERT_TRUE(RenderDrawing(db, 100, 0, false));
}

TEST_F(DxfComposite, SplineOfFitPointsOnlyIsFittedThroughThem) {
    // Writes a spline with zero knots and control points; its shape comes from the fit points in
    // groups 11, 21 and 31 alone.
    auto fitSpline = [](const char* degree, std::initializer_list<std::pair<double, double>> points) {
        std::string s = Groups({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, degree}, {72, "0"}, {73, "0"},
                                {74, std::to_string(points.size())}});
        for (const auto& p : points)
            s += Groups({{11, std::to_string(p.first)}, {21, std::to_string(p.second)}, {31, "0"}});
        return s;
    };
    const std::vector<std::pair<double, double>> through{{0, 0}, {2, 3}, {5, 1}, {8, 4}};
    // Cubic through four points; then a fit the spline refuses (too few
    // points for degree 5), drawn as its fit points.
    const std::string ents = fitSpline("3", {through[0], through[1], through[2], through[3]}) +
                             fitSpline("5", {{0, 10}, {4, 12}});
    ASSERT_TRUE(Read("fitspline.dxf", Dxf(Section("ENTITIES", ents))));
    auto splines = All<mmSpline>(TypeCode::Spline);
    ASSERT_EQ(splines.size(), 2u);
    // The degree of 3 in the record becomes order 4, and the fit supplies the control points that
    // the file lacks.
    EXPECT_EQ(splines[0]->order, 4);
    EXPECT_GT(splines[0]->ControlCount(), 0);
    RecordingCanvas canvas;
    // An empty table is enough, as no block reference is drawn here.
    BlockTable blocks;
    DrawPass pass(blocks, db.glyphs);
    // The points of what is drawn, as emitted.
    auto emitted = [&canvas] {
        std::vector<std::pair<float, float>> out;
        for (const RecordingCanvas::Shape& s : canvas.shapes)
            for (const CanvasPoint& p : s.points) out.emplace_back(p.x, p.y);
        return out;
    };
    splines[0]->Draw(canvas, pass, 50, 0, 0);
    ASSERT_EQ(canvas.Of(RecordingCanvas::Op::Stroke).size(), 1u);
    const auto drawn = emitted();
    // More points than were fitted means that a curve was drawn and not just the lines between the
    // fit points.
    ASSERT_GT(drawn.size(), through.size());
    // Every fit point lies on the drawn strip (within a pixel at 50 per unit).
    for (const auto& p : through) {
        double best = 1e300;
        for (size_t i = 1; i < drawn.size(); ++i) {
            const double ax = drawn[i - 1].first, ay = drawn[i - 1].second;
            const double dx = drawn[i].first - ax, dy = drawn[i].second - ay;
            // Finds the distance from the fit point to each drawn segment. The projection t is
            // clamped to 0..1 to stay on the segment, and a segment of zero length uses its start
            // point, which avoids dividing by zero.
            const double len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((p.first - ax) * dx + (p.second - ay) * dy) / len2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(ax + t * dx - p.first, ay + t * dy - p.second));
        }
        // The points are in drawing units, so one pixel at 50 per unit is 1 / 50 = 0.02.
        EXPECT_LT(best, 0.02) << p.first << "," << p.second;
    }
    EXPECT_EQ(splines[1]->ControlCount(), 0);
    // Without this, emitted() would return the first spline's points as well.
    canvas.calls.clear();
    canvas.shapes.clear();
    splines[1]->Draw(canvas, pass, 50, 0, 0);
    const std::vector<std::pair<float, float>> polyline{{0, 10}, {4, 12}};
    // Exact comparison works because these small whole numbers have exact float values.
    EXPECT_EQ(emitted(), polyline);
    ASSERT_TRUE(RenderDrawing(db, 100, 0, false));
    EXPECT_NEAR(splines[0]->extents.maxX, 8, 1e-6);
}

TEST_F(DxfComposite, HatchPathsBecomeLoops) {
    // A closed polyline path (a 10 x 10 square) and an edge path with a line,
    // an elliptic arc and an arc; then a hatch of an elliptic arc only.
    const std::string hatch =
        Groups({{0, "HATCH"}, {8, "0"}, {62, "1"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"},
                {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
                {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}, {97, "0"},
                {92, "1"}, {93, "3"}, {72, "1"}, {10, "2"}, {20, "2"}, {11, "4"}, {21, "2"},
                {72, "3"}, {10, "3"}, {20, "3"}, {11, "1"}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "360"}, {73, "1"},
                {72, "2"}, {10, "3"}, {20, "2"}, {40, "1"}, {50, "0"}, {51, "180"}, {73, "1"}, {97, "0"},
                {75, "0"}, {76, "1"}, {98, "0"}}) +
        Groups({{0, "HATCH"}, {8, "0"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "3"}, {10, "3"}, {20, "3"},
                {11, "1"}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "360"}, {73, "1"}, {97, "0"}});
    ASSERT_TRUE(Read("hatch.dxf", Dxf(Section("ENTITIES", hatch))));
    auto hatches = All<mmHatch>(TypeCode::Hatch);
    ASSERT_EQ(hatches.size(), 2u);
    const mmHatch& h = *hatches[0];
    ASSERT_EQ(h.loops.size(), 2u);
    // Four corners of a closed path give four entries, so the side back to the start counts too.
    EXPECT_EQ(h.loops[0].size(), 4u);
    ASSERT_EQ(h.loops[1].size(), 3u);
    EXPECT_EQ(h.loops[1][1]->type, TypeCode::Ellipse);
    EXPECT_EQ(h.loops[1][2]->type, TypeCode::Arc);
    // The hatch of elliptic arcs only: one loop round (3, 3), 2 by 1.
    const mmHatch& e = *hatches[1];
    ASSERT_EQ(e.loops.size(), 1u);
    ASSERT_EQ(e.loops[0].size(), 1u);
    // The major axis (1, 0) gives 3 - 1 to 3 + 1 in x, and the ratio 0.5 halves that reach in y to
    // 2.5 to 3.5.
    EXPECT_NEAR(e.extents.minX, 2, 1e-9);
    EXPECT_NEAR(e.extents.maxX, 4, 1e-9);
    EXPECT_NEAR(e.extents.minY, 2.5, 1e-9);
    EXPECT_NEAR(e.extents.maxY, 3.5, 1e-9);
    // The first vertex is the middle of the 10 x 10 square; the second path lies inside it and
    // does not move that point.
    EXPECT_EQ(h.vertices[0].x, 5);
    EXPECT_EQ(h.vertices[0].y, 5);
    // Colour 1 is red, so this layout keeps red in the lowest byte.
    EXPECT_EQ(h.rgb, 0x0000FFu);
}

TEST_F(DxfComposite, DimensionsOfTheGeneratedTypes) {
    // All five records share their points and differ in type and text; none is given the block *D1
    // that they name.
    auto dim = [](int type, const char* text) {
        return Groups({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "10"}, {20, "5"}, {11, "5"}, {21, "6"},
                       {70, std::to_string(type)}, {1, text}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}});
    };
    ASSERT_TRUE(Read("dim.dxf", Dxf(Section("ENTITIES", dim(33, "") + dim(0, "override") + dim(4, "") +
                                                            dim(2, "") + dim(3, "")))));
    auto dims = All<mmDimension>(TypeCode::Dimension);
    // Radius, angular and diameter dimensions are kept for their block.
    ASSERT_EQ(dims.size(), 5u);
    // The 33 in group 70 is 32 + 1, and only the type in the low bits is kept.
    EXPECT_EQ(dims[0]->dimType, 1);
    // With empty text the label is the measured distance from (0, 0) to (10, 0).
    EXPECT_EQ(CodePointsToUtf8(dims[0]->dimText.text), "10");
    EXPECT_EQ(dims[0]->arrowSize, 2.5);  // from "Standard"
    EXPECT_EQ(dims[0]->dimText.height, 2.5);
    EXPECT_EQ(CodePointsToUtf8(dims[1]->dimText.text), "override");  // the override replaces the measurement
    EXPECT_EQ(dims[0]->extents.minY, 0);
    for (const auto& d : dims) EXPECT_EQ(d->blockRef.blockName, L"*D1");
    // The block is missing: each draws the parts it generates. The angle from
    // two lines has its arc's point (16) at the lines' crossing: no parts.
    RenderDrawing(db, 200, 0, false);
    // A dimension stays visible without its block, unlike an INSERT, because it can draw parts of
    // its own.
    EXPECT_TRUE(dims[0]->visible && dims[1]->visible);
    EXPECT_TRUE(dims[2]->PartsMade() && dims[4]->PartsMade());
    EXPECT_FALSE(dims[3]->PartsMade());
    EXPECT_TRUE(dims[3]->DrawnParts().empty());
}

TEST_F(DxfComposite, ViewportsOnlyInBlocks) {
    // Both records have the same centre and size. They differ in group 68, and the second has no
    // 69.
    const std::string vp =
        Groups({{0, "VIEWPORT"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "4"}, {41, "2"}, {68, "2"}, {69, "2"}});
    const std::string off = Groups({{0, "VIEWPORT"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "4"}, {41, "2"}, {68, "1"}});
    ASSERT_TRUE(Read("vp.dxf", Dxf(Section("BLOCKS", Block("V", 0, 0, vp + off)) + Section("ENTITIES", vp))));
    // The viewport in the ENTITIES section is dropped, while block V keeps one of its two.
    EXPECT_TRUE(db.entities.empty());
    ASSERT_EQ(db.blocks.size(), 1u);
    const auto& entities = db.blocks.begin()->second->entities;
    ASSERT_EQ(entities.size(), 1u);
    const mmObject& v = *entities[0];
    EXPECT_EQ(v.type, TypeCode::Viewport);
    // The centre (5, 5) with width 4 and height 2 gives 3 to 7 in x and 4 to 6 in y; the block's
    // base point at the origin shifts nothing.
    EXPECT_EQ(v.extents.minX, 3);
    EXPECT_EQ(v.extents.minY, 4);
    EXPECT_EQ(v.extents.maxX, 7);
    EXPECT_EQ(v.extents.maxY, 6);
    EXPECT_EQ(v.rgb, 0xFFFFFFu);
}

TEST_F(DxfComposite, ClockwiseBoundaryArcsKeepTheOutlineContinuous) {
    // (0,0) -> (10,0), then clockwise round the centre (10,5) through (5,5)
    // to (10,10), then back along the top and the left side.
    const std::string hatch = Groups({{0, "HATCH"}, {8, "0"}, {91, "1"}, {92, "1"}, {93, "4"},
                                      {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                                      {72, "2"}, {10, "10"}, {20, "5"}, {40, "5"}, {50, "90"}, {51, "270"}, {73, "0"},
                                      {72, "1"}, {10, "10"}, {20, "10"}, {11, "0"}, {21, "10"},
                                      {72, "1"}, {10, "0"}, {20, "10"}, {11, "0"}, {21, "0"}, {97, "0"}});
    ASSERT_TRUE(Read("cw.dxf", Dxf(Section("ENTITIES", hatch))));
    auto hatches = All<mmHatch>(TypeCode::Hatch);
    ASSERT_EQ(hatches.size(), 1u);
    const mmHatch& h = *hatches[0];
    ASSERT_EQ(h.loops.size(), 1u);
    ASSERT_EQ(h.loops[0].size(), 4u);
    const mmObject& arc = *h.loops[0][1];
    // The loop's points are stored relative to the hatch's anchor, which has to be added back
    // before comparing them with file coordinates.
    const double ax = h.AnchorX(), ay = h.AnchorY();
    // 61 points make 60 steps of 3 degrees over the half turn, so index 30 is the middle of the
    // arc.
    ASSERT_EQ(arc.vertices.size(), 61u);
    EXPECT_NEAR(arc.vertices.front().x + ax, 10, 1e-9);
    EXPECT_NEAR(arc.vertices.front().y + ay, 0, 1e-9);
    EXPECT_NEAR(arc.vertices[30].x + ax, 5, 1e-9);
    EXPECT_NEAR(arc.vertices[30].y + ay, 5, 1e-9);
    EXPECT_NEAR(arc.vertices.back().x + ax, 10, 1e-9);
    EXPECT_NEAR(arc.vertices.back().y + ay, 10, 1e-9);
    // An arc drawn the other way round would bulge to (15, 5) and push this to 15.
    EXPECT_NEAR(h.extents.maxX, 10, 1e-9);
}

TEST_F(DxfComposite, ClockwiseBoundaryArcsOfHugeAnglesAreTamed) {
    // Angles so large that adding a turn changes nothing: the arc is still
    // drawn from its angles within one turn, as 61 finite points.
    const std::pair<const char*, const char*> angles[] = {
        {"1e22", "270"}, {"90", "1e22"}, {"-1e22", "-1e22"}, {"1e300", "-1e300"}};
    for (const auto& [start, end] : angles) {
        SCOPED_TRACE(std::string(start) + " " + end);
        const std::string hatch = Groups({{0, "HATCH"}, {8, "0"}, {91, "1"}, {92, "1"}, {93, "2"},
                                          {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                                          {72, "2"}, {10, "10"}, {20, "5"}, {40, "5"}, {50, start}, {51, end},
                                          {73, "0"}, {97, "0"}});
        ASSERT_TRUE(Read("cw_huge.dxf", Dxf(Section("ENTITIES", hatch))));
        auto hatches = All<mmHatch>(TypeCode::Hatch);
        ASSERT_EQ(hatches.size(), 1u);
        ASSERT_EQ(hatches[0]->loops.size(), 1u);
        // The line and the arc; the outline need not close for its edges to be kept.
        ASSERT_EQ(hatches[0]->loops[0].size(), 2u);
        const mmObject& arc = *hatches[0]->loops[0][1];
        ASSERT_EQ(arc.vertices.size(), 61u);
        for (const Vertex2& v : arc.vertices) {
            EXPECT_TRUE(std::isfinite(v.x));
            EXPECT_TRUE(std::isfinite(v.y));
        }
    }
}

TEST_F(DxfComposite, DimensionsTakeTheStyleOfTheirName) {
    // A later record of a name replaces the earlier one, also from a second
    // TABLES section between entity sections; names are exact; a name of no
    // style takes the standard one.
    auto styles = [](std::initializer_list<std::pair<const char*, const char*>> named) {
        std::string s = Groups({{0, "TABLE"}, {2, "DIMSTYLE"}});
        for (const auto& n : named) s += Groups({{0, "DIMSTYLE"}, {2, n.first}, {41, n.second}});
        return Section("TABLES", s + Groups({{0, "ENDTAB"}}));
    };
    // The style name in group 3 is the only thing that varies, so a difference in arrow size comes
    // from the style.
    auto dim = [](const char* style) {
        return Groups({{0, "DIMENSION"}, {8, "0"}, {3, style}, {70, "1"}, {10, "10"}, {20, "5"}, {13, "0"},
                       {23, "0"}, {14, "10"}, {24, "0"}});
    };
    const std::string file = styles({{"A", "1"}, {"B", "2"}, {"A", "7"}}) +
                             Section("ENTITIES", dim("A") + dim("B") + dim("a") + dim("None") + dim("")) +
                             styles({{"B", "5"}}) + Section("ENTITIES", dim("B") + dim("A"));
    ASSERT_TRUE(Read("dimstyles.dxf", Dxf(file)));
    auto dims = All<mmDimension>(TypeCode::Dimension);
    ASSERT_EQ(dims.size(), 7u);
    // A is 7 from its second record and B is 2. The names "a", "None" and the empty one fall back
    // to 2.5. After the second TABLES section B is 5 while A is still 7, and the earlier B
    // dimension keeps its 2, so a style is taken when the dimension is read.
    const double expected[] = {7, 2, 2.5, 2.5, 2.5, 5, 7};
    for (size_t i = 0; i < dims.size(); ++i) EXPECT_EQ(dims[i]->arrowSize, expected[i]) << i;
}
