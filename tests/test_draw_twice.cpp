// A settled drawing is only read while it is drawn: drawn twice, or into
// two backends, it gives the same shapes and the same image, and drawing
// changes none of its entities.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "entities/mmObject.h"
#include "render/Bitmap.h"
#include "render/RecordingCanvas.h"
#include "render/ShapeCollector.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lines, a circle, a solid hatch, texts, and a block drawn by a plain, a
// turned and scaled, and an array reference, one of them nesting another.
std::string MixedDxf() {
    std::string s = "0\nSECTION\n2\nBLOCKS\n";
    s += "0\nBLOCK\n8\n0\n2\nLEAF\n70\n0\n10\n0\n20\n0\n30\n0\n3\nLEAF\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n1\n31\n0\n"
         "0\nCIRCLE\n8\n0\n62\n3\n10\n2\n20\n2\n30\n0\n40\n1.5\n"
         "0\nTEXT\n8\n0\n10\n0\n20\n-2\n30\n0\n40\n1\n1\nLeaf\n0\nENDBLK\n8\n0\n";
    s += "0\nBLOCK\n8\n0\n2\nTREE\n70\n0\n10\n0\n20\n0\n30\n0\n3\nTREE\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n8\n31\n0\n"
         "0\nINSERT\n8\n0\n2\nLEAF\n10\n0\n20\n8\n30\n0\n41\n0.5\n42\n0.5\n50\n15\n0\nENDBLK\n8\n0\n";
    s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    s += "0\nLINE\n8\n0\n62\n1\n10\n-10\n20\n-10\n30\n0\n11\n60\n21\n40\n31\n0\n";
    s += "0\nCIRCLE\n8\n0\n62\n5\n10\n30\n20\n10\n30\n0\n40\n7\n";
    s += "0\nHATCH\n8\n0\n62\n4\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n4\n"
         "10\n40\n20\n-5\n10\n55\n20\n-5\n10\n55\n20\n5\n10\n40\n20\n5\n97\n0\n75\n0\n76\n1\n98\n0\n";
    s += "0\nTEXT\n8\n0\n10\n-8\n20\n30\n30\n0\n40\n3\n50\n10\n1\nDrawn twice\n";
    s += "0\nINSERT\n8\n0\n2\nLEAF\n10\n0\n20\n0\n30\n0\n";
    s += "0\nINSERT\n8\n0\n2\nTREE\n10\n20\n20\n20\n30\n0\n41\n2\n42\n1.5\n50\n30\n";
    s += "0\nINSERT\n8\n0\n2\nLEAF\n10\n-10\n20\n10\n30\n0\n70\n3\n71\n2\n44\n6\n45\n5\n";
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

struct EntityState {
    Extents extents;
    uint8_t visible;
};

std::vector<EntityState> StateOf(const DrawingDatabase& db) {
    std::vector<EntityState> out;
    for (const EntityPtr& e : db.entities) out.push_back({e->extents, e->visible});
    for (const auto& b : db.blocks)
        for (const EntityPtr& e : b.second->entities) out.push_back({e->extents, e->visible});
    return out;
}

void ExpectSameState(const std::vector<EntityState>& a, const std::vector<EntityState>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].visible, b[i].visible) << i;
        EXPECT_EQ(a[i].extents.minX, b[i].extents.minX) << i;
        EXPECT_EQ(a[i].extents.minY, b[i].extents.minY) << i;
        EXPECT_EQ(a[i].extents.maxX, b[i].extents.maxX) << i;
        EXPECT_EQ(a[i].extents.maxY, b[i].extents.maxY) << i;
    }
}

// Collects the fills a ShapeCollector hands on.
struct FillSink final : ShapeSink {
    std::vector<std::vector<ImagePoint>> fills;
    void Stroke(const StrokeShape&) override {}
    void Fill(const FillShape& f) override {
        if (f.rule == FillShape::Rule::EvenOdd) fills.emplace_back(f.points, f.points + (f.count ? f.ends[f.count - 1] : 0));
    }
    void Dots(const DotShape&) override {}
    void BeginClip(const ClipShape&) override {}
    void EndClip() override {}
};

// `known`: the drawing is the fixture above, with ink and even-odd fills.
void CheckDrawnTwice(DrawingDatabase& db, bool known) {
    int W = 0, H = 0;
    Extents frame{};
    ASSERT_TRUE(FrameDrawing(db, 400, 0, false, frame, W, H));
    const View view = FitView(W, H, frame);
    const std::vector<EntityState> settled = StateOf(db);
    const DrawingDatabase& drawing = db;

    // The same image twice, and the drawing as it was.
    std::unique_ptr<Bitmap> first = RenderView(drawing, view), second = RenderView(drawing, view);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bits, second->bits);
    size_t ink = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ink += first->PixelFromTop(x, y)[0] != 255;
    if (known) {
        EXPECT_GT(ink, 100u);
    }
    ExpectSameState(settled, StateOf(db));

    // The same calls twice into a recording canvas.
    RecordingCanvas a, b;
    DrawLoop(drawing, view, a);
    DrawLoop(drawing, view, b);
    ASSERT_EQ(a.calls.size(), b.calls.size());
    if (known) {
        ASSERT_FALSE(a.shapes.empty());
    }
    for (size_t i = 0; i < a.calls.size(); ++i) {
        ASSERT_EQ(int(a.calls[i].op), int(b.calls[i].op)) << i;
        EXPECT_EQ(a.calls[i].a, b.calls[i].a) << i;
    }
    const auto pa = a.PlacedPoints(), pb = b.PlacedPoints();
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i].x, pb[i].x) << i;
        EXPECT_EQ(pa[i].y, pb[i].y) << i;
    }

    // Another backend: the vector files' collector places the even-odd fills
    // where the recording canvas does (its image starts at the image
    // centre, half a pixel up, as the image's canvas does).
    FillSink sink;
    ShapeCollector collector(sink, W, H, 0.0f, ViewShiftY(), ShapeCollector::WorkBudget(db.entities.size()));
    DrawLoop(drawing, view, collector);
    const auto recorded = a.Of(RecordingCanvas::Op::Fill);
    std::vector<const RecordingCanvas::Shape*> evenOdd;
    for (const RecordingCanvas::Shape* s : recorded)
        if (s->rule == FillRule::EvenOdd) evenOdd.push_back(s);
    ASSERT_EQ(sink.fills.size(), evenOdd.size());
    if (known) {
        ASSERT_FALSE(evenOdd.empty());
    }
    for (size_t i = 0; i < evenOdd.size(); ++i) {
        ASSERT_EQ(sink.fills[i].size(), evenOdd[i]->placed.size()) << i;
        for (size_t k = 0; k < sink.fills[i].size(); ++k) {
            EXPECT_NEAR(sink.fills[i][k].x, evenOdd[i]->placed[k].x + W * 0.5, 1e-6) << i;
            EXPECT_NEAR(sink.fills[i][k].y, evenOdd[i]->placed[k].y + H * 0.5 + ViewShiftY(), 1e-6) << i;
        }
    }
    ExpectSameState(settled, StateOf(db));

    // Settled again, the drawing frames as before: the measuring step does
    // not depend on what was drawn in between.
    Extents again{};
    int W2 = 0, H2 = 0;
    ASSERT_TRUE(FrameDrawing(db, 400, 0, false, again, W2, H2));
    EXPECT_EQ(W2, W);
    EXPECT_EQ(H2, H);
    EXPECT_EQ(again.minX, frame.minX);
    EXPECT_EQ(again.maxY, frame.maxY);
    const std::unique_ptr<Bitmap> third = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->bits, first->bits);
}

}  // namespace

TEST(DrawTwice, ASettledDrawingDrawsTheSameEveryTimeAndIntoEveryBackend) {
    const fs::path path = fs::temp_directory_path() / ("pv_draw_twice_" + std::to_string(::getpid()) + ".dxf");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string text = MixedDxf();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    DrawingDatabase db;
    const bool read = ReadDxfFile(db, path.wstring());
    fs::remove(path);
    ASSERT_TRUE(read);
    CheckDrawnTwice(db, true);
}

TEST(DrawTwice, CorpusDrawingsDrawTheSameTwice) {
    const fs::path dir = fs::path(PV_CORPUS_DIR) / "dxf";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << PV_CORPUS_DIR;
    // A few drawings of blocks, texts and hatches.
    int tried = 0;
    for (const char* name : {"qcad_entities.dxf", "oscad_transform_insert.dxf", "dxfp_mtext_test.dxf"}) {
        const fs::path p = dir / name;
        if (!fs::exists(p)) continue;
        SCOPED_TRACE(name);
        DrawingDatabase db;
        ASSERT_TRUE(ReadDxfFile(db, p.wstring()));
        CheckDrawnTwice(db, false);
        ++tried;
    }
    if (tried == 0) GTEST_SKIP() << "none of the drawings in " << dir;
}
