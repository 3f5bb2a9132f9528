/*
 * Builds single DWG objects bit by bit, decodes them and checks the fields that come out. A test
 * writes its fields into a DwgBitWriter in the order the decoder reads them, ObjectBuffer frames
 * the bits with a size and two closing bytes, and DecodeDwgObject appends the result to a DwgFile.
 * Decoded wraps these steps and returns the file's last object. The bits carry no field markers,
 * so a value checked late in an object also shows that the fields before it were read at the right
 * width.
 */
#include "dwg/DwgEntities.h"
#include "dwg/DwgEntityDecoders.h"
#include "dwg/DwgObjectDecoder.h"
#include "dwg/DwgTableObjects.h"
#include "tests/dwg/DwgFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One object in a buffer of its own: MS size, data, two CRC bytes.
struct ObjectBuffer {
    std::vector<uint8_t> bytes;
    // Offset of the first data byte, which is also the length of the size field.
    uint32_t dataStart = 0;

    explicit ObjectBuffer(const DwgBitWriter& w) {
        DwgBitWriter ms;
        // The size counts the data alone, not itself or the two closing bytes. MS holds 15 bits of
        // the value in each 16-bit word, so data up to 32767 bytes has a two-byte size and the
        // 210210-byte graphic needs four; dataStart is therefore taken from what was written.
        ms.MS(static_cast<uint32_t>(w.bytes.size()));
        bytes = ms.bytes;
        dataStart = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), w.bytes.begin(), w.bytes.end());
        // Both bytes stay zero whatever the data is, so an expected result of 0 relies on the
        // decoder not refusing an object over them.
        bytes.push_back(0);
        bytes.push_back(0);
    }
    // Decodes the object into `file`; returns the decoder's result.
    int Decode(DwgFile& file, int32_t release) const {
        file.release = release;
        // Some tests decode several objects into one file. Bytes counted for an earlier buffer
        // could otherwise get the next object refused, as happens when the same bytes are claimed
        // twice.
        file.objectBytes = 0;  // each fixture is a buffer of its own
        DwgBitStream s(bytes.data(), static_cast<uint32_t>(bytes.size()), release);
        return DecodeDwgObject(file, s, 0);
    }
};

// A decode that fails inside an object can still leave that object in the file, so callers may
// expect -1 and go on to look at it. The returned reference points to an object held through
// `file` and must not outlive it. With an empty list the failure is recorded and a static empty
// object returned, because back() on an empty vector is undefined.
DwgObject& Decoded(DwgFile& file, const DwgBitWriter& w, int expect = 0) {
    ObjectBuffer buffer(w);
    // The release comes from the writer, so the decoder reads the same layout that was written.
    EXPECT_EQ(buffer.Decode(file, w.release), expect);
    if (file.objects.empty()) {
        ADD_FAILURE() << "no object appended";
        static DwgObject none;
        return none;
    }
    return *file.objects.back();
}

}  // namespace

// Types from 500 up pick a class by type - 500: 502 takes classes[2] and is stored as 77. A type
// keeps its number when the class name is unknown or the index is past the end. Each pass appends
// one object, also when the result is -1, so objects[i] belongs to type 500 + i.
TEST(DwgObjects, ClassTypesDispatchByExactDxfName) {
    DwgFile file;
    file.classes.resize(3);
    file.classes[0].dxfName = "LWPOLYLINEX";
    file.classes[1].dxfName = "LAYOUT";
    file.classes[2].dxfName = "LWPOLYLINE";
    for (uint32_t type : {500u, 501u, 502u, 503u}) {
        DwgBitWriter w;
        w.BS(type);
        w.RL(0);
        w.RC(0x42);
        // Types 501 and 502 become a LAYOUT and a LWPOLYLINE, whose decoders
        // find their fields cut off.
        Decoded(file, w, type == 501u || type == 502u ? -1 : 0);
    }
    EXPECT_EQ(file.objects[0]->type, 500u);  // a name that merely begins with LWPOLYLINE
    EXPECT_EQ(file.objects[1]->type, 82u);   // LAYOUT
    EXPECT_EQ(file.objects[2]->type, 77u);
    EXPECT_EQ(file.objects[3]->type, 503u);  // no class at index 3
    EXPECT_EQ(DwgTypeForClassName("LWPOLYLINE"), 77u);
    EXPECT_EQ(DwgTypeForClassName("HATCH"), 78u);
    // The lookup is case-sensitive and gives 0 for a name it does not know.
    EXPECT_EQ(DwgTypeForClassName("hatch"), 0u);
}

// The raw bytes cover the data from the type onwards, without the size field and the two closing
// bytes. The data is a little over 300 bytes, well below 32768, hence the two-byte size that
// dataStart shows.
TEST(DwgObjects, UndecodedObjectKeepsItsBytesAfterTheSize) {
    DwgFile file;
    DwgBitWriter w;
    w.BS(46);  // TOLERANCE
    for (int i = 0; i < 300; ++i) w.RC(i);
    ObjectBuffer buffer(w);
    ASSERT_EQ(buffer.Decode(file, kDwgR2000), 0);
    const DwgObject& o = *file.objects[0];
    EXPECT_EQ(o.kind, kDwgRaw);
    EXPECT_EQ(o.type, 46u);
    EXPECT_EQ(o.size, w.bytes.size());
    EXPECT_EQ(buffer.dataStart, 2u);
    EXPECT_EQ(o.raw, w.bytes);
    EXPECT_EQ(o.index, 0u);
    EXPECT_EQ(o.file, &file);
}

// The offset argument, here 0, says where the object lies; the stream's own position does not.
// Byte 3, bit 5 is inside the object, so reading from there would give a wrong handle, and not
// restoring the position would fail the two checks after the call.
TEST(DwgObjects, DecodingAnObjectLeavesTheCallersStreamWhereItWas) {
    DwgFile file;
    DwgBitWriter w;
    w.BS(5);
    dwgtest::WriteEntityCommon(w, 0x33);
    w.H(3, 0);    // extension dictionary
    w.H(5, 0x2);  // layer
    ObjectBuffer buffer(w);
    DwgBitStream s(buffer.bytes.data(), static_cast<uint32_t>(buffer.bytes.size()), kDwgR2000);
    s.byteIndex = 3;
    s.bitIndex = 5;
    ASSERT_EQ(DecodeDwgObject(file, s, 0), 0);
    EXPECT_EQ(s.byteIndex, 3u);
    EXPECT_EQ(s.bitIndex, 5);
    EXPECT_EQ(file.objects[0]->handle.value, 0x33u);
    EXPECT_EQ(file.objects[0]->kind, kDwgEntity);
}

// Each block is a byte count, an application handle and that many bytes, and a count of 0 ends the
// list. The lengths add up, 3 + 5 = 8, but there is one application field and the last block wins:
// 0x13, not 0x12.
TEST(DwgObjects, ExtendedDataBlocksAreConcatenated) {
    DwgFile file;
    DwgBitWriter w;
    w.BS(6);  // SEQEND
    w.RL(0);
    w.H(0, 0x40);
    w.BS(3);
    w.H(5, 0x12);
    w.RC('a'); w.RC('b'); w.RC('c');
    w.BS(5);
    w.H(5, 0x13);
    for (int i = 0; i < 5; ++i) w.RC('0' + i);
    w.BS(0);
    w.B(0);  // no graphic
    // Mode 2 brings no owner handle, the reactor count is 0, and the set no-links bit leaves out
    // the previous and next handles. The extension dictionary and the layer are therefore the
    // first handles to follow.
    w.BB(2); w.BL(0); w.B(1); w.BS(7); w.BD(1.0); w.BB(0); w.BB(0); w.BS(0); w.RC(0);
    w.H(3, 0);    // extension dictionary
    w.H(5, 0x2);  // layer
    DwgObject& o = Decoded(file, w);
    ASSERT_EQ(o.kind, kDwgEntity);
    const DwgEntityCommon& c = *o.entity;
    EXPECT_EQ(c.extendedDataLength, 8u);
    EXPECT_EQ(std::string(c.extendedData.begin(), c.extendedData.end()), "abc01234");
    EXPECT_EQ(c.extendedDataApplication.value, 0x13u);
    EXPECT_EQ(c.color.value, 7u);
    EXPECT_EQ(c.entityMode, 2);
    ASSERT_NE(c.layer, nullptr);
    EXPECT_EQ(c.layer->absolute, 0x2u);
}

// A block size of 10211 is not accepted, yet both decodes return 0. The entity keeps its kind but
// reading ends there, with no layer and no references. The non-graphical object takes the size as
// the end of the list and reads on at the very next bit, so no application handle may be written
// after it.
TEST(DwgObjects, OversizedExtendedDataStopsAnEntityButNotAnObject) {
    DwgFile file;
    DwgBitWriter e;
    e.BS(5);
    e.RL(0);
    e.H(0, 0x41);
    e.BS(10211);
    for (int i = 0; i < 40; ++i) e.RC(0);
    DwgObject& entity = Decoded(file, e);
    EXPECT_EQ(entity.kind, kDwgEntity);
    EXPECT_EQ(entity.entity->extendedDataLength, 0u);
    EXPECT_EQ(entity.entity->layer, nullptr);
    EXPECT_TRUE(file.references.empty());

    DwgBitWriter o;
    o.BS(50);
    o.RL(0);
    o.H(0, 0x2);
    o.BS(10211);  // ends the extended data, decoding goes on from here
    o.BL(0);      // reactors
    o.BS(0);      // entries
    o.H(4, 0);
    o.H(3, 0);
    DwgObject& control = Decoded(file, o);
    ASSERT_EQ(control.kind, kDwgNonGraphical);
    EXPECT_EQ(control.common->extendedDataLength, 0u);
    ASSERT_NE(control.As<DwgTableControl>(), nullptr);
    EXPECT_NE(control.As<DwgTableControl>()->owner, nullptr);
}

// graphicSize reports the written size in both passes. The bytes themselves are kept for the
// 16-byte graphic, while at 210210 the vector stays empty and the decoder only moves past them.
TEST(DwgObjects, GraphicsAreKeptOrSteppedOverBySize) {
    for (uint32_t size : {16u, 210210u}) {
        DwgFile file;
        DwgBitWriter w;
        w.BS(5);
        w.RL(0);
        w.H(0, 0x50);
        w.BS(0);
        w.B(1);
        w.RL(size);
        for (uint32_t i = 0; i < size; ++i) w.RC(i & 0xFF);
        // Colour 3 and invisibility 1 come out right only if the step over the graphic ends on the
        // exact bit.
        w.BB(2); w.BL(0); w.B(1); w.BS(3); w.BD(1.0); w.BB(0); w.BB(0); w.BS(1); w.RC(0);
        w.H(3, 0);
        w.H(5, 0x2);
        DwgObject& o = Decoded(file, w);
        ASSERT_EQ(o.kind, kDwgEntity);
        EXPECT_EQ(o.entity->graphicSize, size);
        EXPECT_EQ(o.entity->graphic.size(), size < 210210 ? size : 0u);
        // The fields after the graphic are read from the right place.
        EXPECT_EQ(o.entity->color.value, 3u);
        EXPECT_EQ(o.entity->invisibility, 1u);
        EXPECT_EQ(o.entity->layer->absolute, 0x2u);
    }
}

TEST(DwgObjects, R2004EntityColour) {
    struct Case { unsigned noLinks; std::vector<unsigned> colorBits; uint32_t expect; };
    // colorBits: the B, then the RC or the two flag bytes.
    const Case cases[] = {
        {1, {1, 0x05}, 256},        // no links: by layer whatever follows
        {0, {1, 0xFE}, 0xFFFFFFFEu},  // a signed byte
        {0, {1, 0x05}, 5},
        {0, {0, 0x00, 0x00}, 256},  // flag word with nothing set: unassigned, by layer
    };
    for (const Case& c : cases) {
        DwgFile file;
        DwgBitWriter w(kDwgR2004);
        w.BS(5);
        w.RL(0);
        w.H(0, 0x60);
        w.BS(0);
        w.B(0);
        w.BB(2); w.BL(0);
        w.B(1);  // no extension dictionary
        w.B(c.noLinks);
        w.B(c.colorBits[0]);
        // With the no-links bit set, one more bit follows and no colour bytes, so writing them
        // would shift every later field. Otherwise a 1 bit announces a single signed byte, where
        // 0xFE is -2 and is stored as 0xFFFFFFFE, and a 0 bit announces the two flag bytes.
        if (!c.noLinks)
            for (size_t i = 1; i < c.colorBits.size(); ++i) w.RC(c.colorBits[i]);
        w.BD(1.0); w.BB(0); w.BB(0); w.BS(0); w.RC(0);
        // The layer is the only handle in all four cases. The dictionary is dropped by its own
        // bit, and unlike in R2000 a clear no-links bit brings no previous and next handles.
        w.H(5, 0x2);
        DwgObject& o = Decoded(file, w);
        ASSERT_EQ(o.kind, kDwgEntity);
        EXPECT_EQ(o.entity->color.value, c.expect);
        EXPECT_EQ(o.entity->extensionDictionary, nullptr);
        EXPECT_EQ(o.entity->layer->absolute, 0x2u);
    }
}

// The flags decide which handles exist, and the decoder takes them in a fixed order: owner,
// reactors, extension dictionary, previous, next, layer, plot style. Codes 8 and 6 are relative to
// the entity's own handle, so 0x100 gives 0xFF and 0x101. The absent line type takes no place in
// the sequence; if the decoder expected one, it would take the plot style's 0x30.
TEST(DwgObjects, R2000EntityHandleDataFollowsTheFlags) {
    DwgFile file;
    DwgBitWriter w(kDwgR2000);
    w.BS(5);
    w.RL(0);
    w.H(0, 0x100);
    w.BS(0);
    w.B(0);
    w.BB(0);   // owner present
    w.BL(2);   // two reactors
    w.B(0);    // links present
    w.BS(256);
    w.BD(1.0);
    w.BB(0);   // no line type reference
    w.BB(3);   // plot style reference
    w.BS(0);
    w.RC(0);
    w.H(4, 0x1F);   // owner
    w.H(4, 0x21);   // reactors
    w.H(4, 0x22);
    w.H(3, 0x23);   // extension dictionary
    w.H(8, 0);      // previous: handle - 1
    w.H(6, 0);      // next: handle + 1
    w.H(5, 0x10);   // layer
    w.H(5, 0x30);   // plot style
    DwgObject& o = Decoded(file, w);
    const DwgEntityCommon& c = *o.entity;
    EXPECT_EQ(c.owner->absolute, 0x1Fu);
    ASSERT_EQ(c.reactors.size(), 2u);
    EXPECT_EQ(c.reactors[1]->absolute, 0x22u);
    EXPECT_EQ(c.extensionDictionary->absolute, 0x23u);
    EXPECT_EQ(c.previousEntity->absolute, 0xFFu);
    EXPECT_EQ(c.nextEntity->absolute, 0x101u);
    EXPECT_EQ(c.layer->absolute, 0x10u);
    EXPECT_EQ(c.lineType, nullptr);
    ASSERT_NE(c.plotStyle, nullptr);
    EXPECT_EQ(c.plotStyle->absolute, 0x30u);
}

TEST(DwgObjects, CountsAndSizesBeyondTheObjectAreRefused) {
    // A reactor count far beyond the object: refused without allocating.
    DwgFile file;
    DwgBitWriter w;
    w.BS(5);
    w.RL(0);
    w.H(0, 0x70);
    w.BS(0);
    w.B(0);
    w.BB(2);
    w.BL(0x7FFFFFFF);
    w.B(1); w.BS(0); w.BD(1.0); w.BB(0); w.BB(0); w.BS(0); w.RC(0);
    w.H(5, 0x2);
    Decoded(file, w, -1);
    // Following the count would add a reference for each supposed reactor, so a short list shows
    // that it was refused up front.
    EXPECT_LT(file.references.size(), 10u);

    // A graphic larger than the object.
    DwgFile file2;
    DwgBitWriter g;
    g.BS(5);
    g.RL(0);
    g.H(0, 0x71);
    g.BS(0);
    g.B(1);
    g.RL(5000000);
    g.RC(0);
    Decoded(file2, g, -1);

    // An object whose size runs past the buffer, and an offset past it.
    DwgFile file3;
    // 0xFF 0x7F is the little-endian word 0x7FFF, a size of 32767 with only two bytes left behind
    // it. Offset 4 is the first one past the buffer, and 0xFFFFFFFF would wrap round to a small
    // number if a length were added in 32 bits. Here not even an empty object may be appended.
    std::vector<uint8_t> bytes = {0xFF, 0x7F, 0x40, 0x00};
    DwgBitStream s(bytes.data(), static_cast<uint32_t>(bytes.size()), kDwgR2000);
    EXPECT_EQ(DecodeDwgObject(file3, s, 0), -1);
    EXPECT_EQ(DecodeDwgObject(file3, s, 4), -1);
    EXPECT_EQ(DecodeDwgObject(file3, s, 0xFFFFFFFF), -1);
    EXPECT_TRUE(file3.objects.empty());
}

// Both calls go straight to DecodeDwgObject, since ObjectBuffer::Decode would zero
// file.objectBytes in between and the second claim would pass. One object nearly fills the buffer,
// so claiming it twice exceeds the bytes there are.
TEST(DwgObjects, SameObjectListedTwiceCannotMultiplyTheMemory) {
    DwgFile file;
    DwgBitWriter w;
    w.BS(2);
    for (int i = 0; i < 100; ++i) w.RC(i);
    ObjectBuffer buffer(w);
    DwgBitStream s(buffer.bytes.data(), static_cast<uint32_t>(buffer.bytes.size()), kDwgR2000);
    EXPECT_EQ(DecodeDwgObject(file, s, 0), 0);
    EXPECT_EQ(DecodeDwgObject(file, s, 0), -1);  // the same bytes claimed again
    EXPECT_EQ(file.objects.size(), 1u);
}

// The count of 3 covers the entries alone. Model space and paper space follow as two further
// handles and do not appear in `entries`.
TEST(DwgObjects, BlockControlReadsItsReferencesInOrder) {
    DwgFile file;
    DwgBitWriter w(kDwgR14);
    w.BS(48);
    dwgtest::WriteObjectCommon(w, 0x1);
    w.BL(3);
    w.H(4, 0);      // owner
    w.H(3, 0x90);   // extension dictionary, always before R2004
    w.H(2, 0x91);
    w.H(2, 0x92);
    w.H(2, 0x93);
    w.H(3, 0x1F);   // model space
    w.H(3, 0x1B);   // paper space
    DwgObject& o = Decoded(file, w);
    const DwgBlockControl* d = o.As<DwgBlockControl>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->extensionDictionary->absolute, 0x90u);
    ASSERT_EQ(d->entries.size(), 3u);
    EXPECT_EQ(d->entries[2]->absolute, 0x93u);
    EXPECT_EQ(d->modelSpace->absolute, 0x1Fu);
    EXPECT_EQ(d->paperSpace->absolute, 0x1Bu);
}

namespace {

// Writes a block record named DOOR in the layout of `release`. From R2000 on, `insertBytes` must
// end with a 0, because that byte ends the list and without it the decoder would read on into the
// description. Older releases have no such list and ignore the argument.
DwgBitWriter BlockRecord(int32_t release, bool xref, std::vector<unsigned> insertBytes) {
    DwgBitWriter w(release);
    w.BS(49);
    dwgtest::WriteObjectCommon(w, 0x80);
    w.T("DOOR");
    w.B(0);
    w.BS(0);
    w.B(0);      // dependent
    w.B(0);      // anonymous
    w.B(0);      // has attributes
    w.B(xref);   // external reference
    w.B(0);      // overlaid
    if (release >= kDwgR2000) w.B(1);
    w.ThreeBD(1.5, 2.5, 0);
    w.T("");
    if (release >= kDwgR2000) {
        for (unsigned b : insertBytes) w.RC(b);
        w.T("a door");
        w.BL(3);
        w.RC(9); w.RC(8); w.RC(7);
    }
    w.H(4, 0x1);    // block control
    w.H(3, 0);      // extension dictionary
    w.H(5, 0);      // null
    w.H(3, 0x81);   // BLOCK entity
    // An external reference has no first and last entity handles. If they were written anyway, the
    // decoder would take 0x82 for the ENDBLK handle.
    if (!xref) {
        w.H(4, 0x82);
        w.H(4, 0x84);
    }
    w.H(3, 0x85);   // ENDBLK
    if (release >= kDwgR2000) {
        // One handle for each non-zero insert byte, none for the closing 0: bytes 5, 7, 0 give
        // 0xA5 and 0xA7, an insert count of 2.
        for (unsigned b : insertBytes)
            if (b) w.H(4, 0xA0 + b);
        w.H(5, 0x99);  // layout
    }
    return w;
}

}  // namespace

TEST(DwgObjects, BlockRecordInsertCountAndEntityRange) {
    DwgFile file;
    DwgObject& o = Decoded(file, BlockRecord(kDwgR2000, false, {5, 7, 0}));
    const DwgBlockRecord* d = o.As<DwgBlockRecord>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "DOOR");
    EXPECT_EQ(d->baseX, 1.5);
    EXPECT_EQ(d->baseY, 2.5);
    EXPECT_EQ(d->insertCount, 2u);
    EXPECT_EQ(d->description, "a door");
    EXPECT_EQ(d->preview, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(d->blockEntity->absolute, 0x81u);
    ASSERT_NE(d->firstEntity, nullptr);
    EXPECT_EQ(d->firstEntity->absolute, 0x82u);
    EXPECT_EQ(d->lastEntity->absolute, 0x84u);
    EXPECT_EQ(d->endBlock->absolute, 0x85u);
    ASSERT_EQ(d->inserts.size(), 2u);
    EXPECT_EQ(d->inserts[1]->absolute, 0xA7u);
    EXPECT_EQ(d->layout->absolute, 0x99u);

    DwgFile xfile;
    DwgObject& x = Decoded(xfile, BlockRecord(kDwgR2000, true, {0}));
    const DwgBlockRecord* xd = x.As<DwgBlockRecord>();
    ASSERT_NE(xd, nullptr);
    EXPECT_EQ(xd->firstEntity, nullptr);
    EXPECT_EQ(xd->lastEntity, nullptr);
    EXPECT_EQ(xd->endBlock->absolute, 0x85u);

    // An R13 record ends with the ENDBLK handle, so the layout stays null.
    DwgFile r13;
    DwgObject& old = Decoded(r13, BlockRecord(kDwgR13, false, {}));
    ASSERT_NE(old.As<DwgBlockRecord>(), nullptr);
    EXPECT_EQ(old.As<DwgBlockRecord>()->lastEntity->absolute, 0x84u);
    EXPECT_EQ(old.As<DwgBlockRecord>()->layout, nullptr);
}

namespace {

// Writes a dimension style whose checked values are the same for both layouts, though their order
// and widths differ. Up to R14 the flags and single bytes come before the distances; from R2000
// two strings and the distances come first, and DIMTAD is a BS instead of a byte.
DwgBitWriter DimStyle(int32_t release) {
    DwgBitWriter w(release);
    w.BS(69);
    dwgtest::WriteObjectCommon(w, 0xC0);
    w.T("ISO-25");
    w.B(0); w.BS(0); w.B(0);
    // Slots 1, 2, 4 and 6 come back as DIMASZ, DIMEXO, DIMEXE and DIMDLE. Their neighbours hold
    // other values, so reading one slot too early or too late changes the result. In `texts` the
    // first slot is DIMTXT and the last is DIMGAP.
    const double distances[9] = {1, 2.5, 0.625, 4, 1.25, 6, 0.75, 8, 9};
    const double texts[8] = {3.5, 1, 1, 1, 1, 1, 1, 0.625};
    if (release <= kDwgR14) {
        w.B(0);
        for (int i = 0; i < 10; ++i) w.B(0);
        w.RC(0); w.RC(0);
        w.B(0); w.B(0);
        w.RC(0); w.RC(0); w.RC(0);
        w.B(0);
        w.RC(0); w.RC(0); w.RC(0); w.RC(1);  // DIMTAD last
        for (int i = 0; i < 6; ++i) w.BS(2);
        for (double d : distances) w.BD(d);
        for (double d : texts) w.BD(d);
        for (int i = 0; i < 5; ++i) w.T("");
    } else {
        w.T(""); w.T("");
        for (double d : distances) w.BD(d);
        w.B(0);
        for (int i = 0; i < 5; ++i) w.B(0);
        w.BS(1);  // DIMTAD
        w.BS(2); w.BS(2);
        for (double d : texts) w.BD(d);
        w.BD(0); w.B(0); w.BS(0);
        for (int i = 0; i < 4; ++i) w.B(0);
    }
    w.CMC(1); w.CMC(2); w.CMC(3);
    if (release >= kDwgR2000) {
        for (int i = 0; i < 1 + 4 + 2 + 3 + 1; ++i) w.BS(4);
        w.B(0); w.B(0);
        for (int i = 0; i < 4; ++i) w.BS(4);
        w.B(0);
        for (int i = 0; i < 3; ++i) w.BS(4);
    }
    w.B(0);
    w.H(4, 0xA);
    w.H(3, 0);
    // The handles after the owner and the extension dictionary run from 0xD0, so the last is 0xD5
    // with six of them and 0xD1 with two.
    const int others = release >= kDwgR2000 ? 6 : 2;
    for (int i = 0; i < others; ++i) w.H(5, 0xD0 + i);
    return w;
}

}  // namespace

TEST(DwgObjects, DimStyleFieldsPerRelease) {
    for (int32_t release : {kDwgR13, kDwgR2000}) {
        DwgFile file;
        DwgObject& o = Decoded(file, DimStyle(release));
        const DwgDimStyle* d = o.As<DwgDimStyle>();
        ASSERT_NE(d, nullptr) << release;
        EXPECT_EQ(d->name, "ISO-25");
        EXPECT_EQ(d->DIMTAD, 1u);
        EXPECT_EQ(d->DIMASZ, 2.5);
        EXPECT_EQ(d->DIMEXO, 0.625);
        EXPECT_EQ(d->DIMEXE, 1.25);
        EXPECT_EQ(d->DIMDLE, 0.75);
        EXPECT_EQ(d->DIMTXT, 3.5);
        EXPECT_EQ(d->DIMGAP, 0.625);
        EXPECT_EQ(d->DIMCLRD.value, 1u);
        EXPECT_EQ(d->DIMCLRE.value, 2u);
        EXPECT_EQ(d->DIMCLRT.value, 3u);
        ASSERT_EQ(d->others.size(), release >= kDwgR2000 ? 6u : 2u);
        EXPECT_EQ(d->others.back()->absolute, release >= kDwgR2000 ? 0xD5u : 0xD1u);
    }
}

TEST(DwgObjects, UndecodedObjectsKeepTheirOwnHandle) {
    // References to an undecoded object resolve to it, and null references
    // (absolute handle 0) do not land on undecoded objects.
    for (int32_t release : {kDwgR14, kDwgR2000}) {
        DwgFile file;
        DwgBitWriter w(release);
        w.BS(46);  // TOLERANCE
        // This 32-bit field stands before the handle from R2000 on. In R14 the handle follows the
        // type directly, so the decoder has to know the release to find the handle of an object it
        // otherwise leaves undecoded.
        if (release >= kDwgR2000) w.RL(0);
        w.H(0, 0x77);
        for (int i = 0; i < 20; ++i) w.RC(0xE0 + i);
        DwgObject& o = Decoded(file, w);
        EXPECT_EQ(o.kind, kDwgRaw);
        EXPECT_EQ(o.handle.value, 0x77u) << release;
        EXPECT_EQ(o.raw, w.bytes);
        auto toIt = std::make_unique<DwgHandleRef>();
        toIt->absolute = 0x77;
        auto none = std::make_unique<DwgHandleRef>();
        // The plain pointers are taken before the moves and stay valid after them, since moving a
        // unique_ptr does not move the object it owns.
        DwgHandleRef* a = toIt.get();
        DwgHandleRef* b = none.get();
        file.references.push_back(std::move(toIt));
        file.references.push_back(std::move(none));
        ResolveDwgReferences(file);
        EXPECT_EQ(a->object, &o);
        EXPECT_EQ(b->object, nullptr);
    }
}

namespace {

// Extended data items of a viewport's view, as an R14 writer stores them.
struct ExtendedItems {
    std::vector<uint8_t> bytes;
    void Code(uint8_t c) { bytes.push_back(c); }
    // The length is a single byte and does not count the code page, so `s` must not be longer than
    // 255 characters.
    void String(const std::string& s) {
        Code(0);
        bytes.push_back(uint8_t(s.size()));
        bytes.push_back(30); bytes.push_back(0);  // code page
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void Brace(bool open) { Code(2); bytes.push_back(open ? 0 : 1); }
    void Double(double v) {
        // Copying the bits into an integer and shifting them out writes the low byte first
        // whatever the byte order of the machine.
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    void Real(uint8_t code, double v) { Code(code); Double(v); }
    void Point(double x, double y, double z) { Code(10); Double(x); Double(y); Double(z); }
    void Short(int v) { Code(70); bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); }
    void Layer(uint32_t handle) {
        Code(3);
        // Handles are eight bytes with the high byte first, the reverse of the numbers above:
        // 0x1234 ends in 0x12 0x34. The upper four bytes are written as plain zeros because
        // shifting a 32-bit value by 32 or more is undefined.
        for (int i = 7; i >= 0; --i) bytes.push_back(i < 4 ? uint8_t(handle >> (8 * i)) : 0);
    }
};

// The MVIEW group: target (1, 2, 3), direction (0, 0, 1), twist 0.5, view
// height 40, centre (7, 8), then the rest of the reals and shorts, and the
// frozen layers 0x2A and 0x1234. `reals`: how many of its reals are kept.
ExtendedItems MViewGroup(int reals = 14) {
    ExtendedItems x;
    x.String("MVIEW");
    x.Brace(true);
    x.Short(16);
    x.Point(1, 2, 3);
    x.Point(0, 0, 1);
    const double values[] = {0.5, 40, 7, 8, 50, 0, 0};
    // Seven reals stand before the shorts and the remaining seven after them. With `reals` at 3
    // the twist, the height and the centre's x are kept, a short stands where the centre's y
    // belongs, and the second loop of reals adds nothing.
    for (int i = 0; i < 7 && i < reals; ++i) x.Real(40, values[i]);
    for (int i = 0; i < 7; ++i) x.Short(i);
    for (int i = 7; i < reals; ++i) x.Real(40, 0.1);
    x.Short(0);
    x.Brace(true);
    x.Layer(0x2A);
    x.Layer(0x1234);
    x.Brace(false);
    x.Brace(false);
    return x;
}

// An R14 VIEWPORT at (100, 50), 30 by 20, with `eed` as its extended data.
DwgBitWriter R14Viewport(const std::vector<uint8_t>& eed) {
    DwgBitWriter w(kDwgR14);
    w.BS(34);
    w.H(0, 0x50);
    // An empty `eed` must write no block at all, since a size of 0 is already the end of the list,
    // which the next BS supplies.
    if (!eed.empty()) {
        w.BS(eed.size());
        w.H(5, 0x12);  // the application ACAD
        for (uint8_t b : eed) w.RC(b);
    }
    w.BS(0);
    w.B(0);   // no graphic
    // In R14 this field comes after the graphic bit, not after the type as in R2000.
    w.RL(0);
    w.BB(0);  // owned by a block record
    w.BL(0);
    w.B(1); w.B(1); w.BS(256); w.BD(1.0); w.BS(0);
    // The entity's own fields are only the centre, width and height; target, direction, twist and
    // the rest of the view can come only from `eed`.
    w.ThreeBD(100, 50, 0);
    w.BD(30);
    w.BD(20);
    w.H(4, 0x1F);  // owner
    w.H(3, 0);     // extension dictionary
    w.H(5, 0x2);   // layer
    return w;
}

}  // namespace

// The view is taken as a whole or not at all. A group that is missing, short of reals or cut off
// leaves hasView false and no frozen layers, but the viewport still decodes with result 0 and
// keeps its centre and width.
TEST(DwgObjects, R14ViewportTakesItsViewFromExtendedData) {
    struct Case { const char* name; std::vector<uint8_t> eed; bool view; };
    ExtendedItems before;  // another application's string ahead of the group
    before.String("other");
    before.Real(40, 3);
    const std::vector<uint8_t> full = MViewGroup().bytes;
    std::vector<uint8_t> after = before.bytes;
    after.insert(after.end(), full.begin(), full.end());
    // The name takes 9 bytes, the brace 2, the short 3 and the first point 25, which makes 39. The
    // remaining 21 bytes end within the z value of the second point, the direction.
    std::vector<uint8_t> cut(full.begin(), full.begin() + 60);  // ends inside the target
    const Case cases[] = {
        {"the group", full, true},
        {"after other items", after, true},
        {"no extended data", {}, false},
        {"three reals only", MViewGroup(3).bytes, false},
        {"cut short", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DwgFile file;
        DwgObject& o = Decoded(file, R14Viewport(c.eed));
        const DwgViewportData* d = o.As<DwgViewportData>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->center.x, 100);
        EXPECT_EQ(d->width, 30);
        EXPECT_EQ(d->hasView, c.view);
        if (!c.view) {
            EXPECT_TRUE(d->frozenLayers.empty());
            continue;
        }
        EXPECT_EQ(d->target.x, 1); EXPECT_EQ(d->target.y, 2); EXPECT_EQ(d->target.z, 3);
        EXPECT_EQ(d->direction.z, 1);
        EXPECT_EQ(d->twist, 0.5);
        EXPECT_EQ(d->viewHeight, 40);
        EXPECT_EQ(d->viewCenter.x, 7);
        EXPECT_EQ(d->viewCenter.y, 8);
        ASSERT_EQ(d->frozenLayers.size(), 2u);
        EXPECT_EQ(d->frozenLayers[0]->absolute, 0x2Au);
        EXPECT_EQ(d->frozenLayers[1]->absolute, 0x1234u);
    }
}
