// R2007 objects framed as the files hold them: size, then the BS type and
// an RL with the bits before the references; the texts, their size and flag
// end the data, the references follow.
#include "dwg/DwgBitStream.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgObjectDecoder.h"
#include "dwg/DwgTableObjects.h"
#include "tests/dwg/DwgBitWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

void CopyBits(DwgBitWriter& to, const DwgBitWriter& from) {
    const size_t bits = from.BitPosition();
    for (size_t i = 0; i < bits; ++i) to.B((from.bytes[i / 8] >> (7 - i % 8)) & 1);
}

// `fields` writes everything after the type and the bit count. The bit
// count is the true start of the references, or `forcedBits` when given.
std::vector<uint8_t> FrameR2007(unsigned type, const std::function<void(DwgBitWriter&)>& fields,
                                const DwgBitWriter& strings, const DwgBitWriter& handles, int64_t forcedBits = -1) {
    auto body = [&](uint32_t bits) {
        DwgBitWriter b(kDwgR2007);
        b.BS(type);
        b.RL(bits);
        fields(b);
        if (strings.BitPosition() > 0) {
            CopyBits(b, strings);
            b.RS(unsigned(strings.BitPosition()));
            b.B(1);
        } else {
            b.B(0);
        }
        return b;
    };
    const uint32_t bits = forcedBits >= 0 ? uint32_t(forcedBits) : uint32_t(body(0).BitPosition());
    DwgBitWriter b = body(bits);
    CopyBits(b, handles);
    DwgBitWriter head(kDwgR2007);
    head.MS(uint32_t(b.bytes.size()));
    std::vector<uint8_t> out = head.bytes;
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    const uint16_t crc = DwgCrc16(out.data(), out.size());
    out.push_back(uint8_t(crc));
    out.push_back(uint8_t(crc >> 8));
    return out;
}

void TU(DwgBitWriter& w, const std::u16string& text) {
    w.BS(unsigned(text.size()));
    for (char16_t c : text) w.RS(c);
}

void LayerFields(DwgBitWriter& w) {
    w.H(0, 0x10);
    w.BS(0);  // no extended data
    w.BL(0);  // reactors
    w.B(1);   // no extension dictionary
    w.B(1);   // 64 flag
    w.B(0);   // not xref dependent
    w.BS(0x3F0);
    w.BS(0);
    w.BL(0xC2000005);
    w.RC(0);
}

DwgBitWriter LayerHandles() {
    DwgBitWriter h(kDwgR2007);
    h.H(4, 0x2);   // the layer control
    h.H(5, 0);     // no xref block
    h.H(5, 0xF);   // plot style
    h.H(5, 0x30);  // material
    h.H(5, 0x16);  // linetype
    return h;
}

TEST(DwgR2007Objects, LayerTextComesFromTheStringStream) {
    DwgBitWriter strings(kDwgR2007);
    TU(strings, u"W\u00e4nde");
    const std::vector<uint8_t> bytes = FrameR2007(51, LayerFields, strings, LayerHandles());
    DwgFile file;
    file.release = kDwgR2007;
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2007);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    EXPECT_EQ(file.objectCrcsCompared, 1u);
    EXPECT_EQ(file.objectCrcMismatches, 0u);
    const DwgLayer* layer = file.objects.back()->As<DwgLayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name, "W\xC3\xA4nde");
    EXPECT_EQ(layer->flags, 0x3F0u);
    EXPECT_EQ(layer->color.value, 5u);
    ASSERT_NE(layer->lineType, nullptr);
    EXPECT_EQ(layer->lineType->absolute, 0x16u);
    ASSERT_NE(layer->plotStyle, nullptr);
    EXPECT_EQ(layer->plotStyle->absolute, 0xFu);
}

// An INSERT with no texts: the flag bit alone ends the data; the entity
// has material flags and a shadow byte but no visual style bits.
TEST(DwgR2007Objects, EntityWithoutTextsReadsItsReferences) {
    auto fields = [](DwgBitWriter& w) {
        w.H(0, 0x99);
        w.BS(0);  // no extended data
        w.B(0);   // no graphic
        w.BB(2);  // model space
        w.BL(0);
        w.B(1);     // no extension dictionary
        w.BS(256);  // by layer
        w.BD(1.0);
        w.BB(2);  // continuous
        w.BB(0);  // material by layer
        w.RC(0);  // shadows
        w.BB(3);  // a plot style of its own
        w.BS(0);
        w.RC(29);
        w.ThreeBD(10, 20, 0);
        w.BB(3);
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.B(0);  // no attributes
    };
    DwgBitWriter handles(kDwgR2007), none(kDwgR2007);
    handles.H(5, 0x27);     // layer
    handles.H(5, 0x13);     // plot style
    handles.H(5, 0x125F9);  // block header
    const std::vector<uint8_t> bytes = FrameR2007(7, fields, none, handles);
    DwgFile file;
    file.release = kDwgR2007;
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2007);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    const DwgObject& o = *file.objects.back();
    ASSERT_NE(o.entity, nullptr);
    EXPECT_EQ(o.handle.value, 0x99u);
    EXPECT_EQ(o.entity->plotStyleFlags, 3u);
    ASSERT_NE(o.entity->plotStyle, nullptr);
    EXPECT_EQ(o.entity->plotStyle->absolute, 0x13u);
    const DwgInsertData* d = o.As<DwgInsertData>();
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->insertion.y, 20);
    ASSERT_NE(d->blockHeader, nullptr);
    EXPECT_EQ(d->blockHeader->absolute, 0x125F9u);
}

TEST(DwgR2007Objects, BitCountOutsideTheObjectDropsIt) {
    DwgBitWriter strings(kDwgR2007);
    TU(strings, u"L");
    // Past the object's end, and inside the type and the count themselves.
    for (int64_t bits : {int64_t(4096), int64_t(20)}) {
        const std::vector<uint8_t> bytes = FrameR2007(51, LayerFields, strings, LayerHandles(), bits);
        DwgFile file;
        file.release = kDwgR2007;
        DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2007);
        EXPECT_NE(DecodeDwgObject(file, s, 0), 0) << bits;
    }
}

}  // namespace
