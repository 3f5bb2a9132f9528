// Layouts read from DXF and drawn: the sheets of tests/layouts/sheets.dxf
// (made by make_fixtures.py beside it, which says what they hold).
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/mmLine.h"
#include "entities/mmViewport.h"
#include "view/LayoutView.h"
#include "render/Canvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string kSheets = std::string(PV_SOURCE_DIR) + "/tests/layouts/sheets.dxf";

struct Rgb {
    int r, g, b;
};

Rgb At(const Bitmap& bmp, int x, int y) {
    const uint8_t* p = bmp.PixelFromTop(x, y);
    return {p[2], p[1], p[0]};
}

bool Green(Rgb c) { return c.g > 150 && c.r < 100 && c.b < 100; }
bool Red(Rgb c) { return c.r > 150 && c.g < 100 && c.b < 100; }
bool Blue(Rgb c) { return c.b > 150 && c.r < 100 && c.g < 100; }

// Pixels of the colour within `radius` of the point at (x, y) millimetres on
// a sheet drawn at `ppm` pixels a millimetre whose paper is `height` mm tall.
template <class F>
int Near(const Bitmap& bmp, double xmm, double ymm, double ppm, double height, F colour, int radius = 2) {
    const int cx = int(std::lround(xmm * ppm)), cy = int(std::lround((height - ymm) * ppm));
    int n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < bmp.width && y < bmp.height && colour(At(bmp, x, y))) ++n;
    return n;
}

template <class F>
int Count(const Bitmap& bmp, F colour) {
    int n = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) n += colour(At(bmp, x, y));
    return n;
}

class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        db.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(db, std::wstring(kSheets.begin(), kSheets.end())));
    }
    std::vector<const mmViewport*> Viewports(const Layout& l) {
        std::vector<const mmViewport*> v;
        for (const EntityPtr& e : l.entities)
            if (e && e->type == TypeCode::Viewport) v.push_back(static_cast<const mmViewport*>(e.get()));
        return v;
    }
    DrawingDatabase db;
};

}  // namespace

TEST_F(Layouts, ReadFromDxfInTabOrder) {
    ASSERT_EQ(db.layouts.size(), 3u);
    EXPECT_EQ(db.layouts[0].name, L"Model");
    EXPECT_TRUE(db.layouts[0].model);
    EXPECT_EQ(db.layouts[1].name, L"Sheet A");
    EXPECT_EQ(db.layouts[2].name, L"Sheet B");
    EXPECT_LT(db.layouts[1].tabOrder, db.layouts[2].tabOrder);
    const Layout& a = db.layouts[1];
    EXPECT_DOUBLE_EQ(a.paperWidth, 297);
    EXPECT_DOUBLE_EQ(a.paperHeight, 210);
    EXPECT_FALSE(a.inches);
    EXPECT_EQ(a.viewports, 2);
    Extents paper;
    ASSERT_TRUE(a.PaperBox(paper));
    EXPECT_DOUBLE_EQ(paper.minX, 0);
    EXPECT_DOUBLE_EQ(paper.maxX, 297);
    EXPECT_DOUBLE_EQ(paper.maxY, 210);
    EXPECT_EQ(db.layouts[2].viewports, 1);
    // Model space keeps only model entities: four lines and a polyline.
    EXPECT_EQ(db.entities.size(), 4u);

    const auto va = Viewports(a);
    ASSERT_EQ(va.size(), 2u);  // the overall paper-space viewport is not kept
    EXPECT_DOUBLE_EQ(va[0]->view.height, 100);
    EXPECT_DOUBLE_EQ(va[1]->view.height, 200);
    EXPECT_TRUE(va[0]->view.frozenLayers.empty());
    ASSERT_EQ(va[1]->view.frozenLayers.size(), 1u);
    const LayerRecord* cross = db.FindLayer(L"CROSS");
    ASSERT_TRUE(cross);
    EXPECT_EQ(va[1]->view.frozenLayers[0], cross->number);
    const auto vb = Viewports(db.layouts[2]);
    ASSERT_EQ(vb.size(), 1u);
    ASSERT_TRUE(vb[0]->view.clip);
    EXPECT_EQ(vb[0]->view.clip->type, TypeCode::Polyline);
    EXPECT_FALSE(vb[0]->outlineShown);
}

TEST(LayoutNames, FoundWithoutCase) {
    std::vector<Layout> layouts(3);
    layouts[0].name = L"Model";
    layouts[1].name = L"Sheet A";
    layouts[2].name = L"\u041b\u0438\u0441\u04422";  // Cyrillic "List2"
    EXPECT_EQ(FindLayout(layouts, L"sheet a"), 1);
    EXPECT_EQ(FindLayout(layouts, L"MODEL"), 0);
    EXPECT_EQ(FindLayout(layouts, L"\u043b\u0438\u0441\u04422"), 2);
    EXPECT_EQ(FindLayout(layouts, L"Sheet"), -1);
    EXPECT_EQ(LayoutName(std::u32string(U"Layout1\0\0", 9)), L"Layout1");  // terminating zeros some writers store
}

TEST_F(Layouts, ViewportsDrawModelSpaceAtTheirScaleWithoutFrozenLayers) {
    ASSERT_TRUE(ShowLayout(db, 1));
    auto bmp = RenderDrawing(db, 594, 0, false);  // 2 px a millimetre
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->height, 420);  // framed by the paper
    const double ppm = 2, h = 210;
    // Viewport 1 (1:1): the cross at paper (80, 105), arms 30 mm long.
    EXPECT_GT(Near(*bmp, 80, 105, ppm, h, Green), 0);
    EXPECT_GT(Near(*bmp, 55, 105, ppm, h, Green), 0);
    EXPECT_EQ(Near(*bmp, 45, 105, ppm, h, Green), 0);
    // Viewport 2 (1:2): the square from 195 to 245, the cross frozen.
    EXPECT_GT(Near(*bmp, 195, 105, ppm, h, Red), 0);
    EXPECT_GT(Near(*bmp, 220, 80, ppm, h, Red), 0);
    EXPECT_EQ(Near(*bmp, 185, 105, ppm, h, Red), 0);
    EXPECT_EQ(Near(*bmp, 220, 105, ppm, h, Green, 6), 0);
    // The far line lies outside every view; the title line is on paper.
    EXPECT_EQ(Count(*bmp, Blue), 0);
    EXPECT_GT(Near(*bmp, 150, 10, ppm, h, [](Rgb c) { return c.r < 80 && c.g < 80 && c.b < 80; }), 0);

    // Model space again: the drawing as read.
    ShowModelSpace(db);
    EXPECT_EQ(db.entities.size(), 4u);
    auto model = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(model);
    EXPECT_GT(Count(*model, Blue), 0);
}

TEST_F(Layouts, AnEntityClipsItsViewport) {
    ASSERT_TRUE(ShowLayout(db, 2));
    auto bmp = RenderDrawing(db, 420, 0, false);  // 2 px a millimetre
    ASSERT_TRUE(bmp);
    const double ppm = 2, h = 297;
    // The square's top edge (paper y 245) shows where the triangle is wide
    // enough (x 81 to 129) and nowhere else; its left edge (x 55) low down
    // but not up where the triangle has narrowed.
    EXPECT_GT(Near(*bmp, 105, 245, ppm, h, Red), 0);
    EXPECT_EQ(Near(*bmp, 65, 245, ppm, h, Red), 0);
    EXPECT_EQ(Near(*bmp, 145, 245, ppm, h, Red), 0);
    EXPECT_GT(Near(*bmp, 55, 150, ppm, h, Red), 0);
    EXPECT_EQ(Near(*bmp, 55, 240, ppm, h, Red), 0);
    // Its rectangle is not drawn: nothing magenta.
    EXPECT_EQ(Count(*bmp, [](Rgb c) { return c.r > 150 && c.b > 150 && c.g < 100; }), 0);
}

TEST_F(Layouts, BadViewsDrawTheirOutlineOnly) {
    ASSERT_TRUE(ShowLayout(db, 1));
    const Layout& a = db.layouts[1];
    auto* vp = static_cast<mmViewport*>(a.entities.back().get());
    ASSERT_EQ(vp->type, TypeCode::Viewport);
    for (double height : {0.0, -100.0, 1e300, double(NAN), double(INFINITY)}) {
        for (const EntityPtr& e : a.entities)
            if (e->type == TypeCode::Viewport) static_cast<mmViewport&>(*e).view.height = height;
        auto bmp = RenderDrawing(db, 594, 0, false);
        ASSERT_TRUE(bmp) << height;
        EXPECT_EQ(Count(*bmp, Red), 0) << height;
        EXPECT_EQ(Count(*bmp, Green), 0) << height;
        // The outlines are drawn.
        EXPECT_GT(Count(*bmp, [](Rgb c) { return c.r > 150 && c.b > 150 && c.g < 100; }), 0) << height;
    }
}

TEST(LayoutBadInput, AMissingClipOrBlockLosesNothingElseOfTheSheet) {
    // Sheet B with its viewport's clipping entity (handle 45) renamed away,
    // and (in a second file) its block record (handle 40) too.
    std::ifstream in(kSheets, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto replaced = [&](std::string t, const std::string& from, const std::string& to) {
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    const std::string noClip = replaced(text, "\n 90\n65536\n340\n45\n", "\n 90\n65536\n340\nFFFF\n");
    const std::string noBlock = replaced(noClip, "\n 76\n1\n330\n40\n331\n44\n", "\n 76\n1\n330\nFFFE\n331\n44\n");
    const auto dir = std::filesystem::temp_directory_path();
    for (int k = 0; k < 2; ++k) {
        const std::filesystem::path path = dir / ("plotvane_layout_bad_" + std::to_string(k) + ".dxf");
        std::ofstream(path, std::ios::binary) << (k == 0 ? noClip : noBlock);
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        const std::string p = path.string();
        ASSERT_TRUE(ReadDxfFile(db, std::wstring(p.begin(), p.end())));
        std::filesystem::remove(path);
        const int32_t b = FindLayout(db.layouts, L"Sheet B");
        ASSERT_GE(b, 0);
        const Layout& sheet = db.layouts[size_t(b)];
        if (k == 1) {
            // No block: an empty sheet of its paper, the other sheets whole.
            EXPECT_TRUE(sheet.blockMissing);
            EXPECT_TRUE(sheet.entities.empty());
            EXPECT_EQ(db.layouts[size_t(FindLayout(db.layouts, L"Sheet A"))].viewports, 2);
            ASSERT_TRUE(ShowLayout(db, b));
            EXPECT_TRUE(RenderDrawing(db, 210, 0, false));
            continue;
        }
        // No clipping entity: the viewport is cut to its rectangle and draws its outline.
        const mmViewport* vp = nullptr;
        for (const EntityPtr& e : sheet.entities)
            if (e->type == TypeCode::Viewport) vp = static_cast<const mmViewport*>(e.get());
        ASSERT_TRUE(vp);
        EXPECT_FALSE(vp->view.clip);
        EXPECT_TRUE(vp->outlineShown);
        ASSERT_TRUE(ShowLayout(db, b));
        auto bmp = RenderDrawing(db, 420, 0, false);
        ASSERT_TRUE(bmp);
        // The square's top edge now shows outside the triangle too.
        EXPECT_GT(Near(*bmp, 65, 245, 2, 297, Red), 0);
    }
}

TEST(LayoutBudget, ManyViewportsOverModelSpaceStopAtTheWorkBudget) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    for (int i = 0; i < 2000; ++i) {
        auto l = std::make_shared<mmLine>();
        l->AddVertex(i, 0);
        l->AddVertex(i, 100);
        l->UpdateExtents();
        db.AppendEntity(l);
    }
    Layout model;
    model.model = true;
    Layout sheet;
    sheet.name = L"Many";
    sheet.paperWidth = 400;
    sheet.paperHeight = 200;
    for (int i = 0; i < 10000; ++i) {
        auto vp = std::make_shared<mmViewport>();
        vp->showsModel = true;
        vp->view.centerX = 1000;
        vp->view.centerY = 50;
        vp->view.height = 2000;
        vp->SetRectangle(200, 100, 200, 100);
        sheet.entities.push_back(vp);
    }
    db.layouts = {model, sheet};
    ASSERT_TRUE(ShowLayout(db, 1));
    MeasureDrawing(db);
    const View view = FitView(400, 200, db.sheetFrame);
    struct Counting : SinkCanvas {
        Counting() { discards_ = false; }
        void StrokePlaced(const PlacedShape& s, bool, bool, const Pen&) override { points += s.Points(); }
        size_t points = 0;
    } canvas;
    DrawLoop(db, view, canvas);
    const size_t points = canvas.points;
    // 10,000 views of 2,000 lines would emit 40 million points; the pass
    // stops at its budget (each entity looked at and each point costs one).
    EXPECT_LE(points, size_t(DrawPass::kMaxWork));
    EXPECT_GT(points, size_t(100000));
}
