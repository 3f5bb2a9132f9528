// The R2007 container: its decompressor, the Reed-Solomon layout of its
// pages, the file header, and the section buffers of the corpus drawings.
#include "dwg/DwgR2004.h"
#include "dwg/DwgR2007.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgR21Decompress.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs the decompressor into a buffer of exactly `capacity` bytes and trims it to the count
// reported, also after an error, so a test can look at partial output. A count above the capacity
// would enlarge the vector, which the size check in the damage test would catch.
std::vector<uint8_t> Decompress(const std::vector<uint8_t>& in, size_t capacity, int& result) {
    std::vector<uint8_t> out(capacity);
    size_t written = 0;
    result = DwgR21Decompress(in.data(), in.size(), out.data(), out.size(), written);
    out.resize(written);
    return out;
}

// Consecutive byte values, wrapping after 0xFF. The runs used here are at most 32 long, so a value
// identifies the source position it came from.
std::vector<uint8_t> Iota(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = uint8_t(first + k);
    return v;
}

// A literal opcode stands for its value plus 8 bytes: 0x01 is 9 and 0x08 is 16. 0x0F takes a
// further length byte on top, so 0x0F 0x00 is 15 + 8 + 0 = 23. The bytes are not copied straight:
// the odd ones at the end of the run come out first, then the groups of eight from the back.
TEST(DwgR21Decompress, LiteralRunsKeepTheirByteOrder) {
    struct Case {
        uint8_t op;
        size_t length;
        std::vector<size_t> order;  // source index of each output byte
    };
    const Case cases[] = {
        {0x01, 9, {8, 0, 1, 2, 3, 4, 5, 6, 7}},
        {0x08, 16, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},
        // 23 bytes: the top three reversed, then 4, 8 and 8 in order.
        {0x0F, 23, {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> in{c.op};
        if (c.length == 23) in.push_back(0x00);  // the length byte that 0x0F takes
        const std::vector<uint8_t> literal = Iota(c.length, 0x40);
        in.insert(in.end(), literal.begin(), literal.end());
        int result = -1;
        const std::vector<uint8_t> out = Decompress(in, 64, result);
        EXPECT_EQ(result, R21Decompress::Ok) << int(c.op);
        ASSERT_EQ(out.size(), c.order.size()) << int(c.op);
        for (size_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k], literal[c.order[k]]) << int(c.op) << " at " << k;
    }
}

TEST(DwgR21Decompress, WholeBlocksPutTheirLastGroupFirst) {
    // 0x0F with 9 more: 32 bytes, four groups of eight, last group first.
    std::vector<uint8_t> in{0x0F, 0x09};
    const std::vector<uint8_t> literal = Iota(32, 0);
    in.insert(in.end(), literal.begin(), literal.end());
    int result = -1;
    const std::vector<uint8_t> out = Decompress(in, 32, result);
    ASSERT_EQ(result, R21Decompress::Ok);
    ASSERT_EQ(out.size(), 32u);
    // Inside a group the order is kept. Output 0 comes from 24, output 9 from 24 - 8 + 1 = 17 and
    // output 31 from 24 - 24 + 7 = 7.
    for (size_t k = 0; k < 32; ++k) EXPECT_EQ(out[k], literal[24 - 8 * (k / 8) + k % 8]) << k;
}

// Six bytes from one back overlap the bytes being written, so the copy must go forward byte by
// byte; a block copy would pick up bytes not yet produced. The output grows 9, 15, 18, 19. In the
// second byte of a reference the low three bits give the literal length that follows: 0 after
// 0x60, so 0x31 is read as an opcode, and 1 after 0x31, which takes 0xAA.
TEST(DwgR21Decompress, BackReferencesRepeatEarlierOutput) {
    // A literal of 9, then 0x60 0x00: six bytes from one back; then 0x31 0x01:
    // three bytes from two back, followed by a literal of 1 (0x01 & 7).
    std::vector<uint8_t> in{0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x60, 0x00, 0x31, 0x01, 0xAA};
    int result = -1;
    const std::vector<uint8_t> out = Decompress(in, 64, result);
    ASSERT_EQ(result, R21Decompress::Ok);
    const std::vector<uint8_t> expected{9, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0xAA};
    EXPECT_EQ(out, expected);
}

// Both the lengths and the distances come from the input, so each must be checked against the
// bytes left on either side. The literal of 9 has 3 input bytes in one case and 4 output bytes in
// another; the reference of 6 after 9 bytes needs 15 where 12 fit. A reference as the very first
// opcode has no output to copy from and gets a code of its own, BadOpcode.
TEST(DwgR21Decompress, DamageIsReportedNotFollowed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        size_t capacity;
        int result;
    };
    const Case cases[] = {
        {"literal past the input", {0x01, 1, 2, 3}, 64, R21Decompress::OutOfBounds},
        {"literal past the output", {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, R21Decompress::OutOfBounds},
        {"reference before the output", {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x6F, 0xF8}, 64, R21Decompress::OutOfBounds},
        {"reference past the output", {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x60, 0x00}, 12, R21Decompress::OutOfBounds},
        {"first opcode of a reference", {0x35, 1, 2}, 64, R21Decompress::BadOpcode},
        {"empty input", {}, 64, R21Decompress::OutOfBounds},
        {"long length cut short", {0x0F, 0xFF, 0xFF}, 64, R21Decompress::OutOfBounds},
    };
    for (const Case& c : cases) {
        int result = -1;
        const std::vector<uint8_t> out = Decompress(c.in, c.capacity, result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_LE(out.size(), c.capacity) << c.what;
    }
}

// A word is 255 bytes, of which the first 251 are data; the other 4 are dropped, so 510 bytes in
// give 502 out. The words follow one another in the output, word 1 starting at 251.
TEST(DwgR2007Container, DeinterleaveTakesEveryBlocksByteInTurn) {
    // Two words of 255: byte j of word b at 2 * j + b.
    std::vector<uint8_t> raw(2 * 255);
    for (size_t j = 0; j < 255; ++j) {
        raw[2 * j] = uint8_t(j);
        // The flipped top bit separates the words. Output 251 + 7 is byte 7 of word 1, read from
        // raw[15], and holds 0x87. Without deinterleaving, out[250] would be 125 instead of 250.
        raw[2 * j + 1] = uint8_t(0x80 ^ j);
    }
    std::vector<uint8_t> out(2 * 251);
    R2007Deinterleave(raw.data(), 2, 251, out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[250], 250);
    EXPECT_EQ(out[251], 0x80);
    EXPECT_EQ(out[251 + 7], 0x87);
}

// A file whose header page holds a header stored without compression.
std::vector<uint8_t> FileWithStoredHeader(int32_t length) {
    std::vector<uint8_t> dec(3 * 239, 0);
    std::memcpy(&dec[0x18], &length, 4);
    // Field k gets the value k + 1 in its lowest byte, so an accessor's result names the field it
    // read: pagesMapOffset() is 8 and comes from field 7.
    for (size_t k = 0; k < 34; ++k) dec[0x20 + 8 * k] = uint8_t(k + 1);
    // Field 29 becomes 0x100 + 30, which fails if the reader takes one byte of a field instead of
    // the whole number.
    dec[0x20 + 8 * 29 + 1] = 0x01;  // a second byte in one field
    // 0x80 bytes before the header page and 0x400 for the page itself.
    std::vector<uint8_t> file(0x480, 0);
    std::memcpy(file.data(), "AC1021", 6);
    // Byte j of word b goes to 3 * j + b. Just the 239 data bytes of each word are written; the
    // parity bytes stay zero, so the header has to decode without them being right.
    for (size_t b = 0; b < 3; ++b)
        for (size_t j = 0; j < 239; ++j) file[0x80 + 3 * j + b] = dec[b * 239 + j];
    return file;
}

TEST(DwgR2007Container, StoredFileHeaderDecodes) {
    const std::vector<uint8_t> file = FileWithStoredHeader(-0x110);
    R2007FileHeader header;
    ASSERT_EQ(ReadR2007FileHeader(file.data(), file.size(), header), R2007Result::Ok);
    EXPECT_EQ(header.headerSize(), 1u);
    EXPECT_EQ(header.pagesMapOffset(), 8u);
    EXPECT_EQ(header.sectionsMapId(), 25u);
    EXPECT_EQ(header.streamVersion(), 0x100u + 30u);
}

// The lengths are zero, far too large with either sign, one byte short of the 0x110 that the
// fields take, and larger than the page can hold. -0x7FFFFFFF is the most negative value tried
// that can still be negated in 32 bits.
TEST(DwgR2007Container, DamagedFileHeaderIsRefused) {
    R2007FileHeader header;
    for (int32_t length : {0, 0x7FFFFFFF, -0x7FFFFFFF, -0x10F, 0x3000}) {
        const std::vector<uint8_t> file = FileWithStoredHeader(length);
        EXPECT_EQ(ReadR2007FileHeader(file.data(), file.size(), header), R2007Result::BadFileHeader) << length;
    }
    const std::vector<uint8_t> file = FileWithStoredHeader(-0x110);
    // One byte less than 0x480, so the header page is incomplete although the header data in it is
    // intact.
    EXPECT_EQ(ReadR2007FileHeader(file.data(), 0x47F, header), R2007Result::BadFileHeader);
    R2007Container container;
    // The header itself decodes here, but the file ends with the header page, so there are no maps
    // for the container to load.
    EXPECT_NE(ReadR2007Container(file.data(), file.size(), container), R2007Result::Ok);
}

// Reads real drawings, whose pages are compressed and spread over several kinds of section, unlike
// the fixtures built above. A missing file is passed over, and the test is skipped only if neither
// is there.
TEST(DwgR2007Container, CorpusFilesDecodeToTheirSections) {
    int seen = 0;
    for (const char* name : {"tt_finish_r2007.dwg", "qcad_din_a3_foot_landscape_r2007.dwg"}) {
        const std::vector<uint8_t> bytes = dwgtest::LoadFile(dwgtest::CorpusDwgDir() / name);
        if (bytes.empty()) continue;
        ++seen;
        R2007FileHeader header;
        ASSERT_EQ(ReadR2007FileHeader(bytes.data(), bytes.size(), header), R2007Result::Ok) << name;
        EXPECT_EQ(header.headerSize(), 0x70u) << name;
        // The field index is the byte offset in the header divided by 8, so 0x70 is field 14.
        EXPECT_EQ(header.field[0x70 / 8], 0x20u) << name;
        EXPECT_EQ(header.field[0x78 / 8], 0x40u) << name;
        EXPECT_EQ(header.field[0x88 / 8], 0xF800u) << name;
        EXPECT_EQ(header.field[0x90 / 8], 4u) << name;
        EXPECT_EQ(header.field[0x98 / 8], 1u) << name;
        EXPECT_EQ(header.streamVersion(), 0x60100u) << name;
        EXPECT_EQ(header.field[1], bytes.size()) << name;

        R2007Container container;
        ASSERT_EQ(ReadR2007Container(bytes.data(), bytes.size(), container), R2007Result::Ok) << name;
        std::vector<uint8_t> section;
        ASSERT_EQ(ReadR2007Section(bytes.data(), bytes.size(), container, "AcDb:Header", section), 0) << name;
        const uint8_t headerSentinel[] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                          0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
        ASSERT_GE(section.size(), 16u);
        EXPECT_EQ(std::memcmp(section.data(), headerSentinel, 16), 0) << name;
        ASSERT_EQ(ReadR2007Section(bytes.data(), bytes.size(), container, "AcDb:Classes", section), 0) << name;
        ASSERT_GE(section.size(), 16u);
        EXPECT_EQ(section[0], 0x8D) << name;
        EXPECT_EQ(section[15], 0x8A) << name;
        ASSERT_EQ(ReadR2007Section(bytes.data(), bytes.size(), container, "AcDb:AcDbObjects", section), 0) << name;
        ASSERT_GE(section.size(), 4u);
        // The first two bytes are a little-endian number, 0xCA followed by 0x0D.
        EXPECT_EQ(section[0] | (section[1] << 8), 0x0DCA) << name;
        EXPECT_EQ(ReadR2007Section(bytes.data(), bytes.size(), container, "AcDb:Nothing", section),
                  R2007Result::NoSection);
    }
    if (seen == 0) GTEST_SKIP() << "no R2007 drawings in the corpus";
}

TEST(DwgR2007Container, CorruptedCorpusFilesFailCleanly) {
    const std::vector<uint8_t> bytes = dwgtest::LoadFile(dwgtest::CorpusDwgDir() / "tt_finish_r2007.dwg");
    if (bytes.empty()) GTEST_SKIP() << "no R2007 drawing in the corpus";
    // Every 97th byte from the header page on flipped in turn, and the file
    // cut at a few lengths: a result either way, within the file's bounds.
    for (size_t at = 0x80; at < bytes.size(); at += 97) {
        // A fresh copy each time, so the damage does not add up and a failure can be traced to one
        // position.
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0xA5;
        R2007Container container;
        if (ReadR2007Container(damaged.data(), damaged.size(), container) != 0) continue;
        std::vector<uint8_t> section;
        for (const R2007Section& s : container.sections) {
            // The result is ignored on purpose, since a damaged section may read or fail. What has
            // to hold in both cases is the size limit, which depends on the file's length and not
            // on sizes claimed inside it.
            ReadR2007Section(damaged.data(), damaged.size(), container, s.name.c_str(), section);
            EXPECT_LE(section.size(), R2004SectionBound(damaged.size()));
        }
    }
    // The cuts fall inside the header page, right behind it, and further on where the maps or
    // pages are no longer complete.
    for (size_t cut : {size_t(0x100), size_t(0x480), size_t(0x1000), bytes.size() / 2}) {
        R2007Container container;
        EXPECT_NE(ReadR2007Container(bytes.data(), cut, container), R2007Result::Ok) << cut;
    }
}

// Goes through the full reader, so that damage surviving the container reaches the object decoding
// as well. The limits compared against are those the read left in the same DwgFile.
TEST(DwgR2007Container, DamagedCorpusFilesReadWithinTheirBudgets) {
    const std::vector<uint8_t> bytes =
        dwgtest::LoadFile(dwgtest::CorpusDwgDir() / "qcad_din_a3_foot_landscape_r2007.dwg");
    if (bytes.empty()) GTEST_SKIP() << "no R2007 drawing in the corpus";
    size_t read = 0;
    for (size_t at = 0x80; at < bytes.size(); at += 61) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0x5A;
        // The second position wraps round the file and may also fall in the first 0x80 bytes.
        // Should both hit the same byte, 0x5A ^ 0xFF is 0xA5, so it is still changed.
        damaged[(at * 7) % damaged.size()] ^= 0xFF;
        DwgFile file;
        // A refused file is a valid outcome; the count of the others keeps the test from passing
        // when no drawing gets as far as the checks.
        if (ReadDwgBuffer(damaged.data(), damaged.size(), file) != 0) continue;
        ++read;
        EXPECT_LE(file.objects.size(), file.maxObjects);
        EXPECT_LE(file.references.size(), file.maxReferences);
        ReleaseDwgFile(file);
    }
    EXPECT_GT(read, 0u);  // damage in unused bytes leaves the drawing readable
}

}  // namespace

// Tells a page that is rightly empty from one that promises 16 bytes with none stored. The first
// gives Ok and no data, the second BadSection, and it must be so under both encodings.
TEST(DwgR2007Container, SectionPagesOfNoBytesAddNothing) {
    // A section of no data whose one page holds nothing, and one whose page
    // claims bytes it has none stored for.
    const std::vector<uint8_t> file(64, 0);
    R2007Container c;
    c.pages.push_back(R2007Page{1, 0, 8});
    R2007Section empty;
    empty.name = "Empty";
    empty.encoding = 1;
    empty.pages.push_back(R2007SectionPage{0, 0, 1, 0, 0});
    R2007Section claims = empty;
    claims.name = "Claims";
    claims.dataSize = 16;
    claims.pages[0].uncompressedSize = 16;
    // The container receives copies, so the loop has to change the encoding in c.sections; the two
    // local variables no longer matter.
    c.sections = {empty, claims};
    for (uint64_t encoding : {1u, 4u}) {
        c.sections[0].encoding = c.sections[1].encoding = encoding;
        // Filled beforehand to show that reading an empty section clears what the vector held.
        std::vector<uint8_t> out(3, 1);
        EXPECT_EQ(ReadR2007Section(file.data(), file.size(), c, "Empty", out), R2007Result::Ok);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(ReadR2007Section(file.data(), file.size(), c, "Claims", out), R2007Result::BadSection);
    }
}
