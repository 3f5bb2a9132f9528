/*
 * Checks how the DWG bit reader decodes each field kind and where it leaves its cursor. A test
 * lays out bytes by hand or with DwgBitWriter, reads them back through DwgBitStream and compares
 * the values, often with byteIndex and bitIndex too. The stream carries no field tags, so reads
 * must follow the order of the writes and use the same release. Overruns show up as zeros and the
 * Overrun flag, not as exceptions. Handle resolution, the CRC and the sentinel search are free
 * functions and are tested on their own.
 */
#include "dwg/DwgBitStream.h"
#include "tests/dwg/DwgBitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

DwgBitStream Over(const std::vector<uint8_t>& bytes, int32_t release = kDwgR2000) {
    return DwgBitStream(bytes.data(), static_cast<uint32_t>(bytes.size()), release);
}

// Compares doubles by bit pattern, which also works for a NaN, as that is not equal to itself.
uint64_t BitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

}  // namespace

TEST(DwgBitStream, SingleBitsComeMostSignificantFirst) {
    std::vector<uint8_t> data = {0x81, 0x00};
    DwgBitStream s = Over(data);
    std::vector<int> bits;
    for (int i = 0; i < 8; ++i) bits.push_back(s.ReadB());
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 1}));
    // After the eighth bit the cursor stands at bit 0 of the next byte, not at bit 8 of the old
    // one.
    EXPECT_EQ(s.byteIndex, 1u);
    EXPECT_EQ(s.bitIndex, 0);
}

TEST(DwgBitStream, TwoBitReadAcrossByteBoundary) {
    std::vector<uint8_t> data = {0x01, 0x80};
    DwgBitStream s = Over(data);
    s.bitIndex = 7;
    // Takes the last bit of 0x01 and the first of 0x80, both 1, which makes binary 11.
    EXPECT_EQ(s.ReadBB(), 3);
    EXPECT_EQ(s.byteIndex, 1u);
    EXPECT_EQ(s.bitIndex, 1);
}

TEST(DwgBitStream, RawCharAtBitThree) {
    std::vector<uint8_t> data = {0x12, 0x34};
    DwgBitStream s = Over(data);
    s.bitIndex = 3;
    // The bytes are 00010010 00110100. From bit 3 come 10010 and then 001, so 10010001 or 0x91.
    EXPECT_EQ(s.ReadRC(), 0x91);
    EXPECT_EQ(s.byteIndex, 1u);
    EXPECT_EQ(s.bitIndex, 3);
}

TEST(DwgBitStream, RawShortLongAndDoubleAreLittleEndian) {
    DwgBitWriter w;
    w.B(1);  // misalign everything that follows
    // The low byte goes first, so 0xBEEF is stored as EF BE.
    w.RS(0xBEEF);
    w.RL(0xDEADBEEF);
    w.RD(-2.5);
    w.RC(0);
    DwgBitStream s = Over(w.bytes);
    EXPECT_EQ(s.ReadB(), 1);
    EXPECT_EQ(s.ReadRS(), 0xBEEF);
    EXPECT_EQ(s.ReadRL(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadRD(), -2.5);
    EXPECT_FALSE(s.Overrun());
}

TEST(DwgBitStream, BitShortAndBitLongCodes) {
    struct Case { std::vector<uint8_t> bytes; uint32_t expect; };
    // BB code in the top two bits, the payload right after it.
    const Case cases[] = {
        {{0x7F, 0xC0}, 255},               // code 1, RC 0xFF: 255, not -1
        {{0xC0}, 256},                     // code 3
        {{0x80}, 0},                       // code 2
        {{0x00, 0x00, 0x40}, 256},         // code 0, RS 0x0100
    };
    for (const Case& c : cases) {
        // The first row is 01 11111111 and padding: code 1, then one unsigned byte. In the last
        // row code 00 is followed by the bytes 0x00 and 0x01, low byte first, which is 256.
        DwgBitStream s = Over(c.bytes);
        EXPECT_EQ(s.ReadBS(), c.expect);
        DwgBitStream t = Over(c.bytes);
        // Codes 1, 2 and 3 mean the same to ReadBS and ReadBL. Code 0 does not: a long takes 32
        // bits of payload, more than the three-byte row holds.
        if (c.bytes.size() < 3) {
            EXPECT_EQ(t.ReadBL(), c.expect);
        }
    }
    DwgBitWriter w;
    w.BL(0x12345678);
    DwgBitStream s = Over(w.bytes);
    EXPECT_EQ(s.ReadBL(), 0x12345678u);
}

TEST(DwgBitStream, BitDoubleCodes) {
    DwgBitWriter w;
    // The first three codes are whole values without payload: 1.0, 0.0 and a double with all bits
    // set.
    w.BB(1);
    w.BB(2);
    w.BB(3);
    w.BD(3.25);
    DwgBitStream s = Over(w.bytes);
    EXPECT_EQ(s.ReadBD(), 1.0);
    EXPECT_EQ(s.ReadBD(), 0.0);
    EXPECT_EQ(BitsOf(s.ReadBD()), ~0ull);
    EXPECT_EQ(s.ReadBD(), 3.25);
}

TEST(DwgBitStream, DefaultDoubleReplacesBytesOfTheDefault) {
    {
        DwgBitWriter w;
        w.BB(0);
        DwgBitStream s = Over(w.bytes);
        // Code 0 has no payload and hands back the default bit for bit.
        EXPECT_EQ(s.ReadDD(1.0 / 3.0), 1.0 / 3.0);
    }
    {
        DwgBitWriter w;
        w.BB(1);
        w.RC(1); w.RC(0); w.RC(0); w.RC(0);
        DwgBitStream s = Over(w.bytes);
        // 1.0 is 0x3FF0000000000000. The four payload bytes replace its low half, low byte first,
        // so only the last bit changes.
        EXPECT_EQ(BitsOf(s.ReadDD(1.0)), 0x3FF0000000000001ull);
    }
    {
        DwgBitWriter w;
        w.BB(2);
        w.RC(0x11); w.RC(0x22);                          // bytes 4 and 5
        w.RC(0x01); w.RC(0x02); w.RC(0x03); w.RC(0x04);  // bytes 0 to 3
        DwgBitStream s = Over(w.bytes);
        // Six payload bytes, with 4 and 5 ahead of 0 to 3. Only the top two bytes, 3F F0, remain
        // from the default.
        EXPECT_EQ(BitsOf(s.ReadDD(1.0)), 0x3FF0221104030201ull);
    }
    {
        DwgBitWriter w;
        w.BB(3);
        w.RD(-7.5);
        DwgBitStream s = Over(w.bytes);
        // Code 3 carries a full double and the default plays no part.
        EXPECT_EQ(s.ReadDD(1.0), -7.5);
    }
}

TEST(DwgBitStream, ThicknessAndExtrusionDependOnRelease) {
    DwgBitWriter w2000(kDwgR2000);
    w2000.B(1);           // thickness 0
    w2000.B(1);           // extrusion (0, 0, 1)
    // A clear flag bit says that the thickness follows as a BD.
    w2000.B(0);
    w2000.BD(2.0);
    DwgBitStream s = Over(w2000.bytes, kDwgR2000);
    EXPECT_EQ(s.ReadBT(), 0.0);
    double x, y, z;
    s.ReadBE(x, y, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 1.0);
    EXPECT_EQ(s.ReadBT(), 2.0);

    // R13 has no flag bits: the thickness is a plain BD and the extrusion three of them. Read by
    // the R2000 rules, the code bits of the first BD would be taken for flags.
    DwgBitWriter w13(kDwgR13);
    w13.BD(2.0);
    w13.ThreeBD(0, 0, -1);
    DwgBitStream t = Over(w13.bytes, kDwgR13);
    EXPECT_EQ(t.ReadBT(), 2.0);
    t.ReadBE(x, y, z);
    EXPECT_EQ(z, -1.0);
}

TEST(DwgBitStream, ModularChar) {
    struct Case { std::vector<uint8_t> bytes; int32_t expect; uint32_t consumed; };
    const Case cases[] = {
        {{0x81, 0x01, 0xEE}, 129, 2},
        {{0x41, 0xEE}, -1, 1},
        {{0xC1, 0x41, 0xEE}, -193, 2},
        {{0x05, 0xEE}, 5, 1},
        {{0x80, 0x80, 0x80, 0x80, 0x05}, 0, 4},  // never ends within four bytes
    };
    // Each byte gives seven bits, lowest group first, and a set top bit means more follow: 0x81
    // 0x01 is 1 + 128 = 129. In the last byte 0x40 is the sign, so 0xC1 0x41 is -(65 + 128) =
    // -193. The 0xEE must stay unread.
    for (const Case& c : cases) {
        DwgBitStream s = Over(c.bytes);
        EXPECT_EQ(s.ReadMC(), c.expect);
        EXPECT_EQ(s.byteIndex, c.consumed);
    }
}

TEST(DwgBitStream, ModularShort) {
    std::vector<uint8_t> data = {0x01, 0x80, 0x02, 0x00};
    DwgBitStream s = Over(data);
    // The words are 0x8001 and 0x0002. The first gives 1 and says more follow, the second adds 2
    // << 15 = 65536.
    EXPECT_EQ(s.ReadMS(), 65537u);
    std::vector<uint8_t> both = {0x00, 0x80, 0x00, 0x80, 0x00};
    DwgBitStream t = Over(both);
    EXPECT_EQ(t.ReadMS(), 0u);
    // Both words ask for another, yet the read stops after two and leaves the fifth byte.
    EXPECT_EQ(t.byteIndex, 4u);
}

TEST(DwgBitStream, Handles) {
    std::vector<uint8_t> data = {0x51, 0x2A};
    DwgBitStream s = Over(data);
    // The high half of 0x51 is the code, 5, the low half the byte count, 1; then 0x2A is 42.
    DwgHandle h = s.ReadH();
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.counter, 1);
    EXPECT_EQ(h.value, 42u);

    std::vector<uint8_t> wide = {0x08, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD, 0x77};
    DwgBitStream t = Over(wide);
    // Eight value bytes do not fit the 32-bit value. The last four are kept and counter reports 4,
    // but the cursor passes all eight.
    h = t.ReadH();
    EXPECT_EQ(h.code, 0);
    EXPECT_EQ(h.counter, 4);
    EXPECT_EQ(h.value, 0xAABBCCDDu);
    EXPECT_EQ(t.byteIndex, 9u);

    std::vector<uint8_t> empty = {0x40};
    DwgBitStream u = Over(empty);
    h = u.ReadH();
    EXPECT_EQ(h.code, 4);
    // A count of zero reads no value bytes and gives 0.
    EXPECT_EQ(h.value, 0u);
}

TEST(DwgBitStream, AbsoluteHandles) {
    struct Case { uint8_t code; uint32_t value; uint32_t expect; };
    const Case cases[] = {
        {8, 0, 0xFF}, {6, 0, 0x101}, {10, 5, 0x105}, {12, 5, 0xFB}, {4, 0x42, 0x42}, {3, 7, 7},
    };
    // Relative to 0x100: code 6 adds one, 8 takes one away, 10 adds the value (0x105) and 12
    // subtracts it (0xFB). Codes 3 and 4 are already absolute and ignore the reference.
    for (const Case& c : cases) {
        DwgHandle h;
        h.code = c.code;
        h.value = c.value;
        EXPECT_EQ(DwgAbsoluteHandle(h, 0x100), c.expect) << int(c.code);
    }
}

TEST(DwgBitStream, TextAndColor) {
    DwgBitWriter w(kDwgR2004);
    // One bit ahead puts the text and colour fields off the byte boundary.
    w.B(1);
    w.T("Layer-1");
    w.BS(5);
    w.BL(0xC2112233);
    w.RC(3);
    w.T("red");
    w.T("book");
    DwgBitStream s = Over(w.bytes, kDwgR2004);
    s.ReadB();
    EXPECT_EQ(s.ReadT(), "Layer-1");
    DwgColor c = s.ReadCMC();
    // The value comes from the low 24 bits of the long, not from the index 5 written before it.
    EXPECT_EQ(c.value, 0x112233u);
    // Both flag bits are set, so both names follow; with flags 0, as in the last case here,
    // neither is written.
    EXPECT_EQ(c.flags, 3);
    EXPECT_EQ(c.colorName, "red");
    EXPECT_EQ(c.bookName, "book");
    EXPECT_EQ(c.trueRgb, 0x112233) << "method 0xC2: a true colour";
    EXPECT_FALSE(s.Overrun());

    DwgBitWriter v(kDwgR14);
    v.CMC(7);
    DwgBitStream t = Over(v.bytes, kDwgR14);
    const DwgColor indexed = t.ReadCMC();
    EXPECT_EQ(indexed.value, 7u);
    // -1 marks a colour that has only an index.
    EXPECT_EQ(indexed.trueRgb, -1);

    DwgBitWriter x(kDwgR2004);
    x.BS(0);
    x.BL(0xC3000005);  // method 0xC3: an index
    x.RC(0);
    DwgBitStream u = Over(x.bytes, kDwgR2004);
    const DwgColor byIndex = u.ReadCMC();
    EXPECT_EQ(byIndex.value, 5u);
    EXPECT_EQ(byIndex.trueRgb, -1);
}

TEST(DwgBitStream, TextLongerThanTheBufferIsNotAllocated) {
    DwgBitWriter w;
    w.BS(60000);
    w.RC('a');
    DwgBitStream s = Over(w.bytes);
    // The length claims 60000 characters but one follows, so the result is empty and not a partial
    // text.
    EXPECT_EQ(s.ReadT(), "");
    EXPECT_TRUE(s.Overrun());
}

TEST(DwgBitStream, CrcOfEmptyRangeIsTheSeed) {
    // With a length of 0 the null pointer is not followed.
    EXPECT_EQ(DwgCrc16(nullptr, 0), 0xC0C1);
    // Register 0 gives the plain CRC-16/ARC, whose check value is 0xBB3D.
    const char* check = "123456789";
    EXPECT_EQ(DwgCrc16(reinterpret_cast<const uint8_t*>(check), 9, 0), 0xBB3D);
    // The register carries over: a range checked in two parts gives the same CRC.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(check);
    // The CRC of "1234" is the starting register for "56789".
    EXPECT_EQ(DwgCrc16(p + 4, 5, DwgCrc16(p, 4)), DwgCrc16(p, 9));
    EXPECT_NE(DwgCrc16(p, 9), DwgCrc16(p, 9, 0));
}

TEST(DwgBitStream, EndOfBufferClampsTheCursor) {
    std::vector<uint8_t> data = {0x00, 0xB5};
    DwgBitStream s = Over(data);
    s.SetPosition(1);
    EXPECT_EQ(s.ReadRC(), 0xB5);
    EXPECT_EQ(s.byteIndex, 1u);
    // The cursor would move to byte 2, outside the buffer, so it is held at the last bit of byte
    // 1.
    EXPECT_EQ(s.bitIndex, 7);
    EXPECT_FALSE(s.Overrun());  // all eight bits were in the buffer
    // Starts again from that last bit: 0xB5 ends in 1, and seven zeros fill the rest, giving 0x80.
    EXPECT_EQ(s.ReadRC(), static_cast<uint8_t>(0xB5 << 7));
    EXPECT_EQ(s.byteIndex, 1u);
    EXPECT_EQ(s.bitIndex, 7);
    EXPECT_TRUE(s.Overrun());

    // A read that ends inside the last byte moves normally.
    DwgBitStream t = Over(data);
    t.SetPosition(1);
    // 0xB5 begins with binary 10.
    EXPECT_EQ(t.ReadBB(), 2);
    EXPECT_EQ(t.bitIndex, 2);
    EXPECT_FALSE(t.Overrun());
}

TEST(DwgBitStream, EmptyBufferAndPositionsPastTheEndReadZero) {
    DwgBitStream s(nullptr, 0);
    EXPECT_EQ(s.ReadRC(), 0);
    EXPECT_EQ(s.ReadMS(), 0u);
    EXPECT_TRUE(s.Overrun());
    std::vector<uint8_t> data = {0xFF};
    DwgBitStream t = Over(data);
    t.SetPosition(100);
    EXPECT_EQ(t.ReadRL(), 0u);
    // A position set past the end is kept as given, and the read does not move it.
    EXPECT_EQ(t.byteIndex, 100u);
    EXPECT_TRUE(t.Overrun());
}

TEST(DwgBitStream, PositionOperations) {
    std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    DwgBitStream s = Over(data);
    s.ReadB();
    s.Align();
    EXPECT_EQ(s.byteIndex, 1u);
    EXPECT_EQ(s.bitIndex, 0);
    // A cursor already on a byte boundary stays; otherwise each call would lose a byte.
    s.Align();
    EXPECT_EQ(s.byteIndex, 1u);
    s.SkipBytes(2);
    // From byte 1 the skip leads to byte 3, which holds 4; one byte then remains.
    EXPECT_EQ(s.ReadRC(), 4);
    EXPECT_EQ(s.RemainingBits(), 8u);
}

TEST(DwgBitStream, SentinelSearch) {
    std::vector<uint8_t> data(40, 0x1F);
    std::memcpy(data.data() + 20, kDwgSentinelPreviewStart, 16);
    EXPECT_EQ(DwgFindSentinel(data.data(), data.size(), kDwgSentinelPreviewStart), 20);
    EXPECT_EQ(DwgFindSentinel(data.data(), data.size(), kDwgSentinelPreviewEnd), -1);
    // The sentinel takes up bytes 20 to 35 and so needs a length of 36; at 35 its last byte is cut
    // off.
    EXPECT_EQ(DwgFindSentinel(data.data(), 35, kDwgSentinelPreviewStart), -1);
    // A length below 16 cannot hold a sentinel and must not wrap when 16 is taken from it.
    EXPECT_EQ(DwgFindSentinel(data.data(), 10, kDwgSentinelPreviewStart), -1);
}
