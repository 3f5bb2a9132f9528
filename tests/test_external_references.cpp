// External references: drawings a host drawing's blocks refer to, read
// beside it and drawn where their blocks are inserted.
#include "tests/CliHarness.h"

#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "plugin/ConversionDriver.h"
#include "view/ExternalReferences.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using clitest::CliHarness;
using clitest::Png;
using State = ExternalReference::State;

// One DXF group: the code on a line, its value on the next. The helpers below build whole drawings
// by joining these, so the order of the calls is the order of the groups in the file.
std::string G(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }
// Writes six decimals (50 becomes "50.000000"), so coordinates finer than a millionth are lost.
std::string N(double v) { return std::to_string(v); }

// A LAYER table of (name, colour) records.
std::string Layers(const std::vector<std::pair<std::string, int>>& layers) {
    // Makes a complete TABLES section, so it has to come before the blocks and entities. A
    // negative colour marks the layer as off.
    std::string s = G(0, "SECTION") + G(2, "TABLES") + G(0, "TABLE") + G(2, "LAYER");
    for (const auto& [name, colour] : layers) s += G(0, "LAYER") + G(2, name) + G(70, "0") + G(62, std::to_string(colour));
    return s + G(0, "ENDTAB") + G(0, "ENDSEC");
}

// A block that refers to `path` (flags 4: attached, 12: an overlay).
std::string XrefBlock(const std::string& name, const std::string& path, int flags = 4) {
    // The base point is 0,0, so the referenced drawing's origin lands exactly on the insertion
    // point. The block holds no entities of its own: what a test finds in it came from the
    // referenced file.
    return G(0, "BLOCK") + G(2, name) + G(70, std::to_string(flags)) + G(10, "0") + G(20, "0") + G(3, name) +
           G(1, path) + G(0, "ENDBLK");
}

std::string Blocks(const std::string& blocks) { return G(0, "SECTION") + G(2, "BLOCKS") + blocks + G(0, "ENDSEC"); }

// Gives neither scale nor rotation, so the DXF defaults of 1 and 0 hold and a point of the block
// lands at (x, y) plus its own coordinates.
std::string Insert(const std::string& block, const std::string& layer, double x, double y) {
    return G(0, "INSERT") + G(8, layer) + G(2, block) + G(10, N(x)) + G(20, N(y));
}

// Colour 256 means by layer and 0 means by block.
std::string Line(const std::string& layer, double x1, double y1, double x2, double y2, int colour = 256) {
    return G(0, "LINE") + G(8, layer) + G(62, std::to_string(colour)) + G(10, N(x1)) + G(20, N(y1)) + G(11, N(x2)) +
           G(21, N(y2));
}

// `before` holds the finished sections that precede ENTITIES. An empty one gives a drawing with no
// layer table.
std::string Drawing(const std::string& before, const std::string& entities) {
    return before + G(0, "SECTION") + G(2, "ENTITIES") + entities + G(0, "ENDSEC") + G(0, "EOF");
}

// The frame of every host: a square from 0 to 100 on layer FRAME.
std::string Frame() {
    // Hosts write these four lines ahead of their inserts. Tests that count the host's entities or
    // erase its first four depend on both the number and the position.
    return Line("FRAME", 0, 0, 100, 0) + Line("FRAME", 100, 0, 100, 100) + Line("FRAME", 100, 100, 0, 100) +
           Line("FRAME", 0, 100, 0, 0);
}

// The referenced drawing of most tests: a red square 0..10 on its layer
// WALLS and, on its layer 0 coloured by block, a diagonal.
std::string Part() {
    return Drawing(Layers({{"0", 7}, {"WALLS", 1}}),
                   Line("WALLS", 0, 0, 10, 0) + Line("WALLS", 10, 0, 10, 10) + Line("WALLS", 10, 10, 0, 10) +
                       Line("WALLS", 0, 10, 0, 0) + Line("0", 0, 0, 10, 10, 0));
}

// HOSTL has colour 5, pure blue, and no frame line lies on it. Blue pixels therefore come from
// something that took the insert's layer, while the frame is on a layer of colour 7.
std::string Host(const std::string& blocks, const std::string& inserts) {
    return Drawing(Layers({{"0", 7}, {"FRAME", 7}, {"HOSTL", 5}}) + Blocks(blocks), Frame() + inserts);
}

// The box of the pixels of one colour, in drawing units of a 1000 px image
// of the frame (0..100 and its 5 % margin).
struct Box {
    // Starts inside out so that the first matching pixel sets all four limits. With `pixels` at 0
    // the limits mean nothing, which is why tests assert the count before they look at them.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    size_t pixels = 0;
};
Box ColourBox(const Png& png, uint8_t r, uint8_t g, uint8_t b) {
    Box box;
    // The image spans 110 units: the 100 of the frame and 5 on either side. At 1000 px that is
    // about 9.09 px to a unit.
    const double unit = png.width / 110.0;
    for (unsigned y = 0; y < png.height; ++y)
        for (unsigned x = 0; x < png.width; ++x) {
            const uint8_t* p = &png.rgba[(size_t(y) * png.width + x) * 4];
            // Only exact matches count, so pixels blended with the background are left out. Alpha
            // is ignored.
            if (p[0] != r || p[1] != g || p[2] != b) continue;
            ++box.pixels;
            // Takes the pixel's centre and turns y over, since row 0 is the top of the image.
            // Column 500 gives 500.5 / 9.09 - 5 = 50.05, and row 681 gives 105 - 681.5 / 9.09 =
            // 30.04.
            const double dx = (x + 0.5) / unit - 5, dy = 105 - (y + 0.5) / unit;
            box.minX = std::min(box.minX, dx);
            box.maxX = std::max(box.maxX, dx);
            box.minY = std::min(box.minY, dy);
            box.maxY = std::max(box.maxY, dy);
        }
    return box;
}

// The union of the extents of the entities the drawing draws (without the
// frame's margin).
Extents Drawn(DrawingDatabase& db) {
    // Has to come first: the loop reads the extents this call measures. It also works on the
    // drawing itself, so `db` can't be const.
    MeasureDrawing(db);
    // Starts inside out, as Box does, and stays so when no visible entity is found.
    Extents u{1e300, 1e300, -1e300, -1e300};
    for (const EntityPtr& e : db.entities)
        if (e && e->visible) {
            u.minX = std::min(u.minX, e->extents.minX);
            u.minY = std::min(u.minY, e->extents.minY);
            u.maxX = std::max(u.maxX, e->extents.maxX);
            u.maxY = std::max(u.maxY, e->extents.maxY);
        }
    return u;
}

// Tests write their files into the harness's directory first and then call Render or Read. Both
// open the fixed name host.dxf, so a test has to give its host that name.
class ExternalReferences : public CliHarness {
protected:
    // Converts host.dxf with the options; the image's pixels.
    Png Render(const std::string& options, std::string* err = nullptr) {
        std::string out, e;
        const int status = Run("--width 1000 " + options + " host.dxf -o host.png", out, e);
        // These are EXPECT and not ASSERT because the function returns a value, and gtest's ASSERT
        // macros need a void one. After a failure the test goes on with whatever image was read.
        EXPECT_EQ(status, 0) << e;
        if (err) *err = e;
        Png png;
        EXPECT_TRUE(clitest::ReadPng(clitest::Slurp(dir_ / "host.png"), png));
        return png;
    }
    // Reads host.dxf as a conversion does.
    bool Read(DrawingDatabase& db) {
        char message[kMessageCapacity] = {0};
        // The message is dropped. Tests judge by the result and by the states recorded in `db`.
        return ReadDrawingFile(db, (dir_ / "host.dxf").c_str(), false, false, message, sizeof message);
    }
    static const ExternalReference* Reference(const DrawingDatabase& db, const std::wstring& name) {
        // Compares names exactly, case included. The pointer points into the vector of `db`, so it
        // is good only while that vector stays unchanged.
        for (const ExternalReference& r : db.externalReferences)
            if (r.blockName == name) return &r;
        return nullptr;
    }
    static size_t BlockSize(const DrawingDatabase& db, const std::wstring& name) {
        const auto block = db.FindBlock(name);
        // A block that is absent and one that is empty both give 0.
        return block ? block->entities.size() : 0;
    }
};

}  // namespace

TEST_F(ExternalReferences, ReferencedDrawingDrawsWhereItsBlockIsInserted) {
    Write("parts/part.dxf", Part());
    // The path uses a Windows separator, while the file was written under parts/. It must be found
    // on systems where a backslash is an ordinary character too.
    Write("host.dxf", Host(XrefBlock("PART", "parts\\part.dxf"), Insert("PART", "HOSTL", 50, 20)));
    const Png png = Render("");
    // The red square lands at 50..60, 20..30; the diagonal, by block, takes
    // the blue of the insert's layer.
    const Box red = ColourBox(png, 255, 0, 0);
    ASSERT_GT(red.pixels, 100u);
    // 0.3 units is nearly 3 pixels, room for the line's width and for rounding to pixel centres.
    EXPECT_NEAR(red.minX, 50, 0.3);
    EXPECT_NEAR(red.maxX, 60, 0.3);
    EXPECT_NEAR(red.minY, 20, 0.3);
    EXPECT_NEAR(red.maxY, 30, 0.3);
    const Box blue = ColourBox(png, 0, 0, 255);
    ASSERT_GT(blue.pixels, 50u);
    EXPECT_NEAR(blue.minX, 50, 0.5);
    EXPECT_NEAR(blue.maxY, 30, 0.5);

    // The reference's layers go by "PART|name"; its layer 0 follows the insert.
    Png hidden = Render("--hide-layers 'part|walls'");
    // The filter is in lower case and the layer is PART|WALLS, so this also checks that layer
    // names match regardless of case.
    EXPECT_EQ(ColourBox(hidden, 255, 0, 0).pixels, 0u);
    EXPECT_GT(ColourBox(hidden, 0, 0, 255).pixels, 50u);
    hidden = Render("--layers 'FRAME,HOSTL'");
    // PART|WALLS isn't in the list of layers to show, so the square goes although the layer of its
    // insert is listed.
    EXPECT_EQ(ColourBox(hidden, 255, 0, 0).pixels, 0u);
    EXPECT_GT(ColourBox(hidden, 0, 0, 255).pixels, 50u) << "layer 0 of the reference shows with the insert's layer";
    hidden = Render("--hide-layers HOSTL");
    // Hiding the insert's layer hides the whole reference, even the entities on its own layers.
    // The counts are unsigned, so a sum of 0 means both are 0.
    EXPECT_EQ(ColourBox(hidden, 255, 0, 0).pixels + ColourBox(hidden, 0, 0, 255).pixels, 0u);
}

// A line by layer on the reference's layer 0 (green there) takes the blue of
// the layer the reference is inserted on, as a block's entities do; one on
// the reference's own layer keeps that layer's red.
TEST_F(ExternalReferences, LayerZeroByLayerTakesTheLayerOfTheInsert) {
    // Layer 0 is green here and nothing else in the image is, so a single green pixel would show
    // that the reference's own layer 0 was used.
    Write("part.dxf", Drawing(Layers({{"0", 3}, {"WALLS", 1}}), Line("0", 0, 0, 10, 10) + Line("WALLS", 0, 0, 10, 0)));
    Write("host.dxf", Host(XrefBlock("PART", "part.dxf"), Insert("PART", "HOSTL", 50, 20)));
    const Png png = Render("");
    EXPECT_EQ(ColourBox(png, 0, 255, 0).pixels, 0u);
    const Box blue = ColourBox(png, 0, 0, 255);
    ASSERT_GT(blue.pixels, 50u);
    EXPECT_NEAR(blue.minX, 50, 0.5);
    EXPECT_NEAR(blue.maxY, 30, 0.5);
    EXPECT_GT(ColourBox(png, 255, 0, 0).pixels, 50u);
}

TEST_F(ExternalReferences, InfoListsTheReferencesTheirLayersAndWhatWasNotRead) {
    Write("part.dxf", Part());
    // The directory C:\drawings doesn't exist here, so PART can load only by its bare file name,
    // looked for beside the host. GONE has no file at all.
    Write("host.dxf", Host(XrefBlock("PART", "C:\\drawings\\part.dxf") + XrefBlock("GONE", "gone.dxf"),
                           Insert("PART", "HOSTL", 50, 20) + Insert("GONE", "HOSTL", 10, 10)));
    std::string out, err;
    ASSERT_EQ(Run("--info --json host.dxf", out, err), 0) << err;
    EXPECT_NE(out.find("{\"name\": \"PART|WALLS\", \"colour\": 1"), std::string::npos) << out;
    // The 5 entities are the square's four lines and the diagonal of Part(), read into a block
    // that the host left empty.
    EXPECT_NE(out.find("{\"name\": \"PART\", \"entities\": 5, \"anonymous\": false, \"external\": true}"),
              std::string::npos) << out;
    EXPECT_NE(out.find("\"external_references\": ["), std::string::npos);
    // JSON escapes each backslash, so the single ones of the path appear doubled in the output.
    EXPECT_NE(out.find("\"name\": \"PART\", \"path\": \"C:\\\\drawings\\\\part.dxf\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"loaded\": true, \"state\": \"loaded\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\": \"GONE\", \"path\": \"gone.dxf\", \"file\": null, \"overlay\": false, \"depth\": 0, "
                       "\"loaded\": false, \"state\": \"file not found\""),
              std::string::npos) << out;
    ASSERT_EQ(Run("--info host.dxf", out, err), 0) << err;
    EXPECT_NE(out.find("external references: 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"gone.dxf\": file not found\n"), std::string::npos) << out;

    // The conversion draws what it has and says which reference it lacks.
    const Png png = Render("", &err);
    EXPECT_GT(ColourBox(png, 255, 0, 0).pixels, 100u);
    EXPECT_NE(err.find("external reference GONE (gone.dxf): file not found"), std::string::npos) << err;
    // A note starts with the block's name and its path in brackets, so this shows that the loaded
    // reference gets none.
    EXPECT_EQ(err.find("PART ("), std::string::npos) << err;
}

TEST_F(ExternalReferences, NestedAttachmentsAreReadAndOverlaysInsideThemAreNot) {
    // host -> A (attached) -> B (attached), C (overlay); host -> D (overlay).
    Write("b.dxf", Drawing(Layers({{"0", 7}, {"BL", 3}}), Line("BL", 0, 0, 4, 0)));
    Write("c.dxf", Drawing("", Line("0", 0, 0, 4, 4)));
    Write("d.dxf", Drawing("", Line("0", 0, 0, 1, 1)));
    Write("a.dxf", Drawing(Blocks(XrefBlock("B", "b.dxf") + XrefBlock("C", "c.dxf", 12)),
                           Insert("B", "0", 1, 1) + Insert("C", "0", 2, 2)));
    Write("host.dxf", Host(XrefBlock("A", "a.dxf") + XrefBlock("D", "d.dxf", 12), Insert("A", "HOSTL", 70, 70) +
                                                                                     Insert("D", "HOSTL", 5, 5)));
    DrawingDatabase db;
    ASSERT_TRUE(Read(db));
    // The overlay that isn't read still gets its record, so there are four and not three.
    ASSERT_EQ(db.externalReferences.size(), 4u);
    const ExternalReference* a = Reference(db, L"A");
    // A nested block is renamed with the name of the block it was read into, which keeps it apart
    // from a block B of the host.
    const ExternalReference* b = Reference(db, L"A|B");
    const ExternalReference* c = Reference(db, L"A|C");
    const ExternalReference* d = Reference(db, L"D");
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->state, State::Loaded);
    EXPECT_EQ(b->state, State::Loaded);
    // Depth counts from 0 for the references the host names itself, so B, named by A, is at 1.
    EXPECT_EQ(b->depth, 1);
    EXPECT_EQ(c->state, State::Overlay);
    EXPECT_EQ(d->state, State::Loaded) << "the host's own overlay is shown";
    EXPECT_EQ(BlockSize(db, L"A|B"), 1u);
    EXPECT_EQ(BlockSize(db, L"A|C"), 0u);
    ASSERT_NE(db.FindLayer(L"B|BL"), nullptr) << "a nested reference's layers keep its own name";
    // A's inserts now name the blocks by their new names; B's line lands at
    // 70 + 1 .. 70 + 5 on y 71.
    const auto blockA = db.FindBlock(L"A");
    ASSERT_TRUE(blockA);
    ASSERT_EQ(blockA->entities.size(), 2u);
    // The cast relies on a.dxf writing its insert of B before its other entity.
    EXPECT_EQ(static_cast<const mmBlockRef&>(*blockA->entities[0]).blockName, L"A|B");
    // Without this the frame's 100 would hide the limits checked below. The two inserts remain.
    db.entities.erase(db.entities.begin(), db.entities.begin() + 4);  // the frame
    const Extents inner = Drawn(db);
    // B's line ends at 70 + 1 + 4 = 75. Had the overlay C been drawn, its line would reach 70 + 2
    // + 4 = 76 both ways, so this and the next check also show that it wasn't. The minimum of 5
    // comes from D.
    EXPECT_NEAR(inner.maxX, 75, 1e-6);
    EXPECT_NEAR(inner.maxY, 71, 1e-6);
    EXPECT_NEAR(inner.minX, 5, 1e-6);
}

TEST_F(ExternalReferences, BadReferencesEachLoseOnlyTheirBlock) {
    Write("part.dxf", Part());
    // Opens with the version tag of an AutoCAD 2000 DWG, but the 200 equal bytes after it hold no
    // drawing.
    Write("cut.dwg", std::string("AC1015") + std::string(200, '\x7f'));
    Write("notadrawing.dxf", "just some text\n");
    fs::create_directories(dir_ / "folder.dxf");
    // a.dxf refers back to the host; self.dxf is never read twice either.
    Write("a.dxf", Drawing(Blocks(XrefBlock("BACK", "host.dxf")), Insert("BACK", "0", 0, 0) + Line("0", 0, 0, 1, 1)));
    {
        // A file far past the bytes allowed, sparse: nothing of it is read.
        std::ofstream(dir_ / "huge.dxf").close();
        // resize_file needs a file that exists, hence the empty one created and closed just
        // before.
        fs::resize_file(dir_ / "huge.dxf", kReferenceBytesFixed + 4096 * kReferenceBytesPerDrawingByte);
    }
    // An empty `nested` means that no further reference is expected, and `nestedState` is then not
    // looked at.
    struct Case {
        std::string path;
        State state;  // of the reference the host names
        std::wstring nested;
        State nestedState;
    };
    // The last two rows are the two kinds of cycle. The host naming itself is refused at once.
    // With a.dxf the outer reference loads, and only the one leading back to the host is refused.
    const Case cases[] = {
        {"missing.dxf", State::Missing, L"", State::NotLoaded},
        {"folder.dxf", State::NotAFile, L"", State::NotLoaded},
        {"/dev/null", State::NotAFile, L"", State::NotLoaded},
        {"notadrawing.dxf", State::Damaged, L"", State::NotLoaded},
        {"cut.dwg", State::Damaged, L"", State::NotLoaded},
        {"huge.dxf", State::OverBudget, L"", State::NotLoaded},
        {"host.dxf", State::Cycle, L"", State::NotLoaded},
        {"a.dxf", State::Loaded, L"X|BACK", State::Cycle},
    };
    for (const Case& c : cases) {
        // The host is written anew for each case. It is also the file that a.dxf refers back to.
        Write("host.dxf", Host(XrefBlock("X", c.path), Insert("X", "HOSTL", 50, 50) + Line("HOSTL", 1, 1, 2, 2)));
        DrawingDatabase db;
        // A reference that can't be read doesn't fail the host's own reading; the trouble shows
        // only in the reference's state.
        ASSERT_TRUE(Read(db)) << c.path;
        const ExternalReference* x = Reference(db, L"X");
        ASSERT_NE(x, nullptr) << c.path;
        EXPECT_EQ(int(x->state), int(c.state)) << c.path;
        // Four frame lines, the insert and the line on HOSTL. The insert stays even when its block
        // is empty.
        EXPECT_EQ(db.entities.size(), 6u) << c.path << ": the host's own entities stay";
        if (c.nested.empty()) {
            EXPECT_EQ(db.externalReferences.size(), 1u) << c.path;
            EXPECT_EQ(BlockSize(db, L"X"), 0u) << c.path;
        } else {
            const ExternalReference* n = Reference(db, c.nested);
            ASSERT_NE(n, nullptr) << c.path;
            EXPECT_EQ(int(n->state), int(c.nestedState)) << c.path;
            // The insert of BACK and the line of a.dxf. The cycle empties only the inner block.
            EXPECT_EQ(BlockSize(db, L"X"), 2u) << c.path;
            EXPECT_EQ(BlockSize(db, c.nested), 0u) << c.path;
        }
    }
}

TEST_F(ExternalReferences, ReferencesNestDownToAFixedDepth) {
    // level0.dxf -> level1.dxf -> ... each inserting the next.
    const int levels = kMaxReferenceDepth + 2;
    for (int i = 1; i <= levels; ++i)
        Write("level" + std::to_string(i) + ".dxf",
              Drawing(Blocks(XrefBlock("L" + std::to_string(i + 1), "level" + std::to_string(i + 1) + ".dxf")),
                      Insert("L" + std::to_string(i + 1), "0", 1, 0) + Line("0", 0, 0, 1, 0)));
    Write("host.dxf", Host(XrefBlock("L1", "level1.dxf"), Insert("L1", "HOSTL", 10, 10)));
    DrawingDatabase db;
    ASSERT_TRUE(Read(db));
    // The loaded ones and the first one refused. That one isn't opened, so the references inside
    // it are never seen.
    ASSERT_EQ(db.externalReferences.size(), size_t(kMaxReferenceDepth + 1));
    for (const ExternalReference& r : db.externalReferences)
        EXPECT_EQ(int(r.state), int(r.depth < kMaxReferenceDepth ? State::Loaded : State::TooDeep))
            << r.depth;
    // Each loaded level draws its line one unit further right.
    db.entities.erase(db.entities.begin(), db.entities.begin() + 4);
    // Level n is inserted at 10 + (n - 1) and its line is one unit long: level 3 draws from 12 to
    // 13. The deepest level loaded is kMaxReferenceDepth, and the refused one adds nothing.
    EXPECT_NEAR(Drawn(db).maxX, 10 + kMaxReferenceDepth, 1e-6);
}

TEST_F(ExternalReferences, DwgDrawingReferencedFromADxfHost) {
    const fs::path corpus = fs::path(PV_CORPUS_DIR) / "dwg" / "dpj_rev.dwg";
    if (!fs::exists(corpus)) GTEST_SKIP() << "corpus drawing " << corpus << " is absent";
    // The copy is in upper case and the host's path in lower case, so the file must be found
    // regardless of case, on a case-sensitive file system too.
    fs::copy_file(corpus, dir_ / "REV.DWG");
    Write("host.dxf", Host(XrefBlock("REV", "Z:\\projects\\rev.dwg"), Insert("REV", "HOSTL", 0, 0)));
    DrawingDatabase direct;
    direct.ResetDrawing(true, false);
    char message[kMessageCapacity] = {0};
    // Reading the same file on its own gives the numbers to compare with, so the test holds no
    // fixed counts for the drawing.
    ASSERT_TRUE(ReadDwgFile(direct, (dir_ / "REV.DWG").wstring(), message, sizeof message));
    DrawingDatabase db;
    ASSERT_TRUE(Read(db));
    ASSERT_EQ(db.externalReferences.size(), 1u);
    EXPECT_EQ(db.externalReferences[0].state, State::Loaded);
    EXPECT_EQ(BlockSize(db, L"REV"), direct.entities.size());
    for (const auto& [number, layer] : direct.layers) {
        // Layer 0 keeps its plain name, because its entities follow the layer of the insert.
        if (layer.name != L"0") {
            EXPECT_NE(db.FindLayer(L"REV|" + layer.name), nullptr) << number;
        }
    }
    // In place: the host's extents hold the referenced drawing's (its texts,
    // measured inside a block, within a hundredth of its width).
    const Extents own = Drawn(direct);
    const Extents all = Drawn(db);
    const double slack = (own.maxX - own.minX) / 100;
    // The insert is at 0,0 and unscaled, so the two extents compare directly. The 0 and the 100
    // bring in the host's frame.
    EXPECT_LE(all.minX, std::min(own.minX, 0.0) + slack);
    EXPECT_GE(all.maxX, std::max(own.maxX, 100.0) - slack);
    EXPECT_GT(all.maxX, 300) << "the referenced texts lie far right of the host's frame";
}

TEST_F(ExternalReferences, AtMostAFixedNumberOfFilesAreRead) {
    Write("part.dxf", Part());
    std::string blocks, inserts;
    // Runs to the limit and one past it, so exactly one reference is refused.
    for (size_t i = 0; i <= kMaxReferencesRead; ++i) {
        // All the blocks name the same file, yet each one counts: the limit is on readings and not
        // on different files.
        blocks += XrefBlock("P" + std::to_string(i), "part.dxf");
        // Sets the inserts out in rows of ten: number 23 goes to x = 30, y = 20. The division i /
        // 10 is of whole numbers, before the cast.
        inserts += Insert("P" + std::to_string(i), "HOSTL", double(i % 10) * 10, double(i / 10) * 10);
    }
    Write("host.dxf", Host(blocks, inserts));
    DrawingDatabase db;
    ASSERT_TRUE(Read(db));
    ASSERT_EQ(db.externalReferences.size(), kMaxReferencesRead + 1);
    for (size_t i = 0; i < kMaxReferencesRead; ++i) EXPECT_EQ(db.externalReferences[i].state, State::Loaded) << i;
    // Records keep the order of the host's blocks, so the one past the limit is the last.
    EXPECT_EQ(db.externalReferences.back().state, State::OverBudget);
    EXPECT_EQ(BlockSize(db, L"P" + std::to_wstring(kMaxReferencesRead)), 0u);
}

TEST_F(ExternalReferences, LookupsAndTheirNotesAreBounded) {
    std::string blocks;
    for (size_t i = 0; i <= kMaxReferencesLookedFor; ++i) blocks += XrefBlock("M" + std::to_string(i), "gone.dxf");
    // Nothing is inserted: a block's reference is looked for whether or not the block is used.
    Write("host.dxf", Host(blocks, ""));
    DrawingDatabase db;
    ASSERT_TRUE(Read(db));
    ASSERT_EQ(db.externalReferences.size(), kMaxReferencesLookedFor + 1);
    // The last one within the limit was looked for and not found; the next gets a different state
    // because the search had stopped.
    EXPECT_EQ(db.externalReferences[kMaxReferencesLookedFor - 1].state, State::Missing);
    EXPECT_EQ(db.externalReferences.back().state, State::OverBudget) << "not looked for";
    const std::vector<std::string> notes = ExternalReferenceNotes(db);
    // One note for each of the first kMaxReferenceNotes references, then a single line that counts
    // the rest.
    ASSERT_EQ(notes.size(), kMaxReferenceNotes + 1);
    EXPECT_EQ(notes[0], "external reference M0 (gone.dxf): file not found");
    // The rest is the total less the notes shown: limits of 100 and 10, say, would give 101 - 10 =
    // 91.
    EXPECT_EQ(notes.back(), std::to_string(kMaxReferencesLookedFor + 1 - kMaxReferenceNotes) +
                                " more external references not read (--info lists them)");
}

TEST_F(ExternalReferences, LayersTheHostKeepsOfAReferenceKeepTheHostsSettings) {
    // A host saved with its reference loaded holds PART|WALLS: turned green
    // here, and in the second case off.
    Write("part.dxf", Part());
    // The sign is the layer's on or off state and the size its colour, so -3 is the same green
    // switched off.
    for (int colour : {3, -3}) {
        Write("host.dxf", Drawing(Layers({{"0", 7}, {"FRAME", 7}, {"HOSTL", 5}, {"PART|WALLS", colour}}) +
                                      Blocks(XrefBlock("PART", "part.dxf")),
                                  Frame() + Insert("PART", "HOSTL", 50, 20)));
        const Png png = Render("");
        // The reference's own WALLS is red, so red here would mean that its record had replaced
        // the host's.
        EXPECT_EQ(ColourBox(png, 255, 0, 0).pixels, 0u) << colour;
        const Box green = ColourBox(png, 0, 255, 0);
        if (colour > 0) {
            ASSERT_GT(green.pixels, 100u);
            EXPECT_NEAR(green.minX, 50, 0.3);
            EXPECT_NEAR(green.maxY, 30, 0.3);
        } else {
            EXPECT_EQ(green.pixels, 0u);
        }
        // The diagonal takes its layer and colour from the insert on HOSTL, so switching
        // PART|WALLS off doesn't touch it.
        EXPECT_GT(ColourBox(png, 0, 0, 255).pixels, 50u) << "layer 0 of the reference still draws";
    }
}
