// The R2010 and later object framing: bit-pair object types, the string
// stream located from its end (with the high size part) and a handle stream
// of zero size.
#include "dwg/DwgBitStream.h"
#include "dwg/DwgObjectDecoder.h"
#include "tests/dwg/DwgBitWriter.h"

#include <gtest/gtest.h>

TEST(DwgLaterFraming, ObjectTypeOfEachBitPairCode) {
    struct Case {
        unsigned pair, low, high;
        uint32_t type;
    } const cases[] = {{0, 0x13, 0, 0x13}, {1, 0x05, 0, 0x1F5}, {2, 0x34, 0x02, 0x234}, {3, 0x01, 0x02, 0x201}};
    for (const Case& c : cases) {
        DwgBitWriter w(kDwgR2010);
        w.BB(c.pair);
        w.RC(c.low);
        if (c.pair >= 2) w.RC(c.high);
        w.RC(0xA5);
        DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), kDwgR2010);
        EXPECT_EQ(s.ReadObjectType(), c.type) << c.pair;
        EXPECT_EQ(s.ReadRC(), 0xA5u) << c.pair;  // the code took exactly its bits
    }
}

TEST(DwgLaterFraming, BitLongLongIsAThreeBitCountThenItsBytes) {
    // A count of 0 takes three bits (the header's REQUIREDVERSIONS), 2 and
    // 7 that many bytes, least significant first.
    struct Case {
        unsigned count;
        uint64_t value;
    } const cases[] = {{0, 0}, {2, 0x1234}, {7, 0x00AABBCCDDEEFF11ull}};
    for (const Case& c : cases) {
        DwgBitWriter w(kDwgR2013);
        w.Bits(c.count, 3);
        for (unsigned i = 0; i < c.count; ++i) w.RC(unsigned(c.value >> (8 * i)));
        w.RC(0xA5);
        DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), kDwgR2013);
        EXPECT_EQ(s.ReadBLL(), c.value) << c.count;
        EXPECT_EQ(s.ReadRC(), 0xA5u) << c.count;
    }
}

TEST(DwgLaterFraming, StringStreamWithHighSizePartAndEmptyHandleStream) {
    // Data: one BS; then a text of 40000 UTF-16 units (more bits than 15
    // can count), the size with its high part, the flag; no handles.
    const uint32_t units = 40000;
    DwgBitWriter w(kDwgR2010);
    w.BS(7);
    const size_t dataEnd = w.BitPosition();
    w.BS(units);
    for (uint32_t i = 0; i < units; ++i) w.RS(i == 0 ? 0x20AC : 'a');  // euro sign, then 'a'
    const uint64_t bits = w.BitPosition() - dataEnd;
    ASSERT_GT(bits, 0x7FFFu);
    w.RS(unsigned(bits >> 15));
    w.RS(unsigned((bits & 0x7FFF) | 0x8000));
    w.B(1);
    const uint64_t handlesBegin = w.BitPosition();
    DwgObjectStreams layout;
    ASSERT_TRUE(LocateDwgStringStream(w.bytes.data(), uint32_t(w.bytes.size()), 0, handlesBegin, layout));
    EXPECT_TRUE(layout.hasStrings);
    EXPECT_EQ(layout.dataEnd, dataEnd);
    DwgBitStream strings(w.bytes.data(), uint32_t((layout.stringsEnd + 7) / 8), kDwgR2010);
    strings.SetBitPosition(layout.stringsBegin);
    DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), kDwgR2010);
    s.strings = &strings;
    EXPECT_EQ(s.ReadBS(), 7u);
    const std::string text = s.ReadT();
    ASSERT_EQ(text.size(), units + 2);  // as UTF-8: the euro sign takes three bytes
    EXPECT_EQ(text.substr(0, 3), "\xE2\x82\xAC");
    EXPECT_EQ(text[3], 'a');
    EXPECT_EQ(strings.BitPosition(), layout.stringsEnd);  // the text used the stream up
    EXPECT_FALSE(strings.Overrun());
}

TEST(DwgLaterFraming, SizesThatDoNotFitAreRefused) {
    DwgBitWriter w(kDwgR2010);
    w.BS(7);
    w.RS(0x7000);  // more bits of text than precede the size
    w.B(1);
    DwgObjectStreams layout;
    EXPECT_FALSE(LocateDwgStringStream(w.bytes.data(), uint32_t(w.bytes.size()), 0, w.BitPosition(), layout));
    // A flag of 0: no text, the data ends at the flag.
    DwgBitWriter z(kDwgR2010);
    z.BS(7);
    z.B(0);
    ASSERT_TRUE(LocateDwgStringStream(z.bytes.data(), uint32_t(z.bytes.size()), 0, z.BitPosition(), layout));
    EXPECT_FALSE(layout.hasStrings);
    EXPECT_EQ(layout.dataEnd, z.BitPosition() - 1);
}
