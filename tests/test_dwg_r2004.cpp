/*
 * Tests the reading of R2004 DWG data from the bottom up: header unmasking, decompression, the
 * container of pages and sections, and the objects inside it. Inputs are built in memory, except
 * in one test that reads real files and is skipped without them. Stored wraps bytes as a stream,
 * BuildContainer lays such streams out as pages with their maps, and R2004Line makes an object to
 * put in a section. ReadR2004Container must succeed before ReadR2004Section can use its result,
 * while ReadDwgBuffer goes from the bytes to a DwgFile that the test releases.
 */
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgR2004.h"
#include "tests/dwg/DwgFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the whole input through the decompressor and cuts the output to the count it reports. The
// buffer starts as 0xEE, so a byte that was counted but not written shows up in the comparison.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, size_t capacity, int* rc = nullptr) {
    std::vector<uint8_t> out(capacity, 0xEE);
    size_t written = 0;
    int r = DwgDecompress(in.data(), in.size(), 0, in.size(), out.data(), out.size(), written);
    if (rc) *rc = r;
    out.resize(written);
    return out;
}

// Writes low byte first, so 0x41630E3B is stored as 3B 0E 63 41. The vector grows with zeros when
// the four bytes do not fit, which lets callers start from an empty one.
void PutLE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    if (v.size() < at + 4) v.resize(at + 4);
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// A stream of one literal run then the end opcode.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& data) {
    // Lengths 4 to 18 take one byte, n - 3. Longer ones start with a zero byte worth 18, then each
    // further zero adds 255 and a last non-zero byte adds the rest: 40 becomes 00 16, and 278
    // becomes 00 00 05. The data must have at least four bytes, as the subtraction for the long
    // form wraps around below that.
    std::vector<uint8_t> s;
    size_t n = data.size();
    if (n >= 4 && n <= 18) {
        s.push_back(uint8_t(n - 3));
    } else {
        s.push_back(0);
        size_t rest = n - 3 - 0x0F;
        // The test is > and not >=, so a rest of exactly 255 goes into the last byte. That byte
        // must not be zero, since a zero would read as one more step of 255.
        while (rest > 0xFF) {
            s.push_back(0);
            rest -= 0xFF;
        }
        s.push_back(uint8_t(rest));
    }
    s.insert(s.end(), data.begin(), data.end());
    s.push_back(0x11);
    return s;
}

}  // namespace

TEST(DwgR2004, UnmaskingSequenceStartsWithKnownBytes) {
    // XOR with zeros leaves the mask itself in the output, so the bytes checked below are the
    // start of the masking sequence.
    uint8_t zeros[108] = {};
    uint8_t out[108];
    R2004UnmaskHeader(zeros, out, sizeof(out));
    EXPECT_EQ(out[0], 0x29);
    EXPECT_EQ(out[1], 0x23);
    EXPECT_EQ(out[2], 0xBE);
    EXPECT_EQ(out[3], 0x84);
    // Unmasking is an XOR: applying it twice restores the input.
    uint8_t back[108];
    R2004UnmaskHeader(out, back, sizeof(back));
    EXPECT_EQ(std::memcmp(back, zeros, sizeof(zeros)), 0);
}

TEST(DwgR2004, LiteralOnlyStream) {
    int rc = -1;
    // The length byte 0x03 stands for 3 + 3 = 6 literals.
    auto out = Inflate({0x03, 'a', 'b', 'c', 'd', 'e', 'f', 0x11}, 64, &rc);
    EXPECT_EQ(rc, Decompress::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdef");
}

TEST(DwgR2004, ShortCopyWithOffsetZeroRepeatsLastByte) {
    // 4 literals "wxyz", opcode 0x40 0x00 copies 3 bytes from one back, then
    // a literal length byte 0x01 (4 literals) and the end.
    int rc = -1;
    auto out = Inflate({0x01, 'w', 'x', 'y', 'z', 0x40, 0x00, 0x01, '1', '2', '3', '4', 0x11},
                       64, &rc);
    EXPECT_EQ(rc, Decompress::Ok);
    // The copy overlaps its own output: each z written is the source of the next, so the three
    // bytes cannot be moved as one block read beforehand.
    EXPECT_EQ(std::string(out.begin(), out.end()), "wxyzzzz1234");
}

TEST(DwgR2004, ZeroPrefixedLiteralLength) {
    // The first zero starts a long length worth 18, the second adds 255 and the 5 ends it: 18 +
    // 255 + 5 = 278 literals.
    std::vector<uint8_t> in = {0x00, 0x00, 0x05};
    for (int i = 0; i < 278; ++i) in.push_back(uint8_t(i));
    in.push_back(0x11);
    int rc = -1;
    auto out = Inflate(in, 1000, &rc);
    EXPECT_EQ(rc, Decompress::Ok);
    ASSERT_EQ(out.size(), 278u);
    EXPECT_EQ(out[277], uint8_t(277));
}

TEST(DwgR2004, TwoByteOffsetCopyAndTrailingLiterals) {
    // "abcd", then opcode 0x22 (copy 4) with offset bytes f=(3<<2)|2, s=0:
    // offset 3, two literals "XY" follow the copy.
    int rc = -1;
    // The copy starts offset + 1 bytes back, so offset 3 reaches the 'a' and repeats all four
    // letters. The first offset byte is 14: its low two bits give the 2 literals, the bits above
    // them the 3.
    auto out = Inflate({0x01, 'a', 'b', 'c', 'd', 0x22, (3 << 2) | 2, 0x00, 'X', 'Y', 0x11}, 64,
                       &rc);
    EXPECT_EQ(rc, Decompress::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdabcdXY");
}

// Each row gives the result code and how many bytes were delivered before the stop. Six literals
// into a buffer of 4 deliver 4, and six announced with only two present deliver 2, so what fits is
// still written before the error is returned.
TEST(DwgR2004, DamagedStreamsStopInsideTheBuffers) {
    struct Case {
        std::vector<uint8_t> in;
        size_t capacity;
        int rc;
        size_t written;
    } cases[] = {
        {{0x03, 'a', 'b', 'c', 'd', 'e', 'f', 0x05}, 64, Decompress::BadOpcode, 6},
        {{0x03, 'a', 'b', 'c', 'd', 'e', 'f', 0x11}, 4, Decompress::OutOfBounds, 4},
        {{0x03, 'a', 'b'}, 64, Decompress::OutOfBounds, 2},
        // A copy from before the start of the output.
        {{0x01, 'a', 'b', 'c', 'd', 0x40, 0xFF, 0x11}, 64, Decompress::OutOfBounds, 4},
        // A long length whose zero run reaches the end of the input.
        {{0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x00}, 64, Decompress::OutOfBounds, 4},
        // A huge copy length is cut at the output's end.
        {{0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x11}, 100,
         Decompress::OutOfBounds, 100},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.capacity);
        // No row expects this value, so the check also proves that the call sets the count when it
        // fails.
        size_t written = 99999;
        int rc = DwgDecompress(c.in.data(), c.in.size(), 0, c.in.size(), out.data(), out.size(),
                               written);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(written, c.written);
    }
}

TEST(DwgR2004, CompressedSizeEndsTheStream) {
    // The compressed size covers only the literal run: the bytes after it are
    // not read.
    std::vector<uint8_t> in = {0x01, 'a', 'b', 'c', 'd', 0x05, 0x05};
    std::vector<uint8_t> out(16);
    size_t written = 0;
    // Five bytes are the length byte and its four letters. Running out exactly there is a normal
    // end even without the end opcode, while reading on would meet 0x05, a bad opcode.
    EXPECT_EQ(DwgDecompress(in.data(), in.size(), 0, 5, out.data(), out.size(), written),
              Decompress::Ok);
    EXPECT_EQ(written, 4u);
}

namespace {

// The counts and sizes go into the section record as given and are not matched to the payload,
// which gets one page whatever pageCount says. Tests use this to make records that disagree with
// their pages.
struct ContainerSection {
    uint32_t id;
    std::vector<uint8_t> payload;
    uint32_t pageCount = 1;
    uint32_t maxPageSize = 0x100;
    int64_t claimedSize = -1;  // the data size the record claims; -1: the payload's
};

// A minimal R2004 container: masked header, page map, section map and the
// sections, each of its payload stored as a single page.
std::vector<uint8_t> BuildContainer(const std::vector<ContainerSection>& sections) {
    // The first 0x100 bytes hold the release text and, from 0x80, the 108 masked header bytes. The
    // pages follow from 0x100.
    std::vector<uint8_t> f(0x100, 0);
    std::memcpy(f.data(), "AC1018", 6);
    // Pages: 1 = page map, 2 = section map, 3 on = the sections' data pages.
    auto systemPage = [](const std::vector<uint8_t>& data) {
        // A system page is a 20-byte header and a stream. Offset 4 holds the size before
        // compression and offset 8 the size of the stream.
        std::vector<uint8_t> p(20, 0);
        auto c = Stored(data);
        PutLE32(p, 0, 0x41630E3B);
        PutLE32(p, 4, uint32_t(data.size()));
        PutLE32(p, 8, uint32_t(c.size()));
        PutLE32(p, 12, 2);
        p.insert(p.end(), c.begin(), c.end());
        return p;
    };
    std::vector<uint8_t> sm(20, 0);
    PutLE32(sm, 0, uint32_t(sections.size()));
    for (size_t i = 0; i < sections.size(); ++i) {
        // The 96-byte record, then its one page entry of 16 bytes.
        const ContainerSection& section = sections[i];
        // The map has a 20-byte head and 112 bytes for each section, so the second record starts
        // at 132.
        const size_t at = sm.size();
        sm.resize(at + 96 + 16, 0);
        PutLE32(sm, at, uint32_t(section.claimedSize < 0 ? section.payload.size() : size_t(section.claimedSize)));
        PutLE32(sm, at + 8, section.pageCount);
        PutLE32(sm, at + 12, section.maxPageSize);
        PutLE32(sm, at + 20, 2);
        PutLE32(sm, at + 24, section.id);
        std::memcpy(sm.data() + at + 32, "AcDb:Test", 9);
        // Section i lives on page 3 + i. The page map below must use the same numbers, or the
        // reader cannot find the data.
        PutLE32(sm, at + 96, uint32_t(3 + i));
    }
    auto smPage = systemPage(sm);

    // Page map sizes: fix page 1 to 0x80 bytes (padded), the others exact.
    const uint32_t pmSize = 0x80;
    std::vector<uint8_t> pmData;
    PutLE32(pmData, 0, 1);
    PutLE32(pmData, 4, pmSize);
    PutLE32(pmData, 8, 2);
    PutLE32(pmData, 12, uint32_t(smPage.size()));
    std::vector<uint8_t> dataPages;
    // The page map stores sizes and no addresses, so each address is the sum of what stands before
    // it. With one section the section map page is 155 bytes, which puts the first data page at
    // 0x180 + 155 = 0x21B.
    uint32_t dataAddress = 0x100 + pmSize + uint32_t(smPage.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        // Each data page at the address it will get, its header masked by it.
        auto compressed = Stored(sections[i].payload);
        std::vector<uint8_t> dataPage(32, 0);
        dataPage.insert(dataPage.end(), compressed.begin(), compressed.end());
        // The mask depends on the page's address, so a header is readable only at the place it was
        // made for. A wrong sum in dataAddress would spoil the page.
        const uint32_t mask = dataAddress ^ 0x4164536Bu;
        std::vector<uint8_t> hdr(32, 0);
        PutLE32(hdr, 0, 0x4163043B ^ mask);
        PutLE32(hdr, 8, uint32_t(compressed.size()) ^ mask);
        // Fields meant to read as zero are stored as the mask itself, because zero XOR mask is the
        // mask.
        for (size_t k = 12; k < 32; k += 4) PutLE32(hdr, k, mask);
        PutLE32(hdr, 4, mask);
        std::memcpy(dataPage.data(), hdr.data(), 32);
        PutLE32(pmData, 16 + 8 * i, uint32_t(3 + i));
        PutLE32(pmData, 20 + 8 * i, uint32_t(dataPage.size()));
        dataAddress += uint32_t(dataPage.size());
        dataPages.insert(dataPages.end(), dataPage.begin(), dataPage.end());
    }
    auto pm = systemPage(pmData);
    // The padding makes the page match the size listed for it. There is room for 11 sections; with
    // more, the resize would cut the stream.
    pm.resize(pmSize, 0);

    uint8_t header[108] = {};
    header[0x54] = 0;  // page map at 0x100 + 0
    header[0x5C] = 2;  // the section map is page 2
    // Masking and unmasking are the same XOR, so the reader's own function produces the masked
    // header.
    R2004UnmaskHeader(header, f.data() + 0x80, 108);
    // The pages go in the order in which the page map lists them, since their addresses follow
    // from that order.
    f.insert(f.end(), pm.begin(), pm.end());
    f.insert(f.end(), smPage.begin(), smPage.end());
    f.insert(f.end(), dataPages.begin(), dataPages.end());
    return f;
}

// The same with one section of `payload` under section id `id`.
std::vector<uint8_t> BuildContainer(uint32_t id, const std::vector<uint8_t>& payload,
                                    uint32_t pageCount = 1, uint32_t maxPageSize = 0x100) {
    return BuildContainer({{id, payload, pageCount, maxPageSize}});
}

}  // namespace

TEST(DwgR2004, ContainerRebuildsASection) {
    std::vector<uint8_t> payload;
    for (int i = 0; i < 40; ++i) payload.push_back(uint8_t('A' + i % 26));
    auto f = BuildContainer(R2004Section::Objects, payload);
    R2004Container c;
    ASSERT_EQ(ReadR2004Container(f.data(), f.size(), c), 0);
    // The page map, the section map and the one data page.
    ASSERT_EQ(c.pages.size(), 3u);
    EXPECT_TRUE(c.hasSectionMap);
    ASSERT_EQ(c.sections.size(), 1u);
    EXPECT_EQ(c.sections[0].id, R2004Section::Objects);
    std::vector<uint8_t> out;
    ASSERT_EQ(ReadR2004Section(f.data(), f.size(), c, R2004Section::Objects, out), 0);
    // What the page produces, not the page count x maximum page size.
    ASSERT_EQ(out.size(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.begin()));
}

// The payload is 40 bytes throughout. The claimed data size sets the result: 16 cuts the output to
// 16 and still succeeds, while 41 fails with 2 and leaves the buffer empty. The size of the page
// slot does not enlarge the output.
TEST(DwgR2004, SectionBuffersHoldWhatThePagesProduce) {
    const std::vector<uint8_t> payload(40, 'z');
    struct Case {
        const char* what;
        uint32_t maxPageSize;
        int64_t claimedSize;
        int result;
        size_t size;
    } cases[] = {
        {"a page slot far larger than its data", 0x80000, -1, 0, 40},
        {"a data size the page cannot make", 0x100, 41, 2, 0},
        {"a data size of a gigabyte", 0x80000, int64_t(1) << 30, 2, 0},
        {"a data size short of the page", 0x100, 16, 0, 16},
    };
    for (const Case& k : cases) {
        auto f = BuildContainer({{R2004Section::Objects, payload, 1, k.maxPageSize, k.claimedSize}});
        R2004Container c;
        ASSERT_EQ(ReadR2004Container(f.data(), f.size(), c), 0) << k.what;
        std::vector<uint8_t> out;
        EXPECT_EQ(ReadR2004Section(f.data(), f.size(), c, R2004Section::Objects, out), k.result) << k.what;
        EXPECT_EQ(out.size(), k.size) << k.what;
    }
}

TEST(DwgR2004, MissingSectionIdFails) {
    auto f = BuildContainer(R2004Section::Objects, std::vector<uint8_t>(10, 'x'));
    R2004Container c;
    ASSERT_EQ(ReadR2004Container(f.data(), f.size(), c), 0);
    std::vector<uint8_t> out;
    // An absent id gives 1, to tell it from a section that exists but whose sizes are refused,
    // which gives 2.
    EXPECT_EQ(ReadR2004Section(f.data(), f.size(), c, R2004Section::Header, out), 1);
    EXPECT_TRUE(out.empty());
}

TEST(DwgR2004, OversizedSectionIsRefused) {
    // The data size is right for the 10 bytes, so the maximum page size alone causes the refusal.
    auto f = BuildContainer(R2004Section::Objects, std::vector<uint8_t>(10, 'x'), 1, 0x7FFFFFFF);
    R2004Container c;
    ASSERT_EQ(ReadR2004Container(f.data(), f.size(), c), 0);
    std::vector<uint8_t> out;
    EXPECT_EQ(ReadR2004Section(f.data(), f.size(), c, R2004Section::Objects, out), 2);
    EXPECT_TRUE(out.empty());
}

TEST(DwgR2004, EveryTruncationOfAContainerIsSafe) {
    auto f = BuildContainer(R2004Section::Objects, std::vector<uint8_t>(30, 'q'));
    for (size_t n = 0; n < f.size(); ++n) {
        // A copy of exactly n bytes, so that a read past the cut leaves the allocation, where a
        // memory checker can see it, and does not land in the rest of the container.
        std::vector<uint8_t> cut(f.begin(), f.begin() + n);
        R2004Container c;
        int rc = ReadR2004Container(cut.data(), cut.size(), c);
        // The masked header ends at 0x80 + 108 = 236 bytes, and any shorter file must be refused.
        if (n < 0x80 + 108) {
            EXPECT_EQ(rc, -1);
        }
        std::vector<uint8_t> out;
        if (rc == 0) {
            ReadR2004Section(cut.data(), cut.size(), c, R2004Section::Objects, out);
            // A longer cut may be read or refused, and both are accepted. The output must just
            // stay within the one page of 0x100 bytes that the record allows.
            EXPECT_LE(out.size(), 0x100u);

        }
    }
}

TEST(DwgR2004, CorpusContainersHoldTheFourSections) {
    const std::string dir = std::string(PV_CORPUS_DIR) + "/dwg/";
    std::ifstream probe(dir + "xys_hahaha.dwg", std::ios::binary);
    // Only the first file is probed. Once it is there, the other three are expected too, and an
    // absent one fails below as an empty buffer.
    if (!probe) GTEST_SKIP() << "corpus not present";
    const uint8_t headerSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                        0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
    const uint8_t classesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                         0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
    for (const char* name : {"xys_hahaha.dwg", "arx2006_drawordersolids.dwg", "dpj_rev.dwg",
                             "vik_kabel2.dwg"}) {
        std::ifstream in(dir + name, std::ios::binary);
        std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
        R2004Container c;
        ASSERT_EQ(ReadR2004Container(f.data(), f.size(), c), 0) << name;
        for (uint32_t id : {R2004Section::Header, R2004Section::Classes, R2004Section::ObjectMap,
                            R2004Section::Objects}) {
            std::vector<uint8_t> out;
            EXPECT_EQ(ReadR2004Section(f.data(), f.size(), c, id, out), 0) << name << " " << id;
            // Asserted before the comparisons below, which read 16 bytes from the output.
            ASSERT_GT(out.size(), 16u) << name << " " << id;
            if (id == R2004Section::Header) {
                EXPECT_EQ(std::memcmp(out.data(), headerSentinel, 16), 0) << name;
            }
            if (id == R2004Section::Classes) {
                EXPECT_EQ(std::memcmp(out.data(), classesSentinel, 16), 0) << name;
            }
        }
    }
}

namespace {

// An R2004 model space LINE; `cut` ends its data right after the start x,
// so every later field runs past the object's size.
std::vector<uint8_t> R2004Line(uint32_t handle, double x1, double y1, double x2, double y2, bool cut = false) {
    DwgBitWriter w(kDwgR2004);
    w.BS(19);
    dwgtest::WriteEntityCommon(w, handle);
    w.B(1);  // z coordinates are zero
    // Both x values come before the y values. The end coordinates follow a two-bit code, 3 for a
    // full double, and the start coordinates have none.
    w.RD(x1);
    if (!cut) {
        w.BB(3);
        w.RD(x2);
        w.RD(y1);
        w.BB(3);
        w.RD(y2);
        w.BT(0);
        w.BE(0, 0, 1);
        w.H(5, 0x10);  // layer
    }
    DwgBitWriter object(kDwgR2004);
    // The size counts the bytes of w alone, without this prefix or the two CRC bytes. For a cut
    // line it is the short size, which is what puts the later fields outside the object.
    object.MS(uint32_t(w.bytes.size()));
    std::vector<uint8_t> out = object.bytes;
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    out.push_back(0);  // CRC, not verified
    out.push_back(0);
    return out;
}

}  // namespace

TEST(DwgR2004, ObjectWhoseFieldsOverrunItsSizeIsDropped) {
    // Two whole lines with a damaged one between them: only the whole ones
    // are kept, with only the references they read, and they alone convert.
    const std::vector<std::vector<uint8_t>> lines = {
        R2004Line(0x30, 10, 10, 20, 20), R2004Line(0x31, 15, 15, 16, 16, true), R2004Line(0x32, 12, 12, 18, 18)};
    std::vector<uint8_t> objects;
    DwgBitWriter pairs(kDwgR2004);
    uint32_t last = 0;
    for (const auto& line : lines) {
        pairs.MC(1);  // handle delta
        pairs.MC(int32_t(objects.size() - last));
        // Taken before the insert, so it is the start of this line, from which the next delta is
        // measured.
        last = uint32_t(objects.size());
        objects.insert(objects.end(), line.begin(), line.end());
    }
    // The chunk size is two bytes, high byte first, and counts itself. The high byte is fixed at
    // 0, so the chunk has to stay below 256 bytes.
    std::vector<uint8_t> map = {0, uint8_t(2 + pairs.bytes.size())};
    map.insert(map.end(), pairs.bytes.begin(), pairs.bytes.end());
    map.insert(map.end(), {0, 0});  // CRC; a size of zero ends the map
    const std::vector<uint8_t> f =
        BuildContainer({{R2004Section::Objects, objects}, {R2004Section::ObjectMap, map}});

    DwgFile file;
    ASSERT_EQ(ReadDwgBuffer(f.data(), f.size(), file), 0);
    ASSERT_EQ(file.release, kDwgR2004);
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_EQ(file.objects[0]->handle.value, 0x30u);
    EXPECT_EQ(file.objects[1]->handle.value, 0x32u);
    // The index is the place among the objects kept, so the dropped line leaves no gap.
    EXPECT_EQ(file.objects[1]->index, 1u);
    EXPECT_EQ(file.references.size(), 2u);  // the layer of each whole line

    DrawingDatabase db;
    db.ResetDrawing(true, false);
    ConvertDwgDrawing(file, db);
    // Released before the entities are examined, so they must not depend on the file's objects.
    ReleaseDwgFile(file);
    ASSERT_EQ(db.entities.size(), 2u);
    for (const EntityPtr& e : db.entities)
        for (const Vertex2& v : e->vertices) {
            // The whole lines lie between 10 and 20. A smaller value, such as a zero left by a
            // field that was not read, would betray the damaged line.
            EXPECT_GE(v.x, 10);
            EXPECT_GE(v.y, 10);
        }
}

TEST(DwgR2004, AFileWhoseSectionClaimsMoreThanItsPagesIsDamaged) {
    // The claim of 1 << 19 equals the maximum page size of 0x80000, so the record agrees with
    // itself. Only the 40 bytes the page really makes give it away.
    auto f = BuildContainer({{R2004Section::Objects, std::vector<uint8_t>(40, 'z'), 1, 0x80000, 1 << 19}});
    DwgFile file;
    EXPECT_EQ(ReadDwgBuffer(f.data(), f.size(), file), kDwgDamaged);
    EXPECT_TRUE(file.objects.empty());
    // The release is called after a failed read as well.
    ReleaseDwgFile(file);
}
