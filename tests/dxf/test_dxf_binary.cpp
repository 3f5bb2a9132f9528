/*
 * Checks that a DXF file in binary form reads to the same result as its text form. A test
 * describes a drawing once as a list of groups, from which one helper makes the binary bytes and
 * another the text, so the two differ in encoding alone. The bytes go to a file that is read group
 * by group, as a whole drawing, or through the plugin's conversion call. Further tests cut the
 * binary form at chosen bytes and expect failure, and render a binary corpus drawing if it is
 * there.
 */
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfFileFacts.h"
#include "dxf/DxfGroupReader.h"
#include "dxf/DxfReader.h"
#include "entities/mmCircle.h"
#include "plugin/ConversionDriver.h"
#include "view/Renderer.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace dxftest;

namespace {

// One group of a drawing, written both as binary and as text.
struct G {
    // Selects which of text, real and integer holds the value. The two integer kinds differ only
    // in binary form, where they take 2 and 4 bytes.
    enum Kind { Str, I16, I32, Real } kind;
    int code;
    std::string text;
    double real = 0;
    int64_t integer = 0;
};
G S(int code, const std::string& v) { return {G::Str, code, v}; }
G R(int code, double v) { return {G::Real, code, "", v}; }
G I(int code, int64_t v) { return {G::I16, code, "", 0, v}; }
G L(int code, int64_t v) { return {G::I32, code, "", 0, v}; }

// Writes the low n bytes of v, lowest first. A negative number arrives in two's complement, so -3
// with n = 2 becomes FD FF.
void PutLittle(std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Writes a group code in one of two layouts. With 2-byte codes, 310 is 36 01; with 1-byte codes, a
// code below 255 is a single byte and a larger one follows an escape byte of 255, so 310 is FF 36
// 01.
void PutCode(std::string& out, int code, bool shortCodes) {
    if (shortCodes) {
        PutLittle(out, uint16_t(code), 2);
    } else if (code < 255) {
        out += char(code);
    } else {
        out += char(255);
        PutLittle(out, uint16_t(code), 2);
    }
}

std::string Binary(const std::vector<G>& groups, bool shortCodes = true) {
    // The sentinel is 21 characters and the byte 0 after it makes 22, the offset at which the
    // first group starts. The tests below use that 22 directly.
    std::string out("AutoCAD Binary DXF\r\n\x1a", 21);
    out += '\0';
    for (const G& g : groups) {
        PutCode(out, g.code, shortCodes);
        switch (g.kind) {
        case G::Str: out += g.text; out += '\0'; break;
        case G::I16: PutLittle(out, uint64_t(g.integer), 2); break;
        case G::I32: PutLittle(out, uint64_t(g.integer), 4); break;
        case G::Real: {
            uint64_t bits;
            // Copies the bit pattern instead of converting the number, so the reader can get back
            // the identical double.
            std::memcpy(&bits, &g.real, 8);
            PutLittle(out, bits, 8);
            break;
        }
        }
    }
    return out;
}

// Writes each group as a code line and a value line. Reals get 17 significant digits, enough for a
// double to survive the trip through text unchanged, which lets the tests compare with exact
// equality.
std::string Text(const std::vector<G>& groups) {
    std::string out;
    char buf[64];
    for (const G& g : groups) {
        out += std::to_string(g.code) + "\n";
        if (g.kind == G::Str) out += g.text;
        else if (g.kind == G::Real) { std::snprintf(buf, sizeof buf, "%.17g", g.real); out += buf; }
        else out += std::to_string(g.integer);
        out += "\n";
    }
    return out;
}

// A LINE and a CIRCLE in the ENTITIES section, values that need every digit.
std::vector<G> LineAndCircle() {
    return {S(0, "SECTION"), S(2, "ENTITIES"),
            S(0, "LINE"), S(5, "2A"), S(8, "0"), I(62, 1), R(10, 1.0 / 3), R(20, -2.5), R(30, 0), R(11, 1e5 + 0.1),
            R(21, 4.7e-3),
            S(0, "CIRCLE"), S(5, "2B"), S(8, "0"), I(62, 3), R(10, 5.25), R(20, -6.125), R(40, 0.1 + 0.2),
            S(0, "ENDSEC"), S(0, "EOF")};
}

bool Read(DrawingDatabase& db, const std::string& name, const std::string& bytes) {
    db.ResetDrawing(false, false);
    return ReadDxfFile(db, WriteFile(name, bytes).wstring());
}

// Converts through the driver and returns the message it leaves. A failure is expected, so a
// handle is itself a test error, but it is still freed.
std::string DriverMessage(const std::string& name, const std::string& bytes) {
    const std::string path = WriteFile(name, bytes).string();
    char buffer[kMessageCapacity] = {0};
    GlobalHandle h = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
    EXPECT_EQ(h, nullptr);
    if (h) GlobalBlockFree(h);
    return buffer;
}

}  // namespace

TEST(DxfBinary, ConvertsToTheEntitiesOfItsTextTwin) {
    DrawingDatabase text;
    ASSERT_TRUE(Read(text, "twin.dxf", Text(LineAndCircle())));
    ASSERT_EQ(text.entities.size(), 2u);
    // The same groups are written with both widths of group code, and each result is held against
    // the text twin.
    for (bool shortCodes : {true, false}) {
        SCOPED_TRACE(shortCodes ? "2-byte codes" : "1-byte codes");
        DrawingDatabase bin;
        ASSERT_TRUE(Read(bin, "twin_bin.dxf", Binary(LineAndCircle(), shortCodes)));
        // The counts have to be asserted, not just expected, because the loops below index both
        // drawings with one index.
        ASSERT_EQ(bin.entities.size(), text.entities.size());
        for (size_t i = 0; i < bin.entities.size(); ++i) {
            const mmObject& b = *bin.entities[i];
            const mmObject& t = *text.entities[i];
            EXPECT_EQ(b.type, t.type);
            EXPECT_EQ(b.colorIndex, t.colorIndex);
            EXPECT_EQ(b.rgb, t.rgb);
            ASSERT_EQ(b.VertexCount(), t.VertexCount());
            for (int v = 0; v < b.VertexCount(); ++v) {
                EXPECT_EQ(b.vertices[v].x, t.vertices[v].x);
                EXPECT_EQ(b.vertices[v].y, t.vertices[v].y);
            }
            EXPECT_EQ(b.extents.minX, t.extents.minX);
            EXPECT_EQ(b.extents.maxY, t.extents.maxY);
        }
        EXPECT_EQ(bin.entities[0]->type, TypeCode::Line);
        EXPECT_EQ(bin.entities[0]->vertices[0].x, 1.0 / 3);
        EXPECT_EQ(bin.entities[0]->colorIndex, 1);
        ASSERT_EQ(bin.entities[1]->type, TypeCode::Circle);
        EXPECT_EQ(static_cast<const mmCircle&>(*bin.entities[1]).radius, 0.1 + 0.2);
        EXPECT_EQ(bin.entities[1]->colorIndex, 3);
    }
}

// What the file stores beyond the drawing comes out of the one read the
// same from the binary form, the text form with LF, with CR LF and with lone
// CR line ends.
TEST(DxfBinary, FileFactsOfEveryFormAgree) {
    // The layers cover a negative colour, flags with a true colour, and a record with neither.
    // ACME_WIDGET occurs once in a block and once among the entities, ACME_GADGET once.
    const std::vector<G> groups = {
        S(0, "SECTION"), S(2, "HEADER"), S(9, "$ACADVER"), S(1, "AC1015"), S(9, "$INSUNITS"), I(70, 6),
        S(0, "ENDSEC"),
        S(0, "SECTION"), S(2, "TABLES"), S(0, "TABLE"), S(2, "LAYER"),
        S(0, "LAYER"), S(2, "OFF"), I(70, 0), I(62, -3),
        S(0, "LAYER"), S(2, "FRZ"), I(70, 5), I(62, 5), L(420, 0xFF00FF),
        S(0, "LAYER"), S(2, "BARE"),
        S(0, "ENDTAB"), S(0, "ENDSEC"),
        S(0, "SECTION"), S(2, "BLOCKS"), S(0, "BLOCK"), S(2, "B"), S(8, "0"), R(10, 0), R(20, 0),
        S(0, "ACME_WIDGET"), S(8, "0"), S(0, "ENDBLK"), S(8, "0"), S(0, "ENDSEC"),
        S(0, "SECTION"), S(2, "ENTITIES"),
        S(0, "ACME_WIDGET"), S(8, "0"),
        S(0, "LINE"), S(8, "0"), R(10, 0), R(20, 0), R(11, 1), R(21, 1),
        S(0, "ACME_GADGET"), S(8, "0"),
        S(0, "ENDSEC"), S(0, "EOF")};
    // Swaps the line ends only; no value in the groups contains a line feed, so the content stays
    // the same.
    auto replaceAll = [](std::string text, const std::string& with) {
        std::string out;
        for (char c : text) out += c == '\n' ? with : std::string(1, c);
        return out;
    };
    const std::string text = Text(groups);
    const std::vector<std::pair<std::string, std::string>> forms = {
        {"facts_bin.dxf", Binary(groups)}, {"facts_lf.dxf", text},
        {"facts_crlf.dxf", replaceAll(text, "\r\n")}, {"facts_cr.dxf", replaceAll(text, "\r")}};
    for (const auto& [name, bytes] : forms) {
        SCOPED_TRACE(name);
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        DxfFileFacts facts;
        ASSERT_TRUE(ReadDxfFile(db, WriteFile(name, bytes).wstring(), &facts));
        EXPECT_EQ(facts.release, "AC1015");
        EXPECT_EQ(facts.insUnits, 6);
        ASSERT_EQ(facts.layers.size(), 3u);
        EXPECT_EQ(facts.layers[0].name, "OFF");
        EXPECT_EQ(facts.layers[0].colorIndex, -3);
        EXPECT_FALSE(facts.layers[0].hasTrueColor);
        EXPECT_EQ(facts.layers[1].flags, 5);
        EXPECT_TRUE(facts.layers[1].hasTrueColor);
        EXPECT_EQ(facts.layers[1].trueColor, 0xFF00FFu);
        EXPECT_EQ(facts.layers[2].colorIndex, 7);  // no 62 in the record
        // Widgets count 2 because the one inside block B is included.
        const std::map<std::string, size_t> notDrawn = {{"ACME_GADGET", 1}, {"ACME_WIDGET", 2}};
        EXPECT_EQ(facts.kindsNotDrawn, notDrawn);
        // Only the LINE becomes an entity of the drawing.
        EXPECT_EQ(db.entities.size(), 1u);
        std::filesystem::remove(TempDir() / name);
    }
}

TEST(DxfBinary, GroupValuesAsText) {
    std::string bytes = Binary({S(0, "SECTION"), L(90, -70000), I(70, -3), R(40, 0.1), S(5, "FF"),
                                S(1, std::string(300, 'x'))});
    // The groups from here on are appended by hand because G has no kind for them: 290 takes one
    // byte, 310 a length byte and raw bytes, 160 eight bytes.
    PutCode(bytes, 290, true);
    bytes += char(1);
    PutCode(bytes, 310, true);
    bytes += char(3);
    // The length is given explicitly because the chunk contains a byte 0, which would otherwise
    // end the string early.
    bytes += std::string("\xAB\x01\x00", 3);
    PutCode(bytes, 160, true);
    PutLittle(bytes, 123456789012ull, 8);
    // Drops the 22 bytes of the second sentinel, leaving just the EOF group to append.
    bytes += Binary({S(0, "EOF")}).substr(22);
    auto r = DxfReader::Open(WriteFile("values.dxf", bytes).wstring());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->binarySentinel);
    DxfGroup g;
    // A null value means that only the code is checked in this pass; the real and the long string
    // are examined after the rewind.
    struct Want {
        int code;
        const char* value;
    } wants[] = {{0, "SECTION"}, {90, "-70000"}, {70, "-3"}, {40, nullptr}, {5, "FF"}, {1, nullptr},
                 {290, "1"},     {310, "AB0100"}, {160, "123456789012"}, {0, "EOF"}};
    for (const Want& w : wants) {
        EXPECT_EQ(r->ReadGroup(g), w.code);
        if (w.value) {
            EXPECT_EQ(g.Text(), w.value) << w.code;
        }
    }
    EXPECT_TRUE(r->AtEnd());
    EXPECT_FALSE(r->readError);
    // The zero bytes that end strings and the one inside the 310 chunk do not set this flag.
    EXPECT_FALSE(r->sawNul);

    // The real and the long string, read again after a rewind.
    r->mark = 22;
    r->Rewind();
    // Four reads pass 0, 90 and 70 and stop on 40; two more below pass 5 and reach 1.
    for (int i = 0; i < 4; ++i) r->ReadGroup(g);
    EXPECT_EQ(g.code, 40);
    EXPECT_EQ(g.Real(), 0.1);
    r->ReadGroup(g);
    r->ReadGroup(g);
    EXPECT_EQ(g.code, 1);
    // The group itself keeps 255 of the 300 characters, and the whole value has to be fetched from
    // the reader.
    EXPECT_TRUE(g.cut);
    EXPECT_EQ(g.length, 255);
    EXPECT_EQ(std::string(r->FullValue(g), r->FullLength(g)), std::string(300, 'x'));
}

TEST(DxfBinary, MarkRewindAndSearch) {
    auto r = DxfReader::Open(WriteFile("search.dxf", Binary(LineAndCircle())).wstring());
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->FindGroupZero("ARC", "ENDSEC"));
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 0);
    EXPECT_EQ(g.Text(), "SECTION");  // the failed search left the position where it began
    // A successful search leaves the position behind the group it found, so the next read gives
    // the circle's handle, group 5.
    ASSERT_TRUE(r->FindGroupZero("CIRCLE"));
    r->Mark();
    EXPECT_EQ(r->ReadGroup(g), 5);
    EXPECT_EQ(g.Text(), "2B");
    r->ReadGroup(g);
    r->Rewind();
    EXPECT_EQ(r->ReadGroup(g), 5);
    EXPECT_EQ(g.Text(), "2B");
}

TEST(DxfBinary, CutShortOrUnboundedFilesFail) {
    const std::string whole = Binary(LineAndCircle());
    const size_t line = whole.find("LINE");
    const size_t eof = whole.rfind("EOF");
    // The complete file followed by a 310 group that announces 40 bytes and has 16, so a broken
    // group fails the read even after EOF.
    std::string chunkPastEnd = whole.substr(0, eof + 4);
    PutCode(chunkPastEnd, 310, true);
    chunkPastEnd += char(40);
    chunkPastEnd += "only a few bytes";
    // Offsets are counted from a value found in the bytes: "LINE" and its byte 0 take 5, so line +
    // 5 is a group boundary and one more byte splits the next 2-byte code. The sum for the real
    // steps over "2A", the groups 8 and 62 and the code 10, then keeps 5 of the 8 bytes.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"in a string", whole.substr(0, line + 2)},
        {"in a real", whole.substr(0, whole.find("2A") + 3 + 2 + 2 + 2 + 2 + 2 + 5)},
        {"in a group code", whole.substr(0, line + 5 + 1)},
        {"between groups in a section", whole.substr(0, line + 5)},
        {"string without its byte 0", whole.substr(0, eof + 3)},
        {"chunk past the end", chunkPastEnd},
        {"sentinel alone", whole.substr(0, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingDatabase db;
        EXPECT_FALSE(Read(db, "cut.dxf", c.bytes));
        EXPECT_EQ(DriverMessage("cut_driver.dxf", c.bytes), "Error reading DXF file!");
    }
    // The uncut bytes do read, so the failures above come from the cuts.
    DrawingDatabase db;
    EXPECT_TRUE(Read(db, "whole.dxf", whole));
}

TEST(DxfBinary, CorpusDrawingConvertsWithInk) {
    const std::filesystem::path p = std::filesystem::path(PV_CORPUS_DIR) / "dxf" / "cnc2_germany_part_binary.dxf";
    // With an error code the check returns false instead of throwing when the path can't be
    // examined, and the test is skipped.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) GTEST_SKIP() << "corpus drawing not present";
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, p.wstring()));
    EXPECT_GT(db.entities.size(), 100u);
    std::unique_ptr<Bitmap> image = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(image);
    int inked = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint8_t* px = image->PixelFromTop(x, y);
            if (px[0] != 255 || px[1] != 255 || px[2] != 255) ++inked;
        }
    // More than one pixel in a hundred has to differ from white.
    EXPECT_GT(inked, image->width * image->height / 100);
}
