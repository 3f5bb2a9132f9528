/*
 * Builds small DWG files in memory, reads them back and checks what the decoder reports about
 * header variables, releases, locators, checksums, the object map and references. LayerObjects
 * writes a layer control and its one layer, LayerFixture puts them in a fixture, and Build turns
 * that into the bytes passed to Read. A test either sets fixture fields before Build or damages
 * bytes after it, at offsets such as mapSeeker that it takes from the fixture once Build has run.
 * The header variable tests skip the file and decode straight from a bit stream.
 */
#include "dwg/DwgFileReader.h"
#include "dwg/DwgHeaderVariables.h"
#include "dwg/DwgReader.h"
#include "dwg/DwgTableObjects.h"
#include "tests/dwg/DwgFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using dwgtest::DwgFixture;
using dwgtest::FixtureObject;

namespace {

// The position gives the meaning: index 0 is the block control, 1 the layer control and 8 the
// dimension style control. Of these handles LayerObjects writes an object only for 0x2, so the
// other header references stay without an object.
const uint32_t kControls[9] = {0x1, 0x2, 0x3, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA};

// A layer table control (handle 2) listing one LAYER (handle 0x10).
std::vector<FixtureObject> LayerObjects(int32_t release) {
    DwgBitWriter control(release);
    control.BS(50);
    dwgtest::WriteObjectCommon(control, 0x2);
    // The number of entries, which must agree with the entry handles written after the owner and
    // the extension dictionary.
    control.BS(1);
    control.H(4, 0);     // owner
    control.H(3, 0);     // extension dictionary
    control.H(2, 0x10);  // the layer
    DwgBitWriter layer(release);
    layer.BS(51);
    dwgtest::WriteObjectCommon(layer, 0x10);
    layer.T("WALLS");
    layer.B(0);
    layer.BS(0);
    layer.B(0);
    // Up to R14 the layer state is separate bits, and the second one set here makes the layer read
    // as on. From R2000 one BS holds the state and is reported in `flags`, while `on` stays 0.
    if (release <= kDwgR14) { layer.B(0); layer.B(1); layer.B(0); layer.B(0); }
    else layer.BS(0x0F);
    layer.CMC(5);
    layer.H(4, 0x2);  // owner
    layer.H(3, 0);    // extension dictionary
    layer.H(5, 0);    // external reference block
    // R2000 and later hold one more reference between the external reference block and the line
    // type. Without it 0x14 would be read in the wrong slot.
    if (release >= kDwgR2000) layer.H(5, 0);
    layer.H(5, 0x14);  // line type
    // The tests index into this order: the control is object 0 and the layer object 1. The handle
    // beside each byte vector repeats the one written inside the object.
    return {{control.bytes, 0x2}, {layer.bytes, 0x10}};
}

// The other fields keep the fixture's defaults, which give five locators, no preview, and a map of
// one filled section and the closing one.
DwgFixture LayerFixture(int32_t release) {
    DwgFixture fx;
    fx.release = release;
    std::memcpy(fx.controls, kControls, sizeof kControls);
    fx.objects = LayerObjects(release);
    return fx;
}

// Returns 0 or -1. After a failure `file` still holds what was found up to that point, and several
// tests check its release or checksums then.
int Read(const std::vector<uint8_t>& bytes, DwgFile& file) {
    return ReadDwgBuffer(bytes.data(), bytes.size(), file);
}

}  // namespace

TEST(DwgStructure, HeaderVariablesFollowTheRowsOfEachRelease) {
    for (int32_t release : {kDwgR13, kDwgR14, kDwgR2000, kDwgR2004}) {
        DwgBitWriter w(release);
        dwgtest::WriteHeaderVariables(w, kControls);
        w.RC(0xEE);  // one byte past the variables
        DwgFile file;
        DwgBitStream s(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()), release);
        DecodeDwgHeaderVariables(s, file);
        // Asked before the extra byte is read, so the answer is about the variables alone.
        EXPECT_FALSE(s.Overrun()) << release;
        // The marker shows the exact bit position: a decoder that stopped one bit early would read
        // 0x77 or 0xF7 here.
        EXPECT_EQ(s.ReadRC(), 0xEE) << "the decoder stopped exactly at the end, release " << release;
        ASSERT_NE(file.header.BlockControl(), nullptr);
        EXPECT_EQ(file.header.BlockControl()->absolute, 0x1u) << release;
        EXPECT_EQ(file.header.LayerControl()->absolute, 0x2u) << release;
        EXPECT_EQ(file.header.DimStyleControl()->absolute, 0xAu) << release;
        EXPECT_EQ(file.references.size(), file.header.references.size());
        EXPECT_EQ(file.header.pointMode, dwgtest::kFixturePointMode) << release;
        EXPECT_EQ(file.header.pointSize, dwgtest::kFixturePointSize) << release;
    }
}

TEST(DwgStructure, HeaderPlotSwitchesOfEachRelease) {
    // PSLTSCALE sits among the bits of every release; LWDISPLAY is a bit of
    // the flags R2000 brought, so the older releases do not store it.
    struct Case { int32_t release; bool psLtScale, lwDisplay; };
    // The two R2000 rows hold opposite values, so a decoder that took one switch for the other
    // would fail on both.
    const Case cases[] = {
        {kDwgR13, false, true},   {kDwgR14, true, false},   {kDwgR2000, false, true},
        {kDwgR2000, true, false}, {kDwgR2004, false, false}, {kDwgR2004, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.release << " " << c.psLtScale << " " << c.lwDisplay);
        DwgBitWriter w(c.release);
        dwgtest::WriteHeaderVariables(w, kControls, 0x1000, 0.5, c.psLtScale, c.lwDisplay);
        w.RC(0xEE);
        DwgFile file;
        DwgBitStream s(w.bytes.data(), static_cast<uint32_t>(w.bytes.size()), c.release);
        DecodeDwgHeaderVariables(s, file);
        EXPECT_EQ(s.ReadRC(), 0xEE) << "the decoder stopped exactly at the end";
        EXPECT_EQ(file.header.paperLineTypeScale, c.psLtScale);
        // -1 means the file does not store the switch. The R13 row passes true to the writer and
        // still expects -1, while the R2000 row with true expects 1.
        EXPECT_EQ(file.header.lineWeightDisplay, c.release >= kDwgR2000 ? int32_t(c.lwDisplay) : -1);
        EXPECT_EQ(file.header.pointMode, dwgtest::kFixturePointMode);
        EXPECT_EQ(file.header.DimStyleControl()->absolute, 0xAu);
    }
}

TEST(DwgStructure, ReleaseRecognition) {
    struct Case { const char* start; int32_t release; };
    const Case cases[] = {
        {"AC1009", kDwgUnknown}, {"AC1021", kDwgR2007}, {"AC1024", kDwgR2010},
        {"AC1027", kDwgR2013},   {"AC1032", kDwgR2018},   {"------", kDwgUnknown},   {"AC1018", kDwgR2004}, {"AC101", kDwgUnknown},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.start, c.start + std::strlen(c.start));
        bytes.resize(200, 0);
        DwgFile file;
        // With only zeros after the version text each read fails, but the release must already be
        // set by then.
        EXPECT_EQ(Read(bytes, file), -1) << c.start;
        EXPECT_EQ(file.release, c.release) << c.start;
    }
}

// The text depends on release and result together: an unknown release is reported as unsupported,
// a known one with -1 as a reading error. A result of 0 gives a null pointer, which a caller must
// not print.
TEST(DwgStructure, EntryMessagesFollowTheRelease) {
    EXPECT_STREQ(DwgReadMessage(kDwgUnknown, -1), "DWG file versions <R13 are not supported at this moment!");
    // R2007 to R2018 read: only a damaged file has a message.
    for (int32_t release : {kDwgR2007, kDwgR2010, kDwgR2013, kDwgR2018}) {
        EXPECT_STREQ(DwgReadMessage(release, -1), "Error reading DWG file!");
        EXPECT_EQ(DwgReadMessage(release, 0), nullptr);
    }
    EXPECT_STREQ(DwgReadMessage(kDwgR2000, -1), "Error reading DWG file!");
    EXPECT_STREQ(DwgReadMessage(kDwgR2004, -1), "Error reading DWG file!");
    EXPECT_EQ(DwgReadMessage(kDwgR14, 0), nullptr);
}

TEST(DwgStructure, SmallFileOfEachReleaseDecodesWithItsTables) {
    for (int32_t release : {kDwgR13, kDwgR14, kDwgR2000}) {
        DwgFixture fx = LayerFixture(release);
        DwgFile file;
        ASSERT_EQ(Read(fx.Build(), file), 0) << release;
        EXPECT_EQ(file.release, release);
        EXPECT_EQ(file.codePage, 30);
        EXPECT_EQ(file.locators.size(), 5u);
        EXPECT_TRUE(file.auxiliaryHeader.empty());
        ASSERT_EQ(file.objects.size(), 2u);
        for (const DwgChecksum& c : file.checksums) EXPECT_TRUE(c.Matches()) << c.section;
        EXPECT_EQ(file.checksums.size(), 5u);  // file header, header, classes, two map sections
        // From here the test follows the resolved pointers: header reference, control object, its
        // entry, the layer, and back to the control through the owner. The ASSERT lines guard the
        // pointers that later lines dereference.
        DwgObject* control = file.header.LayerControl()->object;
        ASSERT_NE(control, nullptr);
        const DwgTableControl* table = control->As<DwgTableControl>();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->entries.size(), 1u);
        ASSERT_NE(table->entries[0]->object, nullptr);
        const DwgLayer* layer = table->entries[0]->object->As<DwgLayer>();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name, "WALLS");
        EXPECT_EQ(layer->color.value, 5u);
        EXPECT_EQ(layer->on, release <= kDwgR14 ? 1 : 0);
        EXPECT_EQ(layer->flags, release <= kDwgR14 ? 0u : 0x0Fu);
        EXPECT_EQ(layer->frozen, 0);
        EXPECT_EQ(layer->lineType->absolute, 0x14u);
        EXPECT_EQ(layer->owner->object, control);
    }
}

TEST(DwgStructure, AuxiliaryHeaderOnlyWithSixLocators) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    fx.locatorCount = 6;
    DwgFile file;
    ASSERT_EQ(Read(fx.Build(), file), 0);
    // In the fixture's data the first byte is 0 and the last, at index 122, is 122, so a copy that
    // started late or at a shifted offset would show.
    ASSERT_EQ(file.auxiliaryHeader.size(), 123u);
    EXPECT_EQ(file.auxiliaryHeader[0], 0);
    EXPECT_EQ(file.auxiliaryHeader[122], 122);
}

TEST(DwgStructure, PreviewCopyBetweenTheSentinels) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    DwgFile without;
    ASSERT_EQ(Read(fx.Build(), without), 0);
    EXPECT_TRUE(without.preview.empty());
    fx.preview = true;
    DwgFile with;
    ASSERT_EQ(Read(fx.Build(), with), 0);
    EXPECT_EQ(with.preview, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST(DwgStructure, FileHeaderCrcMismatchFailsWithItsLine) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    std::vector<uint8_t> bytes = fx.Build();
    // The locators start at byte 25 and take 9 bytes each: a number, a four-byte seeker and a
    // four-byte size. Five of them end at 25 + 45 = 70, so the CRC is in bytes 70 and 71, low byte
    // first.
    const size_t crcAt = 25 + 9 * 5;
    const unsigned stored = bytes[crcAt] | (bytes[crcAt + 1] << 8);
    bytes[crcAt] ^= 0x01;
    testing::internal::CaptureStdout();
    DwgFile file;
    const int result = Read(bytes, file);
    // Capturing ends before the first check, so that a failure message from the test itself is not
    // swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(file.release, kDwgR2000);
    char expect[80];
    // Only the stored CRC was changed, so the computed one still equals `stored`. This line
    // therefore prints the computed value first and the one in the file second; the section lines
    // print them the other way round.
    std::snprintf(expect, sizeof expect, "header crc todo ckr:%x ckr2:%x\n", stored, stored ^ 1);
    EXPECT_EQ(out, expect);
}

TEST(DwgStructure, SectionCrcMismatchNamesTheLocator) {
    for (int locator : {0, 1, 2}) {
        DwgFixture fx = LayerFixture(kDwgR2000);
        // Gives the classes section a record, so that there is an application name to damage.
        fx.classes.push_back({500, "LWPOLYLINE"});
        std::vector<uint8_t> bytes = fx.Build();
        if (locator == 0) {
            // The last data byte holds the closing RS, which nothing consults.
            const uint32_t size = bytes[fx.headerSeeker + 16] | (bytes[fx.headerSeeker + 17] << 8);
            // The size is at offset 16 and the data at 20, so with a size of 300 the last data
            // byte is at offset 319.
            bytes[fx.headerSeeker + 20 + size - 1] ^= 0x01;
        } else if (locator == 1) {
            bytes[fx.classesSeeker + 20 + 4] ^= 0x01;  // inside the application name
        } else {
            // Map section sizes are stored high byte first, unlike the header's, and count their
            // own two bytes. The CRC thus starts `size` bytes after the section's start.
            const uint32_t size = (bytes[fx.mapSeeker] << 8) | bytes[fx.mapSeeker + 1];
            bytes[fx.mapSeeker + size] ^= 0xFF;  // the stored CRC of the first map section
        }
        testing::internal::CaptureStdout();
        DwgFile file;
        const int result = Read(bytes, file);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1) << locator;
        ASSERT_FALSE(file.checksums.empty());
        // Reading stops at the first mismatch, so the failed checksum is the last in the list.
        const DwgChecksum& last = file.checksums.back();
        EXPECT_FALSE(last.Matches());
        EXPECT_EQ(last.section, std::to_string(locator));
        char expect[80];
        std::snprintf(expect, sizeof expect, "section %d crc todo ckr:%x ckr2:%x\n", locator,
                      last.stored, last.computed);
        EXPECT_EQ(out, expect);
    }
}

TEST(DwgStructure, MapSectionAbove2035BytesFails) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    std::vector<uint8_t> bytes = fx.Build();
    // 2036 is 0x07F4, written as 07 F4, and is one more than the largest size accepted.
    bytes[fx.mapSeeker] = 2036 >> 8;
    bytes[fx.mapSeeker + 1] = 2036 & 0xFF;
    DwgFile file;
    EXPECT_EQ(Read(bytes, file), -1);
    EXPECT_TRUE(file.objects.empty());
}

TEST(DwgStructure, MapOfSeveralSectionsEndsAtTheSizeTwoSection) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    fx.mapEntriesPerSection = 1;
    DwgFile file;
    ASSERT_EQ(Read(fx.Build(), file), 0);
    EXPECT_EQ(file.objects.size(), 2u);
    // File header, header and classes give three checksums. Two objects at one entry per section
    // give two map sections, and the closing one makes six.
    EXPECT_EQ(file.checksums.size(), 6u);  // three map sections, the last of size 2
}

TEST(DwgStructure, ReferencesResolveToTheFirstObjectOfTheirHandle) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    // A second LAYER that carries the first one's handle.
    fx.objects.push_back(LayerObjects(kDwgR2000)[1]);
    DwgFile file;
    ASSERT_EQ(Read(fx.Build(), file), 0);
    ASSERT_EQ(file.objects.size(), 3u);
    EXPECT_EQ(file.objects[2]->handle.value, 0x10u);
    const DwgTableControl* table = file.header.LayerControl()->object->As<DwgTableControl>();
    // Both objects with handle 0x10 are kept, but the table entry must lead to the one that comes
    // first in the list.
    EXPECT_EQ(table->entries[0]->object, file.objects[1].get());
    // Both layers' owner references point at the control.
    EXPECT_EQ(file.objects[1]->As<DwgLayer>()->owner->object, file.objects[0].get());
    EXPECT_EQ(file.objects[2]->As<DwgLayer>()->owner->object, file.objects[0].get());
    // No object has the header's block control handle (1), nor the line type's.
    EXPECT_EQ(file.header.BlockControl()->object, nullptr);
    EXPECT_EQ(file.objects[1]->As<DwgLayer>()->lineType->object, nullptr);
}

TEST(DwgStructure, ObjectsOutsideTheBufferFailTheRead) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    std::vector<uint8_t> bytes = fx.Build();
    // The first map entry's offset is the MC after the handle MC; make the
    // object's size field claim more than the file.
    const uint32_t at = fx.objectOffsets[0];
    // As an MS these two bytes give 0x7FFF, or 32767 bytes; the clear top bit of the second byte
    // ends the number.
    bytes[at] = 0xFF;
    bytes[at + 1] = 0x7F;
    DwgFile file;
    EXPECT_EQ(Read(bytes, file), -1);
}

TEST(DwgStructure, LocatorsOutsideTheBufferFailTheRead) {
    DwgFixture fx = LayerFixture(kDwgR2000);
    const std::vector<uint8_t> good = fx.Build();
    for (int locator = 0; locator < 3; ++locator) {
        for (int field : {1, 5}) {  // seeker, size
            std::vector<uint8_t> bytes = good;
            // For locator 2 and its size field this is 25 + 18 + 5 = byte 48, and p[3] is the
            // highest byte of the four.
            uint8_t* p = bytes.data() + 25 + 9 * locator + field;
            p[3] = 0x7F;  // far past the end
            // The CRC covers the first 70 bytes and is renewed after the change. Otherwise the
            // read would fail on the checksum and never reach the range check.
            const uint16_t crc = DwgCrc16(bytes.data(), 25 + 9 * 5);
            bytes[25 + 45] = static_cast<uint8_t>(crc);
            bytes[25 + 46] = static_cast<uint8_t>(crc >> 8);
            DwgFile file;
            EXPECT_EQ(Read(bytes, file), -1) << locator << " " << field;
        }
    }
    // A locator count that cannot fit in the file.
    std::vector<uint8_t> bytes = good;
    // The highest byte of the four-byte count just before the locators, which makes it at least
    // 0x40000000. The CRC is not renewed here: the empty locator list below shows that the count
    // is refused before any locator is kept.
    bytes[24] = 0x40;
    DwgFile file;
    EXPECT_EQ(Read(bytes, file), -1);
    EXPECT_TRUE(file.locators.empty());
}
