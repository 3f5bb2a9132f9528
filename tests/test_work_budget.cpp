// The work of a conversion: estimated before drawing from the block fan-out,
// counted while drawing against one budget that grows with the image and the
// file, and shared out so that a reference fanning out past it is drawn in
// part while the rest of the drawing is drawn whole. Patterns and dashes
// finer than a pixel draw as the fill and the solid line they look like,
// however deep the references that make them so small.
#include "bench/HostileDrawings.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/WorkEstimate.h"
#include "render/Canvas.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Block(const std::string& name, const std::string& entities) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + entities +
           "0\nENDBLK\n8\n0\n";
}

std::string Insert(const std::string& block, double x, double y, int columns = 1, int rows = 1, double scale = 1) {
    char b[256];
    std::snprintf(b, sizeof b, "0\nINSERT\n8\n0\n2\n%s\n10\n%g\n20\n%g\n30\n0\n41\n%g\n42\n%g\n70\n%d\n71\n%d\n44\n1\n45\n1\n",
                  block.c_str(), x, y, scale, scale, columns, rows);
    return b;
}

std::string Line(double x0, double y0, double x1, double y1, const char* lineType = nullptr) {
    char b[256];
    std::snprintf(b, sizeof b, "0\nLINE\n8\n0\n%s%s10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n",
                  lineType ? "6\n" : "", lineType ? (std::string(lineType) + "\n").c_str() : "", x0, y0, x1, y1);
    return b;
}

std::string Drawing(const std::string& tables, const std::string& blocks, const std::string& entities) {
    return tables + "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// Reads the DXF text into db through a file of its own, removed after.
bool Read(DrawingDatabase& db, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("pv_work_budget_" + std::to_string(getpid()) + ".dxf");
    std::ofstream(path, std::ios::binary) << text;
    const bool read = ReadDxfFile(db, path.wstring());
    std::error_code ec;
    fs::remove(path, ec);
    return read;
}

// A canvas that keeps nothing but counts strokes, and the strokes that
// start inside a box of a size x size image (placed as the image's canvas
// places them).
class CountingCanvas final : public Canvas {
public:
    CountingCanvas(int size, double x0, double y0, double x1, double y1)
        : Canvas(Affine2D{}, size * 0.5, size * 0.5 + ViewShiftY()), x0_(x0), y0_(y0), x1_(x1), y1_(y1) {}
    size_t strokes = 0, inside = 0;
    void Color(float, float, float) override {}
    void EndClip() override {}

private:
    void StrokePlaced(const PlacedShape& s, bool, bool, const Pen&) override {
        for (size_t i = 0; i < s.count; ++i) {
            const ImagePoint& p = s.image[i == 0 ? 0 : s.ends[i - 1]];
            ++strokes;
            inside += p.x >= x0_ && p.x <= x1_ && p.y >= y0_ && p.y <= y1_;
        }
    }
    void FillPlaced(const PlacedShape&, FillRule) override {}
    void DotsPlaced(const PlacedShape&, float) override {}
    void ClipPlaced(const PlacedShape&) override {}
    bool SplitsDashes() const override { return false; }
    double x0_, y0_, x1_, y1_;
};

}  // namespace

TEST(WorkEstimate, MultipliesReferencesAndArraysDownTheNesting) {
    // B0: one line (a unit and its two points); B1: ten references to B0; B2:
    // a 4 x 5 array of B1; model space: B2, then a reference to a cycle and
    // one to a block that does not exist.
    DrawingDatabase db;
    std::string b1;
    for (int i = 0; i < 10; ++i) b1 += Insert("B0", i, 0);
    ASSERT_TRUE(Read(db, Drawing("",
                                 Block("B0", Line(0, 0, 1, 1)) + Block("B1", b1) + Block("B2", Insert("B1", 0, 0, 4, 5)) +
                                     Block("C1", Insert("C2", 0, 0)) + Block("C2", Insert("C1", 0, 0) + Line(0, 0, 1, 0)),
                                 Insert("B2", 0, 0) + Insert("C1", 0, 0) + Insert("NONE", 0, 0))));
    ASSERT_EQ(db.entities.size(), 3u);
    DrawPass pass(db.blocks, db.glyphs);
    WorkEstimate estimate(pass);
    const uint64_t line = 3, b1Work = 10 * (1 + line), b2Work = 1 + 20 * (1 + b1Work);
    EXPECT_EQ(estimate.Of(*db.entities[0]), 1 + b2Work);
    // The cycle adds nothing where it closes: C1 -> C2 (its reference and line).
    EXPECT_EQ(estimate.Of(*db.entities[1]), 1 + (1 + 1 + line));
    EXPECT_EQ(estimate.Of(*db.entities[2]), 1u);
    for (const auto& e : db.entities) EXPECT_TRUE(WorkEstimate::FansOut(*e));

    // The MINSERT of 32767 x 32767 lines: the product, long before drawing.
    DrawingDatabase big;
    ASSERT_TRUE(Read(big, hostile::MInsertOfLine()));
    DrawPass bigPass(big.blocks, big.glyphs);
    WorkEstimate bigEstimate(bigPass);
    ASSERT_EQ(big.entities.size(), 1u);
    EXPECT_EQ(bigEstimate.Of(*big.entities[0]), 1 + 32767ull * 32767ull * (1 + line));
}

TEST(WorkEstimate, SharesGiveWhatFitsAndCutOnlyTheFanOut) {
    struct Case {
        std::vector<uint64_t> estimates;
        std::vector<bool> fans;
        uint64_t budget;
        std::vector<uint64_t> shares;  // empty: every entity may spend what is left
    } cases[] = {
        {{10, 20, 30}, {false, true, true}, 60, {}},                 // all fit
        {{10, 1000, 5}, {false, true, false}, 100, {10, 85, 5}},      // one fan takes what the others leave
        {{10, 1000, 20, 500}, {false, true, true, false}, 600, {10, 70, 70, 500}},  // two fans, one level
        {{10, 1000, 30}, {false, true, true}, 200, {10, 160, 160}},   // the small fan fits under the level
        {{300, 1000}, {false, true}, 200, {300, 0}},                  // own work past the budget: nothing left
    };
    for (const Case& c : cases) {
        const std::vector<uint64_t> shares = WorkShares(c.estimates, c.fans, c.budget);
        EXPECT_EQ(shares, c.shares) << c.budget;
    }
    // The budget: the fixed part, four units a pixel, 64 a byte of the file.
    EXPECT_EQ(WorkBudget(0, 0), kBaseWork);
    EXPECT_EQ(WorkBudget(1460ull * 1460, 0), kBaseWork + 4 * 1460ull * 1460);
    EXPECT_EQ(WorkBudget(1000, 1000), kBaseWork + 4 * 1000 + 64 * 1000);
    EXPECT_EQ(WorkBudget(~0ull, ~0ull), WorkEstimate::kMaxEstimate);
}

TEST(WorkBudget, AFanOutIsCutWhileTheRestIsDrawnWhole) {
    // Model space: the MINSERT of 32767 x 32767 lines first (far past any
    // budget), then a reference to a block of 2,000 short lines and a line,
    // both away from the array. The array alone is cut.
    DrawingDatabase db;
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += Line(-500 + i * 0.01, -500, -500 + i * 0.01, -499);
    const std::string minsert = hostile::MInsertOfLine();
    const std::string arrayBlocks = minsert.substr(minsert.find("0\nBLOCK"), minsert.find("0\nENDSEC") - minsert.find("0\nBLOCK"));
    const std::string arrayInsert =
        minsert.substr(minsert.find("0\nINSERT"), minsert.rfind("0\nENDSEC") - minsert.find("0\nINSERT"));
    ASSERT_TRUE(Read(db, Drawing("", arrayBlocks + Block("SMALL", lines),
                                 arrayInsert + Insert("SMALL", 0, 0) + Line(-500, -400, -480, -400))));
    ASSERT_EQ(db.entities.size(), 3u);
    const View view = FitView(1000, 1000, Extents{-600, -600, 600, 600});
    const ImagePoint a = view.Place(-501, -501), b = view.Place(-470, -390);
    CountingCanvas canvas(1000, a.x, a.y, b.x, b.y);
    const std::vector<size_t> cut = DrawLoop(db, view, canvas);
    EXPECT_EQ(cut, std::vector<size_t>{0});
    EXPECT_EQ(canvas.inside, 2001u);  // every line of the block, and the line
    EXPECT_GT(canvas.strokes, 100000u);  // the array drew much of its share
}

TEST(WorkBudget, GrowsWithTheImageAndTheFile) {
    // The array of lines, cut at every size: a larger image, or the same
    // drawing from a larger file, draws more of it.
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, hostile::MInsertOfLine()));
    ASSERT_GT(db.fileBytes, 0u);
    const Extents frame{-1, -1, 1000, 1000};
    auto strokes = [&](int size) {
        CountingCanvas canvas(size, 0, 0, 0, 0);
        const std::vector<size_t> cut = DrawLoop(db, FitView(size, size, frame), canvas);
        EXPECT_EQ(cut.size(), 1u) << size;
        return canvas.strokes;
    };
    const size_t small = strokes(100), large = strokes(4000);
    EXPECT_GT(large, small * 5);
    db.fileBytes = 1000000;  // 64 million units more
    EXPECT_GT(strokes(100), small * 5);
}

TEST(WorkBudget, PatternsAndDashesFinerThanAPixelLookAlikeThreeReferencesDown) {
    // A pattern hatch of lines 0.05 apart and a dashed line (period 0.15) in
    // a block drawn three references down, each scaled by a half. In a small
    // image the pattern lines and dashes lie under a pixel apart: the hatch
    // draws its light fill and the line draws solid; in a large one the
    // hatch draws its lines inside a clip and the line its dashes.
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n"
        "73\n2\n40\n0.15\n49\n0.1\n74\n0\n49\n-0.05\n74\n0\n0\nENDTAB\n0\nENDSEC\n";
    const std::string inner = hostile::PatternHatch(10, 0.05) + Line(0, -1, 10, -1, "DASHED");
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Drawing(tables,
                                 Block("B0", inner) + Block("B1", Insert("B0", 0, 0, 1, 1, 0.5)) +
                                     Block("B2", Insert("B1", 0, 0, 1, 1, 0.5)),
                                 Insert("B2", 0, 0, 1, 1, 0.5))));
    const Extents frame = MeasureDrawing(db);
    struct Case {
        int size;
        bool fine;  // pattern lines and dashes under a pixel apart
    } cases[] = {{120, true}, {3000, false}};
    for (const Case& c : cases) {
        RecordingCanvas rc;
        DrawLoop(db, FitView(c.size, c.size, frame), rc);
        size_t clips = 0, fills = 0, dashed = 0, solid = 0;
        for (const RecordingCanvas::Shape& s : rc.shapes) {
            clips += s.op == RecordingCanvas::Op::BeginClip;
            fills += s.op == RecordingCanvas::Op::Fill && s.rule == FillRule::EvenOdd;
            if (s.op == RecordingCanvas::Op::Stroke && !s.clipped) (s.pen.pattern ? dashed : solid) += 1;
        }
        EXPECT_EQ(fills, c.fine ? 1u : 0u) << c.size;
        EXPECT_EQ(clips, c.fine ? 0u : 1u) << c.size;
        EXPECT_EQ(dashed, c.fine ? 0u : 1u) << c.size;
        EXPECT_EQ(solid, c.fine ? 1u : 0u) << c.size;
    }
}
