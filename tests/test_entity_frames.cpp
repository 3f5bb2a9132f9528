// Frames drawn for what is not drawn itself: OLE objects (their corners in
// DXF groups or in the stored data), underlays (their clip boundary), and
// SHAPE, REGION and frames without an area listed as not drawn.
#include "drawing/EntityFrames.h"
#include "dwg/DwgReader.h"
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

using dxftest::Groups;
using fidelity::Image;

TEST(EntityFrames, OleDataHoldsTheFourCorners) {
    // Two bytes, then four corners of three doubles, then the object.
    auto data = [](const std::vector<Vertex2>& corners) {
        std::vector<uint8_t> d = {0x80, 0x55};
        for (const Vertex2& c : corners)
            for (double v : {c.x, c.y, 0.0}) {
                uint8_t b[8];
                std::memcpy(b, &v, 8);
                d.insert(d.end(), b, b + 8);
            }
        d.resize(d.size() + 30, 0xD0);
        return d;
    };
    const std::vector<uint8_t> frame = data({{-58, 14}, {-36, 14}, {-36, 8}, {-58, 8}});
    const std::vector<Vertex2> outline = OleDataFrameOutline(frame.data(), frame.size());
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0].x, -58);
    EXPECT_EQ(outline[2].y, 8);
    EXPECT_TRUE(OleDataFrameOutline(frame.data(), 97).empty()) << "too short for the corners";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(OleDataFrameOutline(data({{0, 0}, {nan, 0}, {1, 1}, {0, 1}}).data(), frame.size()).empty());
    EXPECT_TRUE(OleDataFrameOutline(data({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).data(), frame.size()).empty())
        << "no area";
    EXPECT_TRUE(OleDataFrameOutline(nullptr, 0).empty());
}

TEST(EntityFrames, UnderlayBoundaryIsPlacedScaledAndTurned) {
    // Corners (0, 0) and (2, 1), scaled by 3, turned a quarter, at (10, 0).
    const std::vector<Vertex2> o = UnderlayOutline({10, 0}, 3, 3, 90, {{0, 0}, {2, 1}});
    ASSERT_EQ(o.size(), 4u);
    EXPECT_NEAR(o[1].x, 10, 1e-9);
    EXPECT_NEAR(o[1].y, 6, 1e-9);
    EXPECT_NEAR(o[2].x, 7, 1e-9);
    EXPECT_TRUE(UnderlayOutline({0, 0}, 0, 1, 0, {{0, 0}, {2, 1}}).empty()) << "a scale of 0 spans nothing";
    EXPECT_TRUE(UnderlayOutline({0, 0}, 1, 1, 0, {}).empty());
}

TEST(EntityFrames, DxfFramesAndWhatIsNotDrawn) {
    // An OLE frame from (-15, 10) to (-5, 2); an underlay of boundary (0, 0)
    // to (2, 1) scaled by 4 at (5, -15); an underlay without a boundary; a
    // shape; a zero-size OLE frame.
    std::string body = Groups({{0, "OLE2FRAME"}, {8, "0"}, {70, "2"}, {10, "-15"}, {20, "10"}, {11, "-5"}, {21, "2"},
                               {71, "2"}, {90, "4"}, {310, "00000000"}});
    body += Groups({{0, "PDFUNDERLAY"}, {8, "0"}, {10, "5"}, {20, "-15"}, {41, "4"}, {42, "4"}, {43, "1"},
                    {50, "0"}, {91, "2"}, {11, "0"}, {21, "0"}, {11, "2"}, {21, "1"}});
    body += Groups({{0, "DWFUNDERLAY"}, {8, "0"}, {10, "-15"}, {20, "-15"}, {41, "4"}, {42, "4"}});
    body += Groups({{0, "SHAPE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {2, "TRACK1"}});
    body += Groups({{0, "OLE2FRAME"}, {8, "0"}, {10, "1"}, {20, "1"}, {11, "1"}, {21, "1"}});
    Image img("frames.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(-15, 6));
    EXPECT_TRUE(img.Inked(-10, 2));
    EXPECT_FALSE(img.Inked(-10, 6)) << "a frame, not a fill";
    EXPECT_TRUE(img.Inked(13, -13));
    EXPECT_TRUE(img.Inked(9, -11));
    EXPECT_FALSE(img.Inked(9, -13));
    const auto& notDrawn = img.Drawing().notes.NotDrawnCounts();
    EXPECT_EQ(notDrawn.count("DWFUNDERLAY"), 1u);
    EXPECT_EQ(notDrawn.count("SHAPE"), 1u);
    ASSERT_EQ(notDrawn.count("OLE2FRAME"), 1u);
    EXPECT_EQ(notDrawn.at("OLE2FRAME"), 1u);
    const auto& notes = img.Drawing().notes.NoteCounts();
    EXPECT_EQ(notes.count(kUnderlayWithoutBoundaryNote), 1u);
    EXPECT_EQ(notes.count(kShapeNotDrawnNote), 1u);
    EXPECT_EQ(notes.count("OLE2FRAME drawn as its frame"), 1u);
}

TEST(EntityFrames, DwgOleFramesOfTheCorpus) {
    // lzx_my_sign holds one OLE object whose data gives its frame; the
    // regions of lzx_xhj_cz_light_r2000 carry no graphics and are listed.
    const std::filesystem::path dir = std::filesystem::path(PV_CORPUS_DIR) / "dwg";
    const auto sign = dir / "lzx_my_sign.dwg", regions = dir / "lzx_xhj_cz_light_r2000.dwg";
    if (!std::filesystem::exists(sign) || !std::filesystem::exists(regions)) GTEST_SKIP() << "corpus not present";
    char message[512] = {};
    DrawingDatabase db;
    db.ResetDrawing(true, false);
    ASSERT_TRUE(ReadDwgFile(db, sign.wstring(), message, sizeof message)) << message;
    bool found = false;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::Polyline && e->vertices.size() == 5 && std::fabs(e->vertices[0].x + 58.4904) < 1e-3 &&
            std::fabs(e->vertices[0].y - 14.7245) < 1e-3 && std::fabs(e->vertices[2].x + 36.8344) < 1e-3 &&
            std::fabs(e->vertices[2].y - 8.15616) < 1e-3)
            found = true;
    EXPECT_TRUE(found);
    DrawingDatabase rdb;
    rdb.ResetDrawing(true, false);
    ASSERT_TRUE(ReadDwgFile(rdb, regions.wstring(), message, sizeof message)) << message;
    ASSERT_EQ(rdb.notes.NotDrawnCounts().count("REGION"), 1u);
    EXPECT_EQ(rdb.notes.NotDrawnCounts().at("REGION"), 6u);
}
