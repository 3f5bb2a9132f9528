// Table records and entities of R2010 and later objects, framed as the
// files hold them: the data, then the texts, their size and flag, then the
// references.
#include "dwg/DwgBitStream.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgMLineStyle.h"
#include "dwg/DwgMultiLeader.h"
#include "dwg/DwgObjectDecoder.h"
#include "dwg/DwgTableObjects.h"
#include "drawing/MLineStyleColors.h"
#include "tests/dwg/DwgBitWriter.h"

#include <gtest/gtest.h>

namespace {

void CopyBits(DwgBitWriter& to, const DwgBitWriter& from) {
    const size_t bits = from.BitPosition();
    for (size_t i = 0; i < bits; ++i) to.B((from.bytes[i / 8] >> (7 - i % 8)) & 1);
}

// One object: size, handle-stream size, data with the strings appended
// (their size in bits and the flag last), the handles, the CRC.
std::vector<uint8_t> FrameObject(int32_t release, const DwgBitWriter& data, const DwgBitWriter& strings,
                                 const DwgBitWriter& handles) {
    DwgBitWriter body(release);
    CopyBits(body, data);
    CopyBits(body, strings);
    body.RS(unsigned(strings.BitPosition()));  // below 0x8000: no high part
    body.B(1);
    CopyBits(body, handles);
    const size_t handleBits = body.bytes.size() * 8 - body.BitPosition() + handles.BitPosition();
    DwgBitWriter head(release);
    head.MS(uint32_t(body.bytes.size()));
    EXPECT_LT(handleBits, 0x80u);  // one byte of unsigned MC
    head.RC(unsigned(handleBits));
    std::vector<uint8_t> out = head.bytes;
    out.insert(out.end(), body.bytes.begin(), body.bytes.end());
    const uint16_t crc = DwgCrc16(out.data(), out.size());
    out.push_back(uint8_t(crc));
    out.push_back(uint8_t(crc >> 8));
    return out;
}

void TU(DwgBitWriter& w, const std::u16string& text) {
    w.BS(unsigned(text.size()));
    for (char16_t c : text) w.RS(c);
}

// The common data of a non-graphical object with no reactors and no
// extension dictionary.
void Common(DwgBitWriter& w, unsigned type, uint32_t handle) {
    w.BB(type >= 0x100 ? 2 : 0);
    w.RC(type & 0xFF);
    if (type >= 0x100) w.RC(type >> 8);
    w.H(0, handle);
    w.BS(0);  // no extended data
    w.BL(0);  // reactors
    w.B(1);   // no extension dictionary
    if (w.release >= kDwgR2013) w.B(0);  // no data-store data
}

// The common data of a model-space entity by layer, with the plot style
// flags given.
void EntityCommon(DwgBitWriter& w, unsigned type, uint32_t handle, unsigned plotStyleFlags = 0) {
    w.BB(type >= 0x1F0 ? 1 : 0);
    w.RC(type >= 0x1F0 ? type - 0x1F0 : type);
    w.H(0, handle);
    w.BS(0);  // no extended data
    w.B(0);   // no graphic
    w.BB(2);  // model space: no owner reference
    w.BL(0);
    w.B(1);  // no extension dictionary
    if (w.release >= kDwgR2013) w.B(0);
    w.BS(256);  // by layer
    w.BD(1.0);
    w.BB(2);  // continuous linetype
    w.BB(0);  // material by layer
    w.RC(0);  // shadows
    w.BB(plotStyleFlags);
    w.B(0), w.B(0), w.B(0);  // no visual styles
    w.BS(0);                 // visible
    w.RC(29);                // lineweight
}

}  // namespace

TEST(DwgLaterObjects, LayerFieldsEndAtTheStringStream) {
    for (int32_t release : {kDwgR2010, kDwgR2013, kDwgR2018}) {
        DwgBitWriter data(release), strings(release), handles(release);
        Common(data, 51, 0x10);
        data.B(1);       // 64 flag
        data.B(0);       // not xref dependent; no xref index from R2007 on
        data.BS(0x3F0);  // flags: plotted, default lineweight
        data.BS(0);      // colour: index 0, RGB value, no names
        data.BL(0xC2000005);
        data.RC(0);
        TU(strings, u"W\u00e4nde");
        handles.H(4, 0x2);   // the layer control
        handles.H(5, 0);     // no xref block
        handles.H(5, 0xF);   // plot style
        handles.H(5, 0x30);  // material
        handles.H(5, 0x16);  // linetype
        if (release >= kDwgR2013) handles.H(5, 0);  // and a null reference
        const std::vector<uint8_t> bytes = FrameObject(release, data, strings, handles);
        DwgFile file;
        file.release = release;
        DwgBitStream s(bytes.data(), uint32_t(bytes.size()), release);
        ASSERT_EQ(DecodeDwgObject(file, s, 0), 0) << release;
        ASSERT_EQ(file.objectCrcMismatches, 0u);
        const DwgLayer* layer = file.objects.back()->As<DwgLayer>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name, "W\xC3\xA4nde");
        EXPECT_EQ(layer->flag64, 1u);
        EXPECT_EQ(layer->dependent, 0u);
        EXPECT_EQ(layer->flags, 0x3F0u);
        EXPECT_EQ(layer->color.value, 5u);
        ASSERT_NE(layer->plotStyle, nullptr);
        ASSERT_NE(layer->lineType, nullptr);
        EXPECT_EQ(layer->plotStyle->absolute, 0xFu);
        EXPECT_EQ(layer->lineType->absolute, 0x16u);
    }
}

TEST(DwgLaterObjects, BlockRecordOwnsItsEntities) {
    DwgBitWriter data(kDwgR2013), strings(kDwgR2013), handles(kDwgR2013);
    Common(data, 49, 0x1F);
    data.B(0);  // 64 flag
    data.B(0);  // dependent
    data.B(0);  // anonymous
    data.B(0);  // has attributes
    data.B(0);  // xref
    data.B(0);  // overlaid
    data.B(0);  // loaded
    data.BL(2);  // owned objects
    data.ThreeBD(1.5, -2, 0);
    data.RC(1);  // one insert
    data.RC(0);
    data.BL(0);  // no preview
    data.BS(4);  // insert units
    data.B(1);   // explodable
    data.RC(0);  // block scaling
    TU(strings, u"Frame");
    TU(strings, u"");  // xref path
    TU(strings, u"a frame");
    handles.H(4, 0x1);
    handles.H(5, 0);
    handles.H(3, 0x20);  // BLOCK
    handles.H(3, 0x21);
    handles.H(3, 0x22);
    handles.H(3, 0x23);  // ENDBLK
    handles.H(4, 0x40);  // the insert
    handles.H(5, 0);     // layout
    const std::vector<uint8_t> bytes = FrameObject(kDwgR2013, data, strings, handles);
    DwgFile file;
    file.release = kDwgR2013;
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2013);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    const DwgBlockRecord* r = file.objects.back()->As<DwgBlockRecord>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Frame");
    EXPECT_EQ(r->description, "a frame");
    EXPECT_DOUBLE_EQ(r->baseX, 1.5);
    ASSERT_EQ(r->ownedObjects.size(), 2u);
    EXPECT_EQ(r->ownedObjects[1]->absolute, 0x22u);
    ASSERT_NE(r->endBlock, nullptr);
    EXPECT_EQ(r->endBlock->absolute, 0x23u);
    ASSERT_EQ(r->inserts.size(), 1u);
    EXPECT_EQ(r->inserts[0]->absolute, 0x40u);
}

// An INSERT with a plot style of its own: the plot style flags follow the
// material flags and the shadow byte, and the plot style reference comes
// between the layer and the block reference.
TEST(DwgLaterObjects, EntityPlotStyleFlagsFollowTheShadowByte) {
    for (int32_t release : {kDwgR2010, kDwgR2018}) {
        DwgBitWriter data(release), strings(release), handles(release);
        EntityCommon(data, 7, 0x99, 3);
        data.ThreeBD(10, 20, 0);
        data.BB(3);  // unit scale
        data.BD(0);
        data.ThreeBD(0, 0, 1);
        data.B(0);  // no attributes
        handles.H(5, 0x27);    // layer
        handles.H(5, 0x13);    // plot style
        handles.H(5, 0x125F9);  // block header
        const std::vector<uint8_t> bytes = FrameObject(release, data, strings, handles);
        DwgFile file;
        file.release = release;
        DwgBitStream s(bytes.data(), uint32_t(bytes.size()), release);
        ASSERT_EQ(DecodeDwgObject(file, s, 0), 0) << release;
        const DwgObject& o = *file.objects.back();
        ASSERT_NE(o.entity, nullptr);
        EXPECT_EQ(o.entity->lineTypeFlags, 2u);
        EXPECT_EQ(o.entity->plotStyleFlags, 3u);
        ASSERT_NE(o.entity->plotStyle, nullptr);
        EXPECT_EQ(o.entity->plotStyle->absolute, 0x13u);
        const DwgInsertData* d = o.As<DwgInsertData>();
        ASSERT_NE(d, nullptr);
        EXPECT_DOUBLE_EQ(d->insertion.y, 20);
        ASSERT_NE(d->blockHeader, nullptr);
        EXPECT_EQ(d->blockHeader->absolute, 0x125F9u);
    }
}

// An R2018 MTEXT with a text frame (background flag 0x10, which brings the
// background fields from R2018 on) and the copy of its placement with
// dynamic columns of given heights: its fields end at its text, and the
// registered application follows the style among its references.
TEST(DwgLaterObjects, MTextR2018TailIsReadToTheEnd) {
    DwgBitWriter data(kDwgR2018), strings(kDwgR2018), handles(kDwgR2018);
    EntityCommon(data, 44, 0x2A0);
    data.ThreeBD(5, 6, 0);
    data.ThreeBD(0, 0, 1);
    data.ThreeBD(1, 0, 0);
    data.BD(40);  // rectangle width
    data.BD(10);  // rectangle height
    data.BD(2.5);
    data.BS(1);
    data.BS(1);
    data.BD(3);
    data.BD(30);
    data.BS(1);    // line spacing style
    data.BD(1.0);  // line spacing factor
    data.B(0);
    data.BL(0x10);  // text frame
    data.BD(1.5);   // background scale
    data.CMC(0);
    data.BL(0);
    data.B(1);   // the placement copy follows
    data.BS(0);  // version
    data.B(1);
    data.BL(1);
    data.ThreeBD(1, 0, 0);
    data.ThreeBD(5, 6, 0);
    for (double v : {40.0, 10.0, 30.0, 3.0}) data.BD(v);
    data.BS(2);  // dynamic columns
    data.BL(2);  // two heights
    data.BD(20);
    data.BD(1);
    data.B(0);  // heights given
    data.B(0);
    data.BD(4);
    data.BD(5);
    TU(strings, u"Notes");
    handles.H(5, 0x10);  // layer
    handles.H(5, 0x11);  // style
    handles.H(5, 0x12);  // registered application
    const std::vector<uint8_t> bytes = FrameObject(kDwgR2018, data, strings, handles);
    DwgFile file;
    file.release = kDwgR2018;
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2018);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    const DwgMTextData* d = file.objects.back()->As<DwgMTextData>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text, "Notes");
    EXPECT_EQ(d->columnType, 2u);
    // The column layout the text flows into.
    EXPECT_EQ(d->columns.type, 2);
    EXPECT_EQ(d->columns.count, 2);
    EXPECT_EQ(d->columns.width, 20);
    EXPECT_EQ(d->columns.gutter, 1);
    EXPECT_FALSE(d->columns.autoHeight);
    EXPECT_FALSE(d->columns.flowReversed);
    EXPECT_EQ(d->columns.height, 10);
    EXPECT_EQ(d->columns.heights, (std::vector<double>{4, 5}));
    ASSERT_NE(d->style, nullptr);
    EXPECT_EQ(d->style->absolute, 0x11u);
    ASSERT_NE(d->application, nullptr);
    EXPECT_EQ(d->application->absolute, 0x12u);
}

// An associative hatch: the objects its path follows come after the
// entity's own references.
TEST(DwgLaterObjects, HatchReadsTheBoundaryObjectsOfItsPaths) {
    DwgBitWriter data(kDwgR2013), strings(kDwgR2013), handles(kDwgR2013);
    EntityCommon(data, 500, 0x3A0);  // the first class: HATCH
    data.BL(0), data.BL(0);          // no gradient
    data.BD(0), data.BD(0);
    data.BL(0);
    data.BD(0);
    data.BL(0);  // no gradient colours
    TU(strings, u"");
    data.BD(0);  // elevation
    data.ThreeBD(0, 0, 1);
    TU(strings, u"SOLID");
    data.B(1);   // solid
    data.B(1);   // associative
    data.BL(1);  // one path
    data.BL(2);  // a polyline
    data.B(0);
    data.B(1);
    data.BL(3);
    for (double v : {0.0, 0.0, 4.0, 0.0, 4.0, 3.0}) data.RD(v);
    data.BL(2);  // following two objects
    data.BS(0);
    data.BS(1);
    data.BL(0);  // no seeds
    handles.H(5, 0x10);  // layer
    handles.H(4, 0x51);
    handles.H(4, 0x52);
    const std::vector<uint8_t> bytes = FrameObject(kDwgR2013, data, strings, handles);
    DwgFile file;
    file.release = kDwgR2013;
    DwgClass hatch;
    hatch.number = 500;
    hatch.dxfName = "HATCH";
    file.classes.push_back(hatch);
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2013);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    const DwgHatchData* d = file.objects.back()->As<DwgHatchData>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->patternName, "SOLID");
    ASSERT_EQ(d->paths.size(), 1u);
    EXPECT_EQ(d->paths[0].vertices.size(), 3u);
    ASSERT_EQ(d->boundaryObjects.size(), 2u);
    EXPECT_EQ(d->boundaryObjects[1]->absolute, 0x52u);
}

TEST(DwgLaterObjects, MultiLeaderFieldsOfR2010AndLater) {
    // From R2010 on a multileader has a version, and each leader line its
    // own type, colour, line type, weight, arrow size and arrowhead; its text
    // is in the string stream. A fields count the object cannot hold leaves
    // the multileader incomplete but decodes the object.
    for (int32_t release : {kDwgR2010, kDwgR2013, kDwgR2018}) {
        for (uint32_t points : {2u, 0x30000000u}) {
            SCOPED_TRACE(release);
            SCOPED_TRACE(points);
            DwgBitWriter data(release), strings(release), handles(release);
            auto index = [&](unsigned aci) {
                data.BS(0);
                data.BL(0xC3000000u | aci);
                data.RC(0);
            };
            EntityCommon(data, 500, 0x40);
            data.BS(2);  // version
            data.BL(1);  // one root
            data.B(1);
            data.B(1);
            data.ThreeBD(30, 20, 0);
            data.ThreeBD(1, 0, 0);
            data.BL(0);
            data.BL(0);
            data.BD(5);
            data.BL(1);  // one line
            data.BL(points);
            data.ThreeBD(10, 10, 0);
            data.ThreeBD(20, 18, 0);
            data.BL(0);
            data.BL(0);
            data.BS(1);  // straight
            index(3);    // the line's colour
            data.BL(0);
            data.BD(3);
            data.BL(0);
            data.BS(0);  // the root's attachment direction
            data.BD(1);
            data.ThreeBD(36, 20, 0);
            data.BD(2.5);
            data.BD(3);
            data.BD(0);
            for (int i = 0; i < 4; ++i) data.BS(1);
            data.B(1);  // text
            TU(strings, u"Stra\u00dfe");
            data.ThreeBD(0, 0, 1);
            data.ThreeBD(36, 23, 0);
            data.ThreeBD(1, 0, 0);
            data.BD(0);
            data.BD(0);
            data.BD(0);
            data.BD(1);
            data.BS(1);
            index(5);  // the text's colour
            data.BS(2);
            data.BS(1);
            index(0);
            data.BD(1);
            data.BL(0);
            data.B(0);
            data.B(0);
            data.BS(0);
            data.B(0);
            data.BD(0);
            data.BD(0);
            data.B(0);
            data.BL(0);
            data.B(0);
            data.B(0);
            for (int i = 0; i < 3; ++i) data.ThreeBD(0, 0, 0);
            data.B(0);
            data.BS(0);
            data.BS(0);
            data.BL(0);
            data.BS(1);
            index(1);  // the leaders' colour
            data.BL(0);
            data.B(1);
            data.B(1);
            data.BD(5);
            data.BD(3);
            data.BS(2);
            handles.H(5, 0x10);  // layer
            handles.H(5, 0);     // the line's line type
            handles.H(5, 0);     // the line's arrowhead
            handles.H(5, 0x11);  // text style
            handles.H(5, 0x12);  // multileader style
            handles.H(5, 0);
            handles.H(5, 0);
            const std::vector<uint8_t> bytes = FrameObject(release, data, strings, handles);
            DwgFile file;
            file.release = release;
            DwgClass cls;
            cls.number = 500;
            cls.dxfName = "MULTILEADER";
            file.classes.push_back(cls);
            DwgBitStream s(bytes.data(), uint32_t(bytes.size()), release);
            ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
            EXPECT_EQ(file.objectCrcMismatches, 0u);
            const DwgMultiLeaderData* d = file.objects.back()->As<DwgMultiLeaderData>();
            ASSERT_NE(d, nullptr);
            if (points != 2) {
                EXPECT_FALSE(d->complete);
                continue;
            }
            ASSERT_TRUE(d->complete);
            EXPECT_EQ(d->version, 2u);
            ASSERT_EQ(d->roots.size(), 1u);
            ASSERT_EQ(d->roots[0].lines.size(), 1u);
            const DwgMultiLeaderLine& line = d->roots[0].lines[0];
            ASSERT_EQ(line.points.size(), 2u);
            EXPECT_EQ(line.points[1].y, 18);
            EXPECT_EQ(line.color.method, 0xC3u);
            EXPECT_EQ(line.color.value & 0xFF, 3u);
            EXPECT_EQ(d->text, "Stra\xC3\x9F" "e");
            EXPECT_EQ(d->textLocation.y, 23);
            EXPECT_EQ(d->textAlignment, 2u);
            EXPECT_EQ(d->textColor.value & 0xFF, 5u);
            EXPECT_EQ(d->leaderColor.value & 0xFF, 1u);
            ASSERT_NE(d->textStyle, nullptr);
            EXPECT_EQ(d->textStyle->absolute, 0x11u);
            ASSERT_NE(d->style, nullptr);
            EXPECT_EQ(d->style->absolute, 0x12u);
            EXPECT_EQ(d->doglegLength, 5);
            EXPECT_EQ(d->contentType, 2u);
        }
    }
}

TEST(DwgLaterObjects, LineTypeTextAreaFollowsOnlyADashWithText) {
    // Two dashes; the second holds a text (shape flag 2) or a shape (4).
    // The 512 bytes of texts are written only for the text: read for the
    // shape, they would run past the data and drop the object.
    for (int32_t release : {kDwgR2010, kDwgR2018})
        for (unsigned secondFlag : {2u, 4u}) {
            DwgBitWriter data(release), strings(release), handles(release);
            Common(data, 57, 0x14);
            data.B(0);  // 64 flag
            data.B(0);  // not xref dependent
            data.BD(1.5);  // pattern length
            data.RC('A');
            data.RC(2);
            for (unsigned flag : {0u, secondFlag}) {
                data.BD(flag ? -0.5 : 1.0);
                data.BS(flag ? 3 : 0);  // shape number
                data.RD(0.1);
                data.RD(-0.1);
                data.BD(1);
                data.BD(0);
                data.BS(flag);
            }
            if (secondFlag & 2)
                for (int i = 0; i < 512; ++i) data.RC(i & 0xFF);
            TU(strings, u"FENCE");
            TU(strings, u"fence line");
            handles.H(4, 0x5);   // the line type control
            handles.H(5, 0x33);  // xref block
            handles.H(5, 0x21);  // the shape file of each dash
            handles.H(5, 0x21);
            const std::vector<uint8_t> bytes = FrameObject(release, data, strings, handles);
            DwgFile file;
            file.release = release;
            DwgBitStream s(bytes.data(), uint32_t(bytes.size()), release);
            ASSERT_EQ(DecodeDwgObject(file, s, 0), 0) << release << " " << secondFlag;
            const DwgLineType* lt = file.objects.back()->As<DwgLineType>();
            ASSERT_NE(lt, nullptr);
            EXPECT_EQ(lt->name, "FENCE");
            EXPECT_EQ(lt->description, "fence line");
            EXPECT_TRUE(lt->dashesRead);
            EXPECT_EQ(lt->dashes, (std::vector<double>{1.0, -0.5}));
            ASSERT_NE(lt->xrefBlock, nullptr);
            EXPECT_EQ(lt->xrefBlock->absolute, 0x33u) << release << " " << secondFlag;
        }
}

TEST(DwgLaterObjects, TextStyleFieldsEndAtTheStringStream) {
    DwgBitWriter data(kDwgR2013), strings(kDwgR2013), handles(kDwgR2013);
    Common(data, 53, 0x15);
    data.B(0);
    data.B(0);
    data.B(0);      // not vertical
    data.B(0);      // not a shape file
    data.BD(3.5);   // fixed height
    data.BD(0.8);   // width factor
    data.BD(0.25);  // oblique angle
    data.RC(2);     // generation
    data.BD(2.5);   // last height
    TU(strings, u"Narrow");
    TU(strings, u"isocp.shx");
    TU(strings, u"");
    handles.H(4, 0x3);
    handles.H(5, 0x34);  // xref block
    const std::vector<uint8_t> bytes = FrameObject(kDwgR2013, data, strings, handles);
    DwgFile file;
    file.release = kDwgR2013;
    DwgBitStream s(bytes.data(), uint32_t(bytes.size()), kDwgR2013);
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    const DwgTextStyle* st = file.objects.back()->As<DwgTextStyle>();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->name, "Narrow");
    EXPECT_EQ(st->fontName, "isocp.shx");
    EXPECT_EQ(st->fixedHeight, 3.5);
    EXPECT_EQ(st->widthFactor, 0.8);
    EXPECT_EQ(st->oblique, 0.25);
    ASSERT_NE(st->xrefBlock, nullptr);
    EXPECT_EQ(st->xrefBlock->absolute, 0x34u);
}

TEST(DwgLaterObjects, MLineStyleElementsOfR2010AndLater) {
    // From R2018 on each element's line type is a reference after the
    // object's own, in place of an index among its fields.
    for (int32_t release : {kDwgR2010, kDwgR2018}) {
        DwgBitWriter data(release), strings(release), handles(release);
        Common(data, 73, 0x18);
        data.BS(0);  // flags
        data.BS(0);  // fill colour by layer
        data.BL(0xC0000000);
        data.RC(0);
        data.BD(1.5);
        data.BD(1.5);
        data.RC(2);
        const uint32_t words[] = {0xC3000001, 0xC2102030};  // index 1; a true colour
        for (int k = 0; k < 2; ++k) {
            data.BD(k ? -0.5 : 0.5);
            data.BS(0);
            data.BL(words[k]);
            data.RC(0);
            if (release < kDwgR2018) data.BS(k ? 0x7FFF : 0);
        }
        TU(strings, u"TWO");
        TU(strings, u"two lines");
        handles.H(4, 0x1F);  // owner
        if (release >= kDwgR2018) {
            handles.H(5, 0x15);
            handles.H(5, 0x16);
        }
        const std::vector<uint8_t> bytes = FrameObject(release, data, strings, handles);
        DwgFile file;
        file.release = release;
        DwgBitStream s(bytes.data(), uint32_t(bytes.size()), release);
        ASSERT_EQ(DecodeDwgObject(file, s, 0), 0) << release;
        ASSERT_EQ(file.objectCrcMismatches, 0u);
        const DwgMLineStyle* st = file.objects.back()->As<DwgMLineStyle>();
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->name, "TWO");
        EXPECT_EQ(st->description, "two lines");
        ASSERT_TRUE(st->elementsRead);
        ASSERT_EQ(st->elements.size(), 2u);
        EXPECT_EQ(st->elements[1].offset, -0.5);
        MLineStyleColors colors;
        DwgMLineStyleColors(*st, release, colors);
        EXPECT_EQ(colors.colorIndex[0], 1);
        EXPECT_EQ(colors.trueColor[0], -1);
        EXPECT_EQ(colors.trueColor[1], 0x102030);
        ASSERT_NE(st->owner, nullptr);
        EXPECT_EQ(st->owner->absolute, 0x1Fu);
        if (release >= kDwgR2018) {
            ASSERT_NE(st->elements[1].lineType, nullptr);
            EXPECT_EQ(st->elements[1].lineType->absolute, 0x16u);
        } else {
            EXPECT_EQ(st->elements[1].lineTypeIndex, 0x7FFF);
            EXPECT_EQ(st->elements[1].lineType, nullptr);
        }
    }
}
