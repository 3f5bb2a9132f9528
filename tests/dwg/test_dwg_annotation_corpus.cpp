// Corpus drawings with multileaders and tables: their objects decode, convert
// into the entities the DXF side draws them as, and put ink in the image.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgMultiLeader.h"
#include "dwg/DwgReader.h"
#include "dwg/DwgTableObjects.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmMText.h"
#include "entities/mmMultiLeader.h"
#include "entities/DrawPass.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Width in pixels of the images InkOf renders. The minimum ink counts in the tests below are pixel
// counts at this width, so changing it means checking those thresholds again.
constexpr int kWidth = 2000;

// Resets the database before reading, so a drawing starts from empty content. The reader's message
// is dropped: callers see only success or failure.
bool Load(const char* name, DrawingDatabase& db) {
    const auto path = dwgtest::CorpusDwgDir() / name;
    db.ResetDrawing(true, false);
    char message[256] = {};
    return ReadDwgFile(db, path.wstring(), message, sizeof message);
}

// The tests skip when their drawing is absent, so a checkout without the corpus still passes.
bool Present(const char* name) { return std::filesystem::exists(dwgtest::CorpusDwgDir() / name); }

// Counts an object only when its type-specific data was decoded too. One that is listed in the
// file but failed to decode lowers the count and fails the test.
size_t Count(const DwgFile& file, uint32_t type) {
    size_t n = 0;
    for (const auto& o : file.objects) n += o->type == type && o->entity && o->entity->typeData;
    return n;
}

// Takes only top-level entities, not those held inside blocks. The pointers are borrowed from the
// database and must not outlive it.
std::vector<mmMultiLeader*> ModelMultiLeaders(const DrawingDatabase& db) {
    std::vector<mmMultiLeader*> out;
    for (const auto& e : db.entities)
        if (e->type == TypeCode::MultiLeader) out.push_back(static_cast<mmMultiLeader*>(e.get()));
    return out;
}

// Pixels that differ between two images of one size.
size_t Differing(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height) return size_t(-1);
    size_t n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.PixelFromTop(x, y);
            const uint8_t* q = b.PixelFromTop(x, y);
            // A pixel counts once, however many of its three colour bytes differ.
            n += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    return n;
}

// The pixels the entities `hide` switches off had drawn: the image with
// them, less the image without.
size_t InkOf(DrawingDatabase& db, const std::function<void(bool)>& show) {
    // The switch is set back to on before the results are checked, so a failed render leaves the
    // entities visible for later checks. A failed render yields 0, which misses the minimum ink
    // the tests ask for.
    show(true);
    auto with = RenderDrawing(db, kWidth, 0, false);
    show(false);
    auto without = RenderDrawing(db, kWidth, 0, false);
    show(true);
    if (!with || !without) return 0;
    return Differing(*with, *without);
}

}  // namespace

// Checks the raw objects first and the converted entities second, so a failure shows whether
// decoding or conversion lost something. Both stages must give 17 multileaders.
TEST(DwgAnnotationCorpus, PlanE1DrawsItsMultileadersAndTables) {
    const char* name = "alek_plan_yu4-6_e1.dwg";
    if (!Present(name)) GTEST_SKIP() << "corpus not present";
    DwgFile file;
    ASSERT_EQ(ReadDwgFileData(dwgtest::CorpusDwgDir() / name, file), 0);
    EXPECT_EQ(Count(file, kDwgTypeMultiLeader), 17u);
    EXPECT_EQ(Count(file, kDwgTypeTable), 6u);
    // Every table references its anonymous block.
    for (const auto& o : file.objects) {
        if (o->type != kDwgTypeTable) continue;
        // A table is read through the insert data type, because what places it in the drawing is a
        // reference to a block.
        const DwgInsertData* t = o->As<DwgInsertData>();
        ASSERT_NE(t, nullptr);
        // The handle and the object it resolved to are both needed before the block record can be
        // read.
        ASSERT_TRUE(t->blockHeader && t->blockHeader->object);
        const DwgBlockRecord* block = t->blockHeader->object->As<DwgBlockRecord>();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->name.substr(0, 2), "*T");
    }

    DrawingDatabase db;
    ASSERT_TRUE(Load(name, db));
    const auto leaders = ModelMultiLeaders(db);
    ASSERT_EQ(leaders.size(), 17u);
    std::vector<mmMultiLeader*> texts;
    for (mmMultiLeader* ml : leaders) {
        EXPECT_FALSE(ml->lines.empty());
        // The cast gives null for missing content and for content other than text, so only
        // multileaders with a non-empty text are kept.
        if (auto* t = dynamic_cast<mmMText*>(ml->content.get()); t && !t->text.empty()) texts.push_back(ml);
    }
    ASSERT_FALSE(texts.empty());
    if (db.glyphs.FontFound()) {
        // Only the content is switched, so the leader lines appear in both images and the
        // difference is the ink of the texts alone.
        EXPECT_GT(InkOf(db, [&](bool on) { for (auto* ml : texts) ml->content->visible = on; }), 20u);
    }
    // Here whole multileaders are switched, lines included, so this check needs no font.
    EXPECT_GT(InkOf(db, [&](bool on) { for (auto* ml : leaders) ml->visible = on; }), 200u);

    // The tables placed by the model space's block references draw from
    // their blocks.
    std::vector<mmObject*> tables;
    // The search goes through the entities inside the blocks, not through db.entities.
    for (const auto& b : db.blocks)
        for (const auto& e : b.second->entities)
            if (e->type == TypeCode::BlockRef &&
                static_cast<mmBlockRef&>(*e).blockName.substr(0, 2) == L"*T")
                tables.push_back(e.get());
    ASSERT_FALSE(tables.empty());
    for (mmObject* t : tables) EXPECT_NE(db.FindBlock(static_cast<mmBlockRef*>(t)->blockName), nullptr);
    // Each table draws its block: the grid lines and the cell texts.
    for (mmObject* t : tables) {
        // A new canvas for each table keeps one table's strokes from counting for the next.
        RecordingCanvas canvas;
        DrawPass pass(db.blocks, db.glyphs);
        t->Draw(canvas, pass, 1, 0, 0);
        EXPECT_GT(canvas.Count(RecordingCanvas::Op::Stroke), 4u);
    }
}

TEST(DwgAnnotationCorpus, PlanE2DrawsItsMultileaderLines) {
    const char* name = "alek_plan_yu4-6_e2.dwg";
    if (!Present(name)) GTEST_SKIP() << "corpus not present";
    DrawingDatabase db;
    ASSERT_TRUE(Load(name, db));
    const auto leaders = ModelMultiLeaders(db);
    ASSERT_EQ(leaders.size(), 7u);
    for (mmMultiLeader* ml : leaders) EXPECT_FALSE(ml->lines.empty());
    // The lines were just checked to exist; this shows that they also reach the image.
    EXPECT_GT(InkOf(db, [&](bool on) { for (auto* ml : leaders) ml->visible = on; }), 100u);
}

TEST(DwgAnnotationCorpus, CableDrawingConvertsItsMultileaderTexts) {
    const char* name = "vik_kabel2.dwg";
    if (!Present(name)) GTEST_SKIP() << "corpus not present";
    DwgFile file;
    ASSERT_EQ(ReadDwgFileData(dwgtest::CorpusDwgDir() / name, file), 0);
    size_t complete = 0;
    for (const auto& o : file.objects)
        if (const auto* m = o->type == kDwgTypeMultiLeader ? o->As<DwgMultiLeaderData>() : nullptr)
            complete += m->complete;
    // More multileaders decode than the 11 expected among the top-level entities below, since this
    // count covers the objects of the whole file.
    EXPECT_EQ(complete, 32u);

    DrawingDatabase db;
    ASSERT_TRUE(Load(name, db));
    const auto leaders = ModelMultiLeaders(db);
    ASSERT_EQ(leaders.size(), 11u);
    for (mmMultiLeader* ml : leaders) {
        auto* t = dynamic_cast<mmMText*>(ml->content.get());
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->text.empty());
        EXPECT_EQ(ml->lines.size(), 2u);  // a line and its landing
        // Their layer is off: they are kept hidden, as the layer's other entities.
        const LayerRecord* layer = db.LayerByNumber(ml->layer);
        ASSERT_NE(layer, nullptr);
        // Compared with the layer's own state rather than a fixed value. No ink is measured in
        // this test, as hidden entities would leave none.
        EXPECT_EQ(ml->visible, layer->shown);
    }
}
