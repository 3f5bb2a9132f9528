// Entities on layer "0" of a block take what they take by layer (colour,
// line type, lineweight) from the layer of the reference placing them, a
// reference itself on layer "0" passing on what it was given; entities on a
// layer the drawing's table lacks keep that layer.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using dxftest::Groups;
using dxftest::Section;

std::string Line(const std::string& layer, double y, const std::string& extra = "") {
    return Groups({{0, "LINE"}, {8, layer}}) + extra +
           Groups({{10, "0"}, {20, std::to_string(y)}, {11, "10"}, {21, std::to_string(y)}});
}

std::string Insert(const std::string& layer, const std::string& block, double y, const std::string& extra = "") {
    return Groups({{0, "INSERT"}, {8, layer}}) + extra +
           Groups({{2, block}, {10, "0"}, {20, std::to_string(y)}});
}

std::string Block(const std::string& name, const std::string& entities) {
    return Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}}) + entities +
           Groups({{0, "ENDBLK"}});
}

// Line types: DASHED (2 on, 1 off). Layers: "0" white and solid, RED dashed
// at 0.50 mm, BLUE solid at 1.00 mm.
std::string Tables() {
    std::string t = Groups({{0, "TABLE"}, {2, "LTYPE"}});
    t += Groups({{0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {73, "0"}, {40, "0"}});
    t += Groups({{0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {73, "2"}, {40, "3"}, {49, "2"}, {49, "-1"}});
    t += Groups({{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}});
    t += Groups({{0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
    t += Groups({{0, "LAYER"}, {2, "RED"}, {70, "0"}, {62, "1"}, {6, "DASHED"}, {370, "50"}});
    t += Groups({{0, "LAYER"}, {2, "BLUE"}, {70, "0"}, {62, "5"}, {6, "CONTINUOUS"}, {370, "100"}});
    t += Groups({{0, "ENDTAB"}});
    return Section("TABLES", t);
}

// INNER: a line by layer (y 0), one of its own colour, weight and line type
// (y 1), one by block (y 2), one by layer at line type scale 2 (y 3).
// OUTER: a line by layer (y 0), INNER on layer "0" (y 10), on BLUE (y 20),
// on BLUE in green at 0.30 mm (y 30). Model space: OUTER on RED (y 0), INNER on "0" (y 40), a line on
// GHOST, which no table holds (y 50).
std::string Drawing() {
    const std::string inner =
        Line("0", 0) +
        Line("0", 1, Groups({{62, "3"}, {6, "CONTINUOUS"}, {370, "25"}})) +
        Line("0", 2, Groups({{62, "0"}, {6, "BYBLOCK"}, {370, "-2"}})) + Line("0", 3, Groups({{48, "2"}}));
    const std::string outer = Line("0", 0) + Insert("0", "INNER", 10) + Insert("BLUE", "INNER", 20) +
                              Insert("BLUE", "INNER", 30, Groups({{62, "3"}, {370, "30"}}));
    const std::string blocks = Section("BLOCKS", Block("INNER", inner) + Block("OUTER", outer));
    const std::string entities =
        Section("ENTITIES", Insert("RED", "OUTER", 0) + Insert("0", "INNER", 40) + Line("GHOST", 50));
    return dxftest::Dxf(Tables() + blocks + entities);
}

struct Drawn {
    bool found = false;
    float r = 0, g = 0, b = 0;
    float width = 0;
    const LinePattern* pattern = nullptr;
};

class LayerZero : public ::testing::Test {
protected:
    void SetUp() override {
        db.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(db, dxftest::WriteFile("layer_zero.dxf", Drawing()).wstring()));
        view = FitView(400, 400, MeasureDrawing(db), 0);
        DrawLoop(db, view, canvas);
    }
    // The stroke that starts at the drawing's (0, y), within a pixel (the
    // recording canvas places points about the image's centre, unshifted).
    Drawn StrokeAt(double y) const {
        ImagePoint p = view.Place(0, y);
        p.x -= view.width * 0.5;
        p.y -= view.height * 0.5;
        for (const RecordingCanvas::Shape* s : canvas.Of(RecordingCanvas::Op::Stroke)) {
            if (s->placed.empty()) continue;
            if (std::fabs(s->placed[0].x - p.x) < 1 && std::fabs(s->placed[0].y - p.y) < 1)
                return {true, s->r, s->g, s->b, s->pen.width, s->pen.pattern};
        }
        return {};
    }

    DrawingDatabase db;
    View view;
    RecordingCanvas canvas;
};

TEST_F(LayerZero, BlockEntitiesTakeTheLayerOfTheirReference) {
    const struct {
        double y;
        const char* what;
        float r, g, b;
        float width;
        bool dashed;
    } cases[] = {
        // OUTER on RED: its own line takes RED's colour, weight and dashes.
        {0, "by layer in OUTER on RED", 1, 0, 0, 5, true},
        // INNER on "0" inside OUTER: RED passed on to it.
        {10, "by layer, reference on 0 in OUTER", 1, 0, 0, 5, true},
        {11, "own colour, weight, line type", 0, 1, 0, 2, false},
        // By block: the reference's colour and dashes, which it takes by
        // layer from RED.
        {12, "by block, reference on 0 in OUTER", 1, 0, 0, 5, true},
        // INNER on BLUE inside OUTER: BLUE's look.
        {20, "by layer, reference on BLUE", 0, 0, 1, 10, false},
        {21, "own colour under BLUE", 0, 1, 0, 2, false},
        {22, "by block, reference on BLUE", 0, 0, 1, 10, false},
        // INNER on BLUE, green at 0.30 mm: by layer BLUE, by block its own.
        {30, "by layer, green reference on BLUE", 0, 0, 1, 10, false},
        {32, "by block, green reference at 0.30 mm", 0, 1, 0, 3, false},
        // INNER on "0" in model space: layer "0" itself (white on white
        // drawn black), thin and solid.
        {40, "by layer, reference on 0 in model space", 0, 0, 0, 1, false},
        // GHOST: the default layer's look.
        {50, "a layer the table lacks", 0, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn d = StrokeAt(c.y);
        ASSERT_TRUE(d.found);
        EXPECT_FLOAT_EQ(d.r, c.r);
        EXPECT_FLOAT_EQ(d.g, c.g);
        EXPECT_FLOAT_EQ(d.b, c.b);
        EXPECT_FLOAT_EQ(d.width, c.width);
        EXPECT_EQ(d.pattern != nullptr, c.dashed);
    }
}

TEST_F(LayerZero, DrawingAgainGivesTheSameShapes) {
    RecordingCanvas again;
    DrawLoop(db, view, again);
    ASSERT_EQ(again.shapes.size(), canvas.shapes.size());
    for (size_t i = 0; i < again.shapes.size(); ++i) {
        EXPECT_EQ(again.shapes[i].r, canvas.shapes[i].r);
        EXPECT_EQ(again.shapes[i].b, canvas.shapes[i].b);
        EXPECT_EQ(again.shapes[i].pen.width, canvas.shapes[i].pen.width);
    }
}

TEST_F(LayerZero, AnEntityOnALayerTheTableLacksKeepsItsLayer) {
    const LayerRecord* ghost = db.LayerNamed("GHOST");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->listed);
    EXPECT_EQ(ghost->rgb, 0xFFFFFFu);
    EXPECT_EQ(ghost->shown, 1);
    EXPECT_EQ(ghost->lineTypeKey, "");
    ASSERT_EQ(db.entities.size(), 3u);
    EXPECT_EQ(db.entities[2]->layer, ghost->number);
    EXPECT_NE(db.entities[2]->layer, db.LayerNamed("0")->number);
}

// The same drawing in the off-screen image: the pixels of each line in
// the colour its layer gives it.
TEST(LayerZeroImage, BlockEntitiesAreDrawnInTheColoursOfTheirReferencesLayers) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, dxftest::WriteFile("layer_zero_image.dxf", Drawing()).wstring()));
    const View view = FitView(600, 600, MeasureDrawing(db), 0);
    std::unique_ptr<Bitmap> bitmap = RenderView(db, view);
    ASSERT_NE(bitmap, nullptr);
    // The pixels along the middle of a line (x 4) within a few pixels of it.
    auto colourAt = [&](double y, int r, int g, int b) {
        const ImagePoint p = view.Place(4, y);
        const int px = int(p.x), top = bitmap->height - 1 - int(p.y);
        int hits = 0;
        for (int dy = -6; dy <= 6; ++dy) {
            const int row = top + dy;
            if (row < 0 || row >= bitmap->height) continue;
            const uint8_t* q = bitmap->PixelFromTop(px, row);
            hits += std::abs(q[2] - r) < 40 && std::abs(q[1] - g) < 40 && std::abs(q[0] - b) < 40;
        }
        return hits;
    };
    EXPECT_GE(colourAt(0, 255, 0, 0), 3);   // 5 px wide, red (x 4 inside a dash)
    EXPECT_GE(colourAt(20, 0, 0, 255), 8);  // 10 px wide, blue
    EXPECT_EQ(colourAt(20, 255, 0, 0), 0);
    EXPECT_GE(colourAt(21, 0, 255, 0), 1);  // its own green
    EXPECT_GE(colourAt(40, 0, 0, 0), 1);    // layer "0": white drawn black
    EXPECT_EQ(colourAt(40, 255, 0, 0), 0);

    // RED's dashes (2 on, 1 off) along the line by layer, and at the line
    // type scale 2 of the line at y 13 (4 on, 2 off): x 2.5 lies in a gap
    // of the first and a dash of the second, x 4.5 the other way round.
    auto inked = [&](double x, double y) {
        const ImagePoint p = view.Place(x, y);
        const uint8_t* q = bitmap->PixelFromTop(int(p.x), bitmap->height - 1 - int(p.y));
        return q[2] > 200 && q[1] < 60 && q[0] < 60;
    };
    EXPECT_FALSE(inked(2.5, 10));
    EXPECT_TRUE(inked(4.5, 10));
    EXPECT_TRUE(inked(2.5, 13));
    EXPECT_FALSE(inked(4.5, 13));
}

}  // namespace
