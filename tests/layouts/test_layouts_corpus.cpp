// Layouts of corpus drawings (skipped when the corpus is absent): the DWG and
// DXF forms of one drawing draw the same sheet, and a DWG sheet draws its
// paper space and model space through its viewports.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "entities/mmViewport.h"
#include "view/LayoutView.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(PV_CORPUS_DIR);

bool Read(DrawingDatabase& db, const std::filesystem::path& path) {
    const bool dwg = path.extension() == ".dwg";
    db.ResetDrawing(dwg, false);
    const std::string p = path.string();
    const std::wstring w(p.begin(), p.end());
    char message[128] = {0};
    return dwg ? ReadDwgFile(db, w, message, sizeof message) : ReadDxfFile(db, w);
}

// The DWG and DXF forms of one drawing.
const std::filesystem::path kTwinDwg = kCorpus / "dwg" / "ucdp_test_r2018.dwg";
const std::filesystem::path kTwinDxf = kCorpus / "dxf" / "ucdp_test_r2018.dxf";

bool TwinsPresent() { return std::filesystem::exists(kTwinDwg) && std::filesystem::exists(kTwinDxf); }

bool ReadTwins(DrawingDatabase& dwg, DrawingDatabase& dxf) { return Read(dwg, kTwinDwg) && Read(dxf, kTwinDxf); }

// The first sheet (not the model tab) with a viewport.
int32_t FirstSheet(const DrawingDatabase& db) {
    for (size_t i = 0; i < db.layouts.size(); ++i)
        if (!db.layouts[i].model && db.layouts[i].viewports > 0) return int32_t(i);
    return -1;
}

bool Ink(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.PixelFromTop(x, y);
    return p[0] < 250 || p[1] < 250 || p[2] < 250;
}

// Ink pixels of `a` with ink in `b` within a pixel, as a share of a's ink.
double Covered(const Bitmap& a, const Bitmap& b) {
    size_t ink = 0, near = 0;
    for (int y = 1; y + 1 < a.height; ++y)
        for (int x = 1; x + 1 < a.width; ++x) {
            if (!Ink(a, x, y)) continue;
            ++ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) found = Ink(b, x + dx, y + dy);
            near += found;
        }
    return ink ? double(near) / double(ink) : 0;
}

}  // namespace

TEST(LayoutCorpus, DwgAndDxfTwinsDrawTheSameSheet) {
    if (!TwinsPresent()) GTEST_SKIP() << "corpus not present";
    DrawingDatabase dwg, dxf;
    ASSERT_TRUE(ReadTwins(dwg, dxf));
    const int32_t a = FirstSheet(dwg), b = FirstSheet(dxf);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(dwg.layouts[size_t(a)].viewports, dxf.layouts[size_t(b)].viewports);
    EXPECT_EQ(dwg.layouts[size_t(a)].entities.size(), dxf.layouts[size_t(b)].entities.size());
    ASSERT_TRUE(ShowLayout(dwg, a));
    ASSERT_TRUE(ShowLayout(dxf, b));
    // The two files give their sheet different papers (the DWG form none):
    // both are drawn in one frame round the title block.
    for (DrawingDatabase* db : {&dwg, &dxf}) {
        db->hasSheetFrame = true;
        db->sheetFrame = {0, -10, 860, 600};
    }
    auto imageDwg = RenderDrawing(dwg, 860, 0, false);
    auto imageDxf = RenderDrawing(dxf, 860, 0, false);
    ASSERT_TRUE(imageDwg && imageDxf);
    ASSERT_EQ(imageDwg->height, imageDxf->height);
    EXPECT_GT(Covered(*imageDwg, *imageDxf), 0.97);
    EXPECT_GT(Covered(*imageDxf, *imageDwg), 0.97);
}

TEST(LayoutCorpus, DwgAndDxfTwinsGiveTheSamePlotSwitches) {
    // The DXF form says $PSLTSCALE 1 and $LWDISPLAY 0; the R2018 DWG keeps
    // both among its header variables, LWDISPLAY after the R2007 rows.
    if (!TwinsPresent()) GTEST_SKIP() << "corpus not present";
    DrawingDatabase dwg, dxf;
    ASSERT_TRUE(ReadTwins(dwg, dxf));
    EXPECT_FALSE(dxf.lineWeightDisplay);
    EXPECT_EQ(dwg.lineWeightDisplay, dxf.lineWeightDisplay);
    EXPECT_TRUE(dxf.paperLineTypeScale);
    EXPECT_EQ(dwg.paperLineTypeScale, dxf.paperLineTypeScale);
}

TEST(LayoutCorpus, DwgSheetDrawsModelSpaceThroughItsViewports) {
    const auto path = kCorpus / "dwg" / "laser_v1_channel_r2010.dwg";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, path));
    const int32_t sheet = FirstSheet(db);
    ASSERT_GE(sheet, 0);
    const Layout& layout = db.layouts[size_t(sheet)];
    EXPECT_EQ(layout.name, L"Layout1");
    EXPECT_EQ(layout.viewports, 3);
    EXPECT_DOUBLE_EQ(layout.paperWidth, 420);
    ASSERT_TRUE(ShowLayout(db, sheet));
    auto withViews = RenderDrawing(db, 840, 0, false);
    ASSERT_TRUE(withViews);
    EXPECT_EQ(withViews->height, 594);  // the A3 paper at 2 px a millimetre
    size_t inkWith = 0;
    for (int y = 0; y < withViews->height; ++y)
        for (int x = 0; x < withViews->width; ++x) inkWith += Ink(*withViews, x, y);
    // Without their views the viewports draw their outlines only.
    for (const EntityPtr& e : layout.entities)
        if (e->type == TypeCode::Viewport) static_cast<mmViewport&>(*e).showsModel = false;
    auto outlines = RenderDrawing(db, 840, 0, false);
    ASSERT_TRUE(outlines);
    size_t inkWithout = 0;
    for (int y = 0; y < outlines->height; ++y)
        for (int x = 0; x < outlines->width; ++x) inkWithout += Ink(*outlines, x, y);
    EXPECT_GT(inkWith, inkWithout + 2000);
}
