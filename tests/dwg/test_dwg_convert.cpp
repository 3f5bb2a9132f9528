// Conversion of decoded DWG drawings, over small R2000 files built in memory.
#include "entities/ReaderText.h"
#include "render/AciPalette.h"
#include "drawing/LineWeights.h"
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFileReader.h"
#include "dxf/DxfConvert.h"
#include "entities/mmArc.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmImage.h"
#include "entities/mmLeader.h"
#include "entities/mmLine.h"
#include "entities/mmMText.h"
#include "entities/mmMultiLeader.h"
#include "entities/DrawPass.h"
#include "entities/mmPolyline.h"
#include "entities/mmPolyline2D.h"
#include "render/RecordingCanvas.h"
#include "entities/mmText.h"
#include "platform/GlyphSource.h"
#include "render/Bitmap.h"
#include "render/GlyphCache.h"
#include "view/ExternalReferences.h"
#include "view/Renderer.h"
#include "tests/dwg/DwgFixture.h"
#include "tests/dxf/FidelityImage.h"
#include "render/Angles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using dwgtest::DwgFixture;
using dwgtest::FixtureObject;

namespace {

// These handles tie three places together: the control objects themselves, the header references
// that Convert fills in, and the owner handles the records write. Change one and it has to change
// in all three, or the reader finds no table. Test objects need handles other than these and
// kLayer.
constexpr uint32_t kBlockControl = 0x1, kLayerControl = 0x2, kDimControl = 0x3;
constexpr uint32_t kStyleControl = 0x6, kLineTypeControl = 0x7;
constexpr uint32_t kLayer = 0x10;

// An entity's line type: the flags (0 by layer, 1 by block, 2 continuous,
// 3 the record `handle`) and its scale.
struct EntityLineType {
    unsigned flags = 0;
    // Entity writes this reference only when flags is 3; with any other flags a handle set here
    // never reaches the file.
    uint32_t handle = 0;
    // Multiplies the drawing's own line type scale: with LTSCALE 2, a scale of 0.5 turns dashes of
    // (1, -1) into (1, -1) again, where a scale of 1 gives (2, -2).
    double scale = 1.0;
};

// An entity: type, common data, the type's fields, its handle data.
FixtureObject Entity(unsigned type, uint32_t handle, const std::function<void(DwgBitWriter&)>& fields,
                     unsigned mode = 2, uint32_t owner = 0, unsigned color = 256,
                     const std::function<void(DwgBitWriter&)>& refs = nullptr,
                     unsigned invisibility = 0, uint32_t layer = kLayer, const EntityLineType& lineType = {}) {
    // The object is a bit stream without field markers, so the order and number of the writes
    // below is the format itself. One field too many or too few shifts everything behind it, and
    // the references at the end are then read as something else.
    DwgBitWriter w(kDwgR2000);
    w.BS(type);
    // The object's size in bits stays 0 here. That suits types whose references follow straight on
    // from their fields; a type whose references are looked up by the bit size has to be built
    // with SizedEntity.
    if (w.release >= kDwgR2000) w.RL(0);
    w.H(0, handle);
    w.BS(0);  // no extended data
    w.B(0);   // no graphic
    // Mode 0 means that the owner is given by a reference, which is written below; 1 is paper
    // space and 2 is model space. An entity of a block therefore needs mode 0 together with the
    // block record's handle as its owner.
    w.BB(mode);
    w.BL(0);
    w.B(1);  // no links
    // 256 takes the layer's colour and 0 the block's; other values are palette indexes. The
    // default of 256 is why most tests expect the colour of layer "0".
    w.BS(color);
    w.BD(lineType.scale);
    w.BB(lineType.flags);
    w.BB(0);
    // An entity with a nonzero value here is left out by the conversion altogether. That differs
    // from one on a frozen or switched off layer, which is kept and marked as not visible.
    w.BS(invisibility);
    w.RC(0x1D);
    fields(w);
    // References come after all fields, in this order: owner, extension dictionary, layer, line
    // type, then the type's own. The owner and the line type are present only if the mode and the
    // flags written earlier announced them, so the conditions here have to match those values.
    if (mode == 0) w.H(4, owner);
    w.H(3, 0);       // extension dictionary
    w.H(5, layer);
    if (lineType.flags == 3) w.H(5, lineType.handle);
    if (refs) refs(w);
    return {w.bytes, handle};
}

// The `blocks` flag, not the type, selects the block control's layout, so it has to be true
// exactly when the type is 48: that table counts its entries in a BL and ends with two more
// references, while the others count in a BS.
FixtureObject TableControl(unsigned type, uint32_t handle, const std::vector<uint32_t>& entries,
                           bool blocks = false) {
    DwgBitWriter w(kDwgR2000);
    w.BS(type);
    dwgtest::WriteObjectCommon(w, handle);
    if (blocks) {
        w.BL(uint32_t(entries.size()));
    } else {
        w.BS(unsigned(entries.size()));
        if (type == 68) w.RC(0);
    }
    w.H(4, 0);
    w.H(3, 0);
    for (uint32_t e : entries) w.H(2, e);
    if (blocks) {
        // Both space records are null, so nothing but an entity's mode places it in model or paper
        // space in these drawings.
        w.H(3, 0);  // model space
        w.H(3, 0);  // paper space
    }
    return {w.bytes, handle};
}

// Writes an R2000 LAYER record. The defaults give a layer that is on and thawed, with lineweight
// index 0 (one pixel) and a null line type reference. Each layer also has to be listed in a layer
// control, which the tests do through TableControl.
FixtureObject Layer(uint32_t handle, const std::string& name, unsigned color, unsigned flags = 0,
                    uint32_t lineType = 0) {
    DwgBitWriter w(kDwgR2000);
    w.BS(51);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    // Several settings share this one value: 1 freezes the layer, 2 switches it off, and the
    // lineweight index starts at bit 5. Index 12 is thus 12 << 5 = 384.
    w.BS(flags);
    w.CMC(color);
    w.H(4, kLayerControl);
    w.H(3, 0);
    w.H(5, 0);
    w.H(5, 0);
    // The line type comes last, behind the external reference block and the plot style. Those two
    // have to be written even though they are null, or the line type would be taken for one of
    // them.
    w.H(5, lineType);
    return {w.bytes, handle};
}

FixtureObject BlockRecord(uint32_t handle, const std::string& name, uint32_t first, uint32_t last,
                          double baseX = 0, bool anonymous = false, const std::string& xrefPath = "",
                          bool overlay = false, bool unloaded = false) {
    const bool xref = !xrefPath.empty();
    DwgBitWriter w(kDwgR2000);
    w.BS(49);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);  // dependent
    w.B(anonymous);
    w.B(0);
    w.B(xref);     // external reference
    w.B(overlay);  // overlaid
    w.B(unloaded);  // the loaded bit: 0 for a loaded reference
    w.ThreeBD(baseX, 0, 0);
    w.T(xrefPath);
    w.RC(0);  // no inserts
    w.T("");
    w.BL(0);
    w.H(4, kBlockControl);
    w.H(3, 0);
    w.H(5, 0);
    w.H(3, 0);  // BLOCK entity
    if (!xref && !overlay) {
        w.H(4, first);
        w.H(4, last);
    }
    w.H(3, 0);  // ENDBLK
    w.H(5, 0);  // layout
    return {w.bytes, handle};
}

void Point3(DwgBitWriter& w, double x, double y) { w.ThreeBD(x, y, 0); }

// The centre is written in object coordinates. With ez = -1 the circle is seen from below, and its
// x changes sign on the plan: (5, 2) becomes (-5, 2).
FixtureObject Circle(uint32_t handle, double cx, double cy, double r, double ez) {
    return Entity(18, handle, [=](DwgBitWriter& w) {
        Point3(w, cx, cy);
        w.BD(r);
        w.BT(0);
        w.BE(0, 0, ez);
    });
}

// The centre (5, 2) and the radius 1 are fixed, and only the angles and the extrusion vary. Angles
// go into the file in radians, whereas mmArc holds degrees.
FixtureObject Arc(uint32_t handle, double start, double end, double ez) {
    return Entity(17, handle, [=](DwgBitWriter& w) {
        Point3(w, 5, 2);
        w.BD(1);
        w.BT(0);
        w.BE(0, 0, ez);
        w.BD(start);
        w.BD(end);
    });
}

// The parameters after the coordinates are positional, so a call such as Line(h, 0, 0, 1, 1, 2, 0,
// 3) reads as mode 2, no owner, colour 3. A line inside a block passes mode 0 and the block
// record's handle.
FixtureObject Line(uint32_t handle, double x1, double y1, double x2, double y2, unsigned mode = 2,
                   uint32_t owner = 0, unsigned color = 256, unsigned invisible = 0,
                   uint32_t layer = kLayer, const EntityLineType& lineType = {}) {
    auto fields = [=](DwgBitWriter& f) {
        f.B(1);  // z coordinates are zero
        f.RD(x1);
        // The code 3 says that a complete double follows instead of one derived from the start
        // value. The coordinates are stored as x1, x2, y1, y2, not point by point.
        f.BB(3);
        f.RD(x2);
        f.RD(y1);
        f.BB(3);
        f.RD(y2);
        f.BT(0);
        f.BE(0, 0, 1);
    };
    return Entity(19, handle, fields, mode, owner, color, nullptr, invisible, layer, lineType);
}

// Flag 1 announces a normal and 512 closes the polyline. Without flag 1 the `ny` and `nz`
// arguments are not written and have no effect.
FixtureObject LwPolyline(uint32_t handle, unsigned flags, const std::vector<std::pair<double, double>>& pts,
                         double ny = 0, double nz = 1) {
    return Entity(77, handle, [=](DwgBitWriter& w) {
        w.BS(flags);
        if (flags & 1) w.ThreeBD(0, ny, nz);
        w.BL(uint32_t(pts.size()));
        // The loop variable has to stay a reference: comparing its address with that of pts[0] is
        // how the first point is recognised. A copy would never match, and the first point would
        // wrongly get the two codes as well.
        for (const auto& p : pts) {
            // Full RD for the first point, DD code 3 (a full RD) for the rest.
            if (&p != &pts[0]) w.BB(3);
            w.RD(p.first);
            if (&p != &pts[0]) w.BB(3);
            w.RD(p.second);
        }
    });
}

// An INSERT at scale 1 without attributes, so the block header is its only reference of its own.
// Rotation is in radians, and ez = -1 mirrors the reference about the y axis.
FixtureObject Insert(uint32_t handle, uint32_t block, double x, double y, unsigned mode = 2,
                     uint32_t owner = 0, double rotation = 0, double ez = 1) {
    return Entity(
        7, handle,
        [=](DwgBitWriter& w) {
            Point3(w, x, y);
            w.BB(3);  // scale (1, 1, 1)
            w.BD(rotation);
            w.ThreeBD(0, 0, ez);
            w.B(0);
        },
        mode, owner, 256, [=](DwgBitWriter& w) { w.H(5, block); });
}

// Reads the fixture and converts it into `drawing`, freshly reset.
bool Convert(DwgFixture& fx, DrawingDatabase& drawing) {
    // Whatever controls a test has set are replaced here. The style and line type handles are
    // filled in even if the fixture holds no such table; they then resolve to nothing, and the
    // conversion still has to succeed.
    std::memset(fx.controls, 0, sizeof fx.controls);
    fx.controls[0] = kBlockControl;
    fx.controls[1] = kLayerControl;
    fx.controls[2] = kStyleControl;
    fx.controls[3] = kLineTypeControl;
    fx.controls[8] = kDimControl;
    const std::vector<uint8_t> bytes = fx.Build();
    DwgFile file;
    // A failed read returns before `drawing` is touched. After a successful one the drawing is
    // reset first, so that no entity, layer or block of an earlier conversion remains.
    if (ReadDwgBuffer(bytes.data(), bytes.size(), file) != 0) return false;
    drawing.ResetDrawing(true, false);
    ConvertDwgDrawing(file, drawing);
    // The decoded file is released before the caller looks at the drawing, so everything the tests
    // check afterwards has to belong to the drawing itself.
    ReleaseDwgFile(file);
    return true;
}

// The smallest drawing that most tests build on: the three tables and layer "0" in colour 1, which
// is red. The handles in `blocks` are merely listed in the block control; the test has to add a
// BlockRecord for each of them.
DwgFixture Base(std::vector<uint32_t> blocks = {}) {
    DwgFixture fx;
    fx.release = kDwgR2000;
    fx.objects.push_back(TableControl(48, kBlockControl, blocks, true));
    fx.objects.push_back(TableControl(50, kLayerControl, {kLayer}));
    fx.objects.push_back(TableControl(68, kDimControl, {}));
    fx.objects.push_back(Layer(kLayer, "0", 1));
    return fx;
}

}  // namespace

TEST(DwgConvert, LineInModelSpaceTakesItsLayersColour) {
    DwgFixture fx = Base();
    fx.objects.push_back(Line(0x30, 0, 0, 10, 5));
    // Colour 0 means by block. This line is in no block, so it ends up with the plain value 0 and
    // not with its layer's red.
    fx.objects.push_back(Line(0x31, 0, 0, 1, 1, 2, 0, 0));
    fx.objects.push_back(Line(0x32, 0, 0, 1, 1, 2, 0, 3));
    fx.objects.push_back(Line(0x33, 0, 0, 1, 1, 2, 0, 256, 1));  // invisible
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);
    auto* line = dynamic_cast<mmLine*>(db.entities[0].get());
    ASSERT_NE(line, nullptr);
    // Colours are packed with red in the lowest byte, so red is 0x0000FF here although the layer's
    // colorName reads 255,0,0.
    EXPECT_EQ(line->rgb, 0x0000FFu);
    EXPECT_EQ(line->lineWidth, 1u);
    ASSERT_EQ(line->vertices.size(), 2u);
    EXPECT_EQ(line->vertices[1].x, 10);
    EXPECT_EQ(line->vertices[1].y, 5);
    EXPECT_EQ(db.entities[1]->rgb, 0u);
    EXPECT_EQ(db.entities[2]->rgb, PaletteRgb(3));
    // The layer and the fallback dimension style.
    ASSERT_EQ(db.layers.size(), 1u);
    EXPECT_EQ(db.layers.begin()->second.name, L"0");
    EXPECT_EQ(db.layers.begin()->second.colorName, L"255,0,0");
    // The dimension style control lists nothing, yet one style exists: the conversion supplies
    // "Standard" under key 0, so that dimensions have something to refer to.
    ASSERT_EQ(db.dimStyles.size(), 1u);
    EXPECT_EQ(db.dimStyles.begin()->second.name, L"Standard");
    EXPECT_EQ(db.dimStyles.begin()->first, 0);
}

TEST(DwgConvert, NegativeExtrusionMirrorsCirclesAndArcs) {
    const double deg = kPi / 180.0;
    DwgFixture fx = Base();
    fx.objects.push_back(Circle(0x30, 5, 2, 1.5, -1));
    fx.objects.push_back(Arc(0x31, 10 * deg, 80 * deg, -1));
    fx.objects.push_back(Arc(0x32, 10 * deg, 80 * deg, 1));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);
    auto* c = dynamic_cast<mmCircle*>(db.entities[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->vertices[0].x, -5);
    EXPECT_EQ(c->vertices[0].y, 2);
    EXPECT_EQ(c->radius, 1.5);
    auto* a = dynamic_cast<mmArc*>(db.entities[1].get());
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->startAngle, 100, 1e-9);
    EXPECT_NEAR(a->endAngle, 170, 1e-9);
    EXPECT_EQ(a->vertices[0].x, -5);
    auto* b = dynamic_cast<mmArc*>(db.entities[2].get());
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->startAngle, 10, 1e-9);
    EXPECT_EQ(b->vertices[0].x, 5);
}

TEST(DwgConvert, ClosedLwPolylineRepeatsItsFirstPoint) {
    DwgFixture fx = Base();
    fx.objects.push_back(LwPolyline(0x30, 512, {{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    fx.objects.push_back(LwPolyline(0x31, 1 | 512, {{1, 1}, {2, 1}}));  // no -1 normal
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    auto* p = dynamic_cast<mmPolyline*>(db.entities[0].get());
    ASSERT_NE(p, nullptr);
    // Four points were written; the fifth is the first one again, which closes the outline.
    ASSERT_EQ(p->vertices.size(), 5u);
    EXPECT_EQ(p->vertices[2].x, 4);
    EXPECT_EQ(p->vertices[2].y, 3);
    EXPECT_EQ(p->vertices[4].x, 0);
    EXPECT_EQ(p->vertices[4].y, 0);
    // Two points and the repeated first one. This polyline carries an explicit normal of (0, 0,
    // 1), and its x has to stay at 1, unmirrored.
    EXPECT_EQ(db.entities[1]->vertices.size(), 3u);
    EXPECT_EQ(db.entities[1]->vertices[0].x, 1);
}

TEST(DwgConvert, BlockWithLineAndPolylineVertices) {
    DwgFixture fx = Base({0x20});
    // The block's run ends at the SEQEND, not at the polyline, so the walk also meets the three
    // vertices and the SEQEND. They must be absorbed by their polyline: the block is expected to
    // hold two entities, not six.
    fx.objects.push_back(BlockRecord(0x20, "PART", 0x30, 0x35, 2.0));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 0, 0, 0x20));
    // POLYLINE (2D): flags, curve type, widths, thickness, elevation,
    // extrusion; then first vertex, last vertex, SEQEND.
    fx.objects.push_back(Entity(
        15, 0x31,
        [](DwgBitWriter& w) {
            w.BS(0);
            w.BS(0);
            w.BD(0);
            w.BD(0);
            w.BT(0);
            w.BD(0);
            w.BE(0, 0, 1);
        },
        0, 0x20, 256, [](DwgBitWriter& w) {
            // The polyline names its first and last vertex and its SEQEND, while the vertices in
            // turn name the polyline as their owner. Both directions have to agree with the
            // handles given out in the loop below.
            w.H(4, 0x32);
            w.H(4, 0x34);
            w.H(3, 0x35);
        }));
    for (uint32_t i = 0; i < 3; ++i)
        fx.objects.push_back(Entity(
            10, 0x32 + i,
            [i](DwgBitWriter& w) {
                w.RC(0);
                // Places the vertices at (0, 0), (1, 1) and (2, 4), all different, so a lost or
                // reordered vertex shows in the coordinates.
                w.ThreeBD(double(i), double(i * i), 0);
                w.BD(0);
                w.BD(0);
                w.BD(0);
                w.BD(0);
            },
            0, 0x31));
    fx.objects.push_back(Entity(6, 0x35, [](DwgBitWriter&) {}, 0, 0x31));
    fx.objects.push_back(Insert(0x40, 0x20, 10, 10));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.blocks.size(), 1u);
    const mmBlock& b = *db.blocks.begin()->second;
    EXPECT_EQ(b.name, L"PART");
    EXPECT_EQ(b.baseX, 2.0);
    ASSERT_EQ(b.entities.size(), 2u);
    EXPECT_NE(dynamic_cast<mmLine*>(b.entities[0].get()), nullptr);
    auto* poly = dynamic_cast<mmPolyline*>(b.entities[1].get());
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->vertices.size(), 3u);
    // Block entities are held relative to the base point (2, 0).
    EXPECT_EQ(poly->vertices[2].x, 0);
    EXPECT_EQ(poly->vertices[2].y, 4);
    EXPECT_EQ(poly->vertices[0].x, -2);
    // Only the INSERT is in model space.
    ASSERT_EQ(db.entities.size(), 1u);
    auto* ref = dynamic_cast<mmBlockRef*>(db.entities[0].get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->blockName, L"PART");
    // The reference keeps its insertion point as written. The base point is taken off the block's
    // entities only, so subtracting it here too would shift the drawing twice.
    EXPECT_EQ(ref->vertices[0].x, 10);
}

// A block's line on layer "0" by layer takes the colour of the layer its
// INSERT is on (BLUE), and that of layer "0" (red) under an INSERT on "0".
TEST(DwgConvert, LayerZeroOfABlockTakesTheLayerOfItsInsert) {
    constexpr uint32_t kBlue = 0x11;
    DwgFixture fx = Base({0x20});  // layer "0" is red
    fx.objects[1] = TableControl(50, kLayerControl, {kLayer, kBlue});
    fx.objects.push_back(Layer(kBlue, "BLUE", 5));
    fx.objects.push_back(BlockRecord(0x20, "PART", 0x30, 0x30));
    fx.objects.push_back(Line(0x30, 0, 0, 10, 0, 0, 0x20));
    auto insert = [](uint32_t handle, double y, uint32_t layer) {
        return Entity(
            7, handle,
            [=](DwgBitWriter& w) {
                Point3(w, 0, y);
                w.BB(3);
                w.BD(0);
                w.ThreeBD(0, 0, 1);
                w.B(0);
            },
            2, 0, 256, [](DwgBitWriter& w) { w.H(5, 0x20); }, 0, layer);
    };
    fx.objects.push_back(insert(0x40, 0, kBlue));
    fx.objects.push_back(insert(0x41, 5, kLayer));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    const View view = FitView(200, 200, MeasureDrawing(db), 0);
    RecordingCanvas canvas;
    DrawLoop(db, view, canvas);
    const auto strokes = canvas.Of(RecordingCanvas::Op::Stroke);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_FLOAT_EQ(strokes[0]->b, 1);  // on BLUE
    EXPECT_FLOAT_EQ(strokes[0]->r, 0);
    EXPECT_FLOAT_EQ(strokes[1]->r, 1);  // on "0": layer "0"'s red
    EXPECT_FLOAT_EQ(strokes[1]->b, 0);
}

TEST(DwgConvert, Polyline3DDrawsItsVerticesInPlan) {
    // POLYLINE (3D): spline flags, closed flags; first and last vertex,
    // SEQEND. Each VERTEX_3D: flags and its point; the heights drop out.
    struct Case {
        unsigned closedFlags;
        size_t points;  // the first point again when closed
    };
    for (const Case& c : {Case{1, 4}, Case{0, 3}}) {
        DwgFixture fx = Base();
        fx.objects.push_back(Entity(
            16, 0x31,
            [&](DwgBitWriter& w) {
                w.RC(0);
                w.RC(c.closedFlags);
            },
            2, 0, 256, [](DwgBitWriter& w) {
                w.H(4, 0x32);
                w.H(4, 0x34);
                w.H(3, 0x35);
            }));
        for (uint32_t i = 0; i < 3; ++i)
            fx.objects.push_back(Entity(
                11, 0x32 + i,
                [i](DwgBitWriter& w) {
                    w.RC(32);
                    w.ThreeBD(double(i) * 2, double(i * i), 5.0 + i);
                },
                0, 0x31));
        fx.objects.push_back(Entity(6, 0x35, [](DwgBitWriter&) {}, 0, 0x31));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.entities.size(), 1u) << c.closedFlags;
        RecordingCanvas canvas;
        DrawPass pass(db.blocks, db.glyphs);
        db.entities[0]->Draw(canvas, pass, 1.0f, 0, 0);
        ASSERT_EQ(canvas.shapes.size(), 1u);
        ASSERT_EQ(canvas.shapes[0].op, RecordingCanvas::Op::Stroke);
        const auto& line = canvas.shapes[0].placed;
        ASSERT_EQ(line.size(), c.points) << c.closedFlags;
        EXPECT_EQ(line[1].x, 2);
        EXPECT_EQ(line[1].y, 1);
        EXPECT_EQ(line[2].x, 4);
        EXPECT_EQ(line[2].y, 4);
        EXPECT_EQ(line.back().x, c.closedFlags ? 0 : 4);
    }
}

TEST(DwgConvert, ExternalReferenceBlocksReadTheirDrawings) {
    DwgFixture fx = Base({0x20, 0x21, 0x22});
    fx.objects.push_back(BlockRecord(0x20, "PLAN", 0, 0, 1.0, false, "sub\\plan.dxf"));
    fx.objects.push_back(BlockRecord(0x21, "OVER", 0, 0, 0, false, "over.dxf", true));
    // The same file, unloaded in the drawing: not read, nothing drawn.
    fx.objects.push_back(BlockRecord(0x22, "UNL", 0, 0, 0, false, "sub\\plan.dxf", false, true));
    fx.objects.push_back(Insert(0x40, 0x20, 10, 10));
    fx.objects.push_back(Insert(0x41, 0x22, 50, 50));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.externalReferences.size(), 3u);
    EXPECT_FALSE(db.externalReferences[0].unloaded);
    EXPECT_TRUE(db.externalReferences[2].unloaded);
    const ExternalReference& plan = db.externalReferences[0];
    EXPECT_EQ(plan.blockName, L"PLAN");
    EXPECT_EQ(plan.storedPath, L"sub\\plan.dxf");
    EXPECT_FALSE(plan.overlay);
    EXPECT_EQ(plan.baseX, 1.0);
    EXPECT_TRUE(db.externalReferences[1].overlay);

    // The drawing beside the host becomes the block; its base point (1, 0)
    // moves it, the insert places it at (10, 10).
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pv_dwg_xref_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "plan.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n0\n11\n5\n21\n3\n"
                                               "0\nENDSEC\n0\nEOF\n";
    ResolveExternalReferences(db, (dir / "host.dwg").wstring());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(db.externalReferences[0].state, ExternalReference::State::Loaded);
    EXPECT_EQ(db.externalReferences[1].state, ExternalReference::State::Missing);
    EXPECT_EQ(db.externalReferences[2].state, ExternalReference::State::Unloaded);
    EXPECT_TRUE(db.externalReferences[2].foundPath.empty());
    EXPECT_EQ(db.FindBlock(L"UNL"), nullptr);
    // Only the missing one is told: an unloaded one is the drawing's choice.
    const std::vector<std::string> notes = ExternalReferenceNotes(db);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("OVER"), std::string::npos);
    const std::shared_ptr<mmBlock> block = db.FindBlock(L"PLAN");
    ASSERT_TRUE(block);
    ASSERT_EQ(block->entities.size(), 1u);
    RecordingCanvas canvas;
    DrawPass pass(db.blocks, db.glyphs);
    ASSERT_EQ(db.entities.size(), 2u);
    db.entities[1]->Draw(canvas, pass, 1.0f, 0, 0);
    EXPECT_TRUE(canvas.shapes.empty());
    db.entities[0]->Draw(canvas, pass, 1.0f, 0, 0);
    ASSERT_EQ(canvas.shapes.size(), 1u);
    ASSERT_EQ(canvas.shapes[0].placed.size(), 2u);
    EXPECT_NEAR(canvas.shapes[0].placed[0].x, 10, 1e-9);
    EXPECT_NEAR(canvas.shapes[0].placed[0].y, 10, 1e-9);
    EXPECT_NEAR(canvas.shapes[0].placed[1].x, 14, 1e-9);
    EXPECT_NEAR(canvas.shapes[0].placed[1].y, 13, 1e-9);
}

// SELF holds nothing but a reference to itself and could never draw anything, so it goes. OTHER
// stays although the block its INSERT refers to is gone: a reference in a drawing may therefore
// name a block that db.blocks does not hold.
TEST(DwgConvert, BlockHoldingOnlyAnInsertOfItselfIsDropped) {
    DwgFixture fx = Base({0x20, 0x21});
    fx.objects.push_back(BlockRecord(0x20, "SELF", 0x30, 0x30));
    fx.objects.push_back(Insert(0x30, 0x20, 0, 0, 0, 0x20));
    fx.objects.push_back(BlockRecord(0x21, "OTHER", 0x31, 0x31));
    fx.objects.push_back(Insert(0x31, 0x20, 0, 0, 0, 0x21));  // inserts SELF: kept
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.blocks.size(), 1u);
    EXPECT_EQ(db.blocks.begin()->second->name, L"OTHER");
    EXPECT_EQ(db.blocks.begin()->second->entities.size(), 1u);
}

// Two placed blocks and one unplaced, all anonymous. The unplaced one disappears from db.blocks,
// and its line must not turn up among the drawing's entities either.
TEST(DwgConvert, AnonymousBlocksAreDrawnOnlyWhereAnInsertPlacesThem) {
    DwgFixture fx = Base({0x20, 0x21, 0x22});
    fx.objects.push_back(BlockRecord(0x20, "*U", 0x30, 0x30, 0, true));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 0, 0, 0x20));
    fx.objects.push_back(BlockRecord(0x21, "*U", 0x31, 0x31, 0, true));
    fx.objects.push_back(Line(0x31, 0, 0, 2, 0, 0, 0x21));
    fx.objects.push_back(BlockRecord(0x22, "*D", 0x32, 0x32, 0, true));  // placed by nothing
    fx.objects.push_back(Line(0x32, 0, 0, 3, 0, 0, 0x22));
    // The inserts come in the opposite order to the block records, so a lookup that simply took
    // the first "*U" would give the wrong line length for one of them.
    fx.objects.push_back(Insert(0x40, 0x21, 0, 0));
    fx.objects.push_back(Insert(0x41, 0x20, 0, 0));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.blocks.size(), 2u);
    ASSERT_EQ(db.entities.size(), 2u);
    // Each reference finds its own block although both are named "*U".
    for (const auto& e : db.entities) {
        auto* ref = dynamic_cast<mmBlockRef*>(e.get());
        ASSERT_NE(ref, nullptr);
        auto block = db.FindBlock(ref->blockName);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->entities.size(), 1u);
        const double end = block->entities[0]->vertices[1].x;
        // The first entity inserts block 0x21, whose line ends at x = 2; the second inserts 0x20,
        // whose line ends at x = 1.
        EXPECT_EQ(end, e == db.entities[0] ? 2 : 1);
    }
}

TEST(DwgConvert, BlocksSharingOneRunOfEntitiesCostAtMostLinearWork) {
    // 300 block records whose first entity is the same LINE and whose last
    // entity resolves to nothing: each walk would run to the array's end.
    std::vector<uint32_t> records;
    for (uint32_t i = 0; i < 300; ++i) records.push_back(0x1000 + i);
    // The lines take handles from 0x30 to 0x15B and the records from 0x1000 to 0x112B, so 0x7777
    // matches no object.
    DwgFixture fx = Base(records);
    for (uint32_t r : records) fx.objects.push_back(BlockRecord(r, "B" + std::to_string(r), 0x30, 0x7777));
    for (uint32_t i = 0; i < 300; ++i) fx.objects.push_back(Line(0x30 + i, 0, 0, 1, 1, 0, records[0]));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    size_t total = 0;
    for (const auto& b : db.blocks) total += b.second->entities.size();
    const size_t objects = fx.objects.size();
    EXPECT_GE(total, 300u);  // the first walks are whole
    // With 4 objects from Base, 300 records and 300 lines the limit is 4 * 604 + 1024 = 3440
    // entities. Walking each block to the end would give 300 * 300 = 90000.
    EXPECT_LE(total, 4 * objects + 1024);
}

TEST(InfoCommand, BlocksSharingOneRunOfEntitiesAreCountedInLinearWork) {
#ifndef PV_CLI_FILE
    GTEST_SKIP() << "no plotvane command in this build";
#else
    // The drawing of the test above, listed by plotvane --info: its block
    // counts walk the same runs and share the same budget.
    std::vector<uint32_t> records;
    for (uint32_t i = 0; i < 300; ++i) records.push_back(0x1000 + i);
    DwgFixture fx = Base(records);
    for (uint32_t r : records) fx.objects.push_back(BlockRecord(r, "B" + std::to_string(r), 0x30, 0x7777));
    for (uint32_t i = 0; i < 300; ++i) fx.objects.push_back(Line(0x30 + i, 0, 0, 1, 1, 0, records[0]));
    fx.controls[0] = kBlockControl;
    fx.controls[1] = kLayerControl;
    fx.controls[8] = kDimControl;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("plotvane_info_walks_" + std::to_string(getpid()) + ".dwg");
    {
        const std::vector<uint8_t> bytes = fx.Build();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string out;
    if (FILE* pipe = popen(("'" PV_CLI_FILE "' --info '" + path.string() + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << out;
    }
    std::filesystem::remove(path);
    const size_t at = out.find("\nblocks: 300\n");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream lines(out.substr(at + 13));
    size_t total = 0, listed = 0;
    for (std::string name, word; lines >> name;) {
        size_t n = 0;
        ASSERT_TRUE(lines >> n >> word && word == "entities") << name;
        total += n;
        ++listed;
    }
    EXPECT_EQ(listed, 300u);
    EXPECT_GE(total, 300u);  // the first walks are whole
    EXPECT_LE(total, 4 * fx.objects.size() + 1024);
#endif
}

TEST(DwgConvert, TableEntriesListedTwiceMakeOneRecord) {
    // The block control names one record three times, the layer control its
    // layer twice and then a second layer object of the same name.
    DwgFixture fx;
    fx.objects.push_back(TableControl(48, kBlockControl, {0x20, 0x20, 0x20}, true));
    fx.objects.push_back(TableControl(50, kLayerControl, {kLayer, kLayer, 0x11}));
    fx.objects.push_back(TableControl(68, kDimControl, {}));
    fx.objects.push_back(Layer(kLayer, "0", 1));
    fx.objects.push_back(Layer(0x11, "0", 3));
    fx.objects.push_back(BlockRecord(0x20, "PART", 0x30, 0x30));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 0, 0, 0x20));
    fx.objects.push_back(Line(0x31, 0, 0, 2, 2, 2, 0, 256, 0, 0x11));
    fx.objects.push_back(Insert(0x32, 0x20, 5, 5));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.blocks.size(), 1u);
    EXPECT_EQ(db.blocks.begin()->second->entities.size(), 1u);
    // The second layer object of the name replaces the first, as a second
    // DXF record of a name does: every entity of the name takes it.
    ASSERT_EQ(db.layers.size(), 1u);
    ASSERT_EQ(db.entities.size(), 2u);
    EXPECT_EQ(db.entities[0]->layer, 1);
    EXPECT_EQ(db.entities[0]->rgb, PaletteRgb(3));
}

// A layer's lineweight is the index in bits 5 to 9 of its flags: 0.53 mm
// (index 12) draws five pixels wide; the default weight (index 31) one.
TEST(DwgConvert, LayersTakeTheLineweightOfTheirFlags) {
    DwgFixture fx;
    fx.release = kDwgR2000;
    fx.objects.push_back(TableControl(48, kBlockControl, {}, true));
    fx.objects.push_back(TableControl(50, kLayerControl, {kLayer, 0x11}));
    fx.objects.push_back(TableControl(68, kDimControl, {}));
    // 31 << 5 = 992 holds just the lineweight index and leaves the frozen and off bits clear; the
    // same goes for 12 << 5 = 384 on the next layer.
    fx.objects.push_back(Layer(kLayer, "0", 1, 31u << 5));
    fx.objects.push_back(Layer(0x11, "WIDE", 3, 12u << 5));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 1, 2, 0, 256, 0, kLayer));
    fx.objects.push_back(Line(0x31, 0, 0, 2, 2, 2, 0, 256, 0, 0x11));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    EXPECT_EQ(db.entities[0]->lineWidth, 1u);
    EXPECT_EQ(db.entities[1]->lineWidth, 5u);
}

namespace {

// R2004 forms of the table objects and entities the next test needs.
FixtureObject R2004Control(unsigned type, uint32_t handle, const std::vector<uint32_t>& entries) {
    // Unlike TableControl, this form has no extension dictionary reference after the owner.
    // Writing one would make the reader take it for the first entry and shift the rest.
    DwgBitWriter w(kDwgR2004);
    w.BS(type);
    dwgtest::WriteObjectCommon(w, handle);
    if (type == 48) w.BL(uint32_t(entries.size()));
    else w.BS(unsigned(entries.size()));
    w.H(4, 0);
    for (uint32_t e : entries) w.H(2, e);
    if (type == 48) {
        w.H(3, 0);
        w.H(3, 0);
    }
    return {w.bytes, handle};
}

// Same fields as Layer, but without the extension dictionary reference. The layer is on and
// thawed, and its last three references (external reference block, plot style, line type) are
// null.
FixtureObject R2004Layer(uint32_t handle, const std::string& name, unsigned color) {
    DwgBitWriter w(kDwgR2004);
    w.BS(51);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    w.BS(0);
    w.CMC(color);
    w.H(4, kLayerControl);
    w.H(5, 0);
    w.H(5, 0);
    w.H(5, 0);
    return {w.bytes, handle};
}

// From R2004 on a block lists the entities it owns one by one instead of naming a first and a
// last. The count is written among the fields and the handles among the references, so both have
// to come from the same list.
FixtureObject R2004BlockRecord(uint32_t handle, const std::string& name, const std::vector<uint32_t>& owned) {
    DwgBitWriter w(kDwgR2004);
    w.BS(49);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    for (int i = 0; i < 6; ++i) w.B(0);  // dependent .. loaded
    w.BL(uint32_t(owned.size()));
    w.ThreeBD(0, 0, 0);
    w.T("");
    w.RC(0);  // no inserts
    w.T("");
    w.BL(0);
    w.H(4, kBlockControl);
    w.H(5, 0);  // null reference
    w.H(3, 0);  // BLOCK entity
    for (uint32_t o : owned) w.H(4, o);
    w.H(3, 0);  // ENDBLK
    w.H(5, 0);  // layout
    return {w.bytes, handle};
}

// LINE (0,0)-(1,1), or an INSERT of `block` at (5, 5).
FixtureObject R2004Entity(uint32_t handle, unsigned mode, uint32_t owner, uint32_t block = 0) {
    // A `block` of 0 selects the line, so one helper serves both kinds of entity. Its references
    // are the owner (mode 0 only), the layer and, for an INSERT, the block header.
    DwgBitWriter w(kDwgR2004);
    w.BS(block ? 7 : 19);
    dwgtest::WriteEntityCommon(w, handle, mode);
    if (block) {
        w.ThreeBD(5, 5, 0);
        w.BB(3);
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.B(0);
    } else {
        w.B(1);
        w.RD(0);
        w.BB(3);
        w.RD(1);
        w.RD(0);
        w.BB(3);
        w.RD(1);
        w.BT(0);
        w.BE(0, 0, 1);
    }
    // Only the owner depends on the mode. In contrast to the R2000 helper, no extension dictionary
    // reference comes between owner and layer.
    if (mode == 0) w.H(4, owner);
    w.H(5, kLayer);
    if (block) w.H(5, block);
    return {w.bytes, handle};
}

}  // namespace

TEST(DwgConvert, R2004BlockOwningOneEntityOverAndOverSharesTheWalkBudget) {
    DwgFixture fx;
    fx.release = kDwgR2004;
    fx.objects.push_back(R2004Control(48, kBlockControl, {0x20, 0x21}));
    fx.objects.push_back(R2004Control(50, kLayerControl, {kLayer}));
    fx.objects.push_back(R2004Control(68, kDimControl, {}));
    fx.objects.push_back(R2004Layer(kLayer, "0", 5));
    fx.objects.push_back(R2004BlockRecord(0x20, "ONE", {0x30}));
    fx.objects.push_back(R2004BlockRecord(0x21, "MANY", std::vector<uint32_t>(6000, 0x31)));
    fx.objects.push_back(R2004Entity(0x30, 0, 0x20));
    fx.objects.push_back(R2004Entity(0x31, 0, 0x21));
    fx.objects.push_back(R2004Entity(0x40, 2, 0, 0x20));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.blocks.size(), 2u);
    // Blocks are keyed by their place in the block control, so 0 is ONE and 1 is MANY. ONE is
    // walked first and has to be complete, whatever MANY uses up afterwards.
    const mmBlock& one = *db.blocks.at(0);
    EXPECT_EQ(one.name, L"ONE");
    ASSERT_EQ(one.entities.size(), 1u);
    EXPECT_NE(dynamic_cast<mmLine*>(one.entities[0].get()), nullptr);
    // The entities a drawing's blocks take stay linear in its objects.
    const size_t many = db.blocks.at(1)->entities.size();
    EXPECT_GE(many, 1u);
    // Nine objects allow 4 * 9 + 1024 = 1060 entities, far below the 6000 listed.
    EXPECT_LE(many, 4 * fx.objects.size() + 1024);
    ASSERT_EQ(db.entities.size(), 1u);
    auto* ref = dynamic_cast<mmBlockRef*>(db.entities[0].get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->blockName, L"ONE");
    EXPECT_EQ(ref->rgb, PaletteRgb(5));
}

TEST(DwgConvert, PaperSpaceStandsInForAnEmptyModelSpace) {
    DwgFixture fx = Base();
    // Mode 1 puts the line in paper space. With nothing in model space, it is what the drawing
    // shows.
    fx.objects.push_back(Line(0x30, 0, 0, 1, 1, 1));
    DrawingDatabase paperOnly;
    ASSERT_TRUE(Convert(fx, paperOnly));
    EXPECT_EQ(paperOnly.entities.size(), 1u);
    DwgFixture both = Base();
    both.objects.push_back(Line(0x30, 0, 0, 1, 1, 1));
    both.objects.push_back(Line(0x31, 0, 0, 2, 2, 2));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(both, db));
    ASSERT_EQ(db.entities.size(), 1u);
    // The model space line ends at x = 2 and the paper space line at x = 1, so this value tells
    // which of the two was kept.
    EXPECT_EQ(db.entities[0]->vertices[1].x, 2);
}

namespace {

// Flag 1 in the last field makes an attribute invisible. The owner is the INSERT, so these objects
// have mode 0 and enter the drawing through that INSERT, not by themselves.
FixtureObject Attrib(uint32_t handle, uint32_t insert, const std::string& value, unsigned flags) {
    return Entity(
        2, handle,
        [=](DwgBitWriter& w) {
            w.RC(0xFF);  // only insertion, extrusion, thickness, height, text
            w.RD(1);
            w.RD(2);
            w.BE(0, 0, 1);
            w.BT(0);
            w.RD(2.5);
            w.T(value);
            w.T("TAG");
            w.BS(0);
            w.RC(flags);
        },
        0, insert, 256, [](DwgBitWriter& w) { w.H(5, 0); });  // text style
}

}  // namespace

TEST(DwgConvert, VisibleAttributesOfAModelSpaceInsertBecomeTexts) {
    DwgFixture fx = Base({0x20});
    fx.objects.push_back(BlockRecord(0x20, "TAGGED", 0x30, 0x30));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 0, 0, 0x20));
    fx.objects.push_back(Entity(
        7, 0x40,
        [](DwgBitWriter& w) {
            w.ThreeBD(5, 5, 0);
            w.BB(3);
            w.BD(0);
            w.ThreeBD(0, 0, 1);
            // Setting this bit obliges the INSERT to carry three more references after the block
            // header: first attribute, last attribute and SEQEND. The Insert helper writes 0 and
            // omits them, which is why this one is built by hand.
            w.B(1);  // has attributes
        },
        2, 0, 256, [](DwgBitWriter& w) {
            w.H(5, 0x20);  // block header
            w.H(4, 0x41);  // first attribute
            w.H(4, 0x42);  // last attribute
            w.H(3, 0x43);  // SEQEND
        }));
    fx.objects.push_back(Attrib(0x41, 0x40, "REV-7", 0));
    fx.objects.push_back(Attrib(0x42, 0x40, "HIDDEN", 1));
    fx.objects.push_back(Entity(6, 0x43, [](DwgBitWriter&) {}, 0, 0x40));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    // The reference and one text. The attribute with flag 1 must not appear.
    ASSERT_EQ(db.entities.size(), 2u);
    EXPECT_NE(dynamic_cast<mmBlockRef*>(db.entities[0].get()), nullptr);
    auto* t = dynamic_cast<mmText*>(db.entities[1].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CodePointsToUtf8(t->text), "REV-7");
    EXPECT_EQ(t->height, 2.5);
    // The attribute's point is already in drawing coordinates: it stays at x = 1 and is not moved
    // by the INSERT at (5, 5).
    EXPECT_EQ(t->vertices[0].x, 1);
}

// A TEXT in model space: insertion (1, 2), height 2.5, the text's bytes,
// the extrusion (0, 0, ez).
FixtureObject TextObject(uint32_t handle, const std::string& value, double ez = 1) {
    // Differs from Attrib in having no tag or flags, and in lying in model space directly. The
    // null text style leaves the text with its own height and default proportions.
    return Entity(
        1, handle,
        [=](DwgBitWriter& w) {
            w.RC(0xFF);  // only insertion, extrusion, thickness, height, text
            w.RD(1);
            w.RD(2);
            w.BE(0, 0, ez);
            w.BT(0);
            w.RD(2.5);
            w.T(value);
        },
        2, 0, 256, [](DwgBitWriter& w) { w.H(5, 0); });  // text style
}

TEST(DwgConvert, TextsDecodeInTheHeadersCodePage) {
    const struct {
        uint16_t codePage;
        // Raw bytes in the case's code page. A hex escape swallows every hex digit behind it, so
        // in a new case the character after an escape must not be one: here a space follows \xE9
        // and a full stop follows \xEC.
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {39, "\xD6\xD0\xCE\xC4", U"\u4E2D\u6587"},           // ANSI_936
        {29, "\xC8\xE7\xEC.", U"\u0418\u0437\u043C."},       // ANSI_1251
        {30, "caf\xE9 %%c5", U"caf\u00E9 \u00D85"},            // ANSI_1252 and a special code
        {41, "\xA4\xA4", U"\u4E2D"},                          // ANSI_950
    };
    for (const auto& k : cases) {
        DwgFixture fx = Base();
        // The code page goes into the file header, and it is the only thing that tells the reader
        // how to decode the bytes; the text object itself does not name one.
        fx.codePage = k.codePage;
        fx.objects.push_back(TextObject(0x30, k.bytes));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.entities.size(), 1u);
        auto* t = dynamic_cast<mmText*>(db.entities[0].get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, k.text) << k.codePage;
        for (char32_t c : t->text) {
            // Characters below 0x500 (Latin and Cyrillic here) must have a real glyph. For the
            // Chinese ones that is demanded only where the system has a face containing them, so
            // the test also runs on machines without one.
            if (GlyphSource::OpenFallback(c, {}) || c < 0x500) {
                EXPECT_FALSE(db.glyphs.IsMissingBox(db.glyphs.Find(c))) << k.codePage;
            }
        }
    }
}

TEST(DwgConvert, ChineseTextDrawsTheFallbackFacesGlyphs) {
    if (!GlyphSource::OpenFallback(0x4E2D, {})) GTEST_SKIP() << "no face with Chinese characters is installed";
    DwgFixture fx = Base();
    fx.codePage = 39;
    fx.objects.push_back(TextObject(0x30, "\xD6\xD0"));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    auto bmp = RenderDrawing(db, 300, 0, false);
    ASSERT_TRUE(bmp);
    // The ink of the character: wider than a stroke, with its vertical
    // stroke through the middle of its box (an empty box would be hollow).
    int minX = bmp->width, maxX = -1, minY = bmp->height, maxY = -1;
    auto ink = [&](int x, int y) {
        const uint8_t* p = bmp->PixelFromTop(x, y);
        // The text has the layer's red, which contains no blue, and the first byte of a pixel is
        // blue. A low value there separates the ink from the white background.
        return p[0] < 160;
    };
    for (int y = 0; y < bmp->height; ++y)
        for (int x = 0; x < bmp->width; ++x)
            if (ink(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxX - minX, 100);
    EXPECT_TRUE(ink((minX + maxX) / 2, (minY + maxY) / 2));
}

TEST(DwgConvert, MTextFormattingCodesAreRemoved) {
    auto strip = [](const char* s) { return CodePointsToUtf8(StripMTextFormatting(Utf8ToCodePoints(s))); };
    // Covers three rules at once: braces vanish, a font code is dropped up to and including its
    // semicolon, and \P becomes a line break.
    EXPECT_EQ(strip("{\\fArial|b0;Hello\\PWorld}"), "Hello\nWorld");
    EXPECT_EQ(strip("a\\Lb"), "ab");      // no semicolon: the code and one letter
    EXPECT_EQ(strip("end\\"), "end");     // a lone backslash at the end
    // \H2.5; goes up to its semicolon, while \p finds none behind it and loses just the backslash
    // and the letter, so Y survives.
    EXPECT_EQ(strip("\\H2.5;x\\pY"), "xY");
}

TEST(DwgConvert, ClockwiseHatchArcEdgeMatchesTheDxfConversion) {
    // (0,0) -> (10,0), then clockwise round the centre (10,5) through (5,5)
    // to (10,10), then back along the top and the left side; the arc's angles
    // are stored mirrored, as the DXF form stores them.
    DwgFixture fx = Base();
    fx.classes.push_back({500, "HATCH"});
    fx.objects.push_back(Entity(500, 0x30, [&](DwgBitWriter& w) {
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.T("SOLID");
        w.B(1);
        w.B(0);
        w.BL(1);  // one edge path of four edges
        w.BL(1);
        w.BL(4);
        auto line = [&](double x1, double y1, double x2, double y2) {
            w.RC(1);
            w.RD(x1);
            w.RD(y1);
            w.RD(x2);
            w.RD(y2);
        };
        line(0, 0, 10, 0);
        w.RC(2);
        w.RD(10);
        w.RD(5);
        w.BD(5);
        w.BD(kPi / 2);
        w.BD(3 * kPi / 2);
        w.B(0);  // clockwise
        line(10, 10, 0, 10);
        line(0, 10, 0, 0);
        w.BL(0);  // no boundary objects
        w.BS(0);
        w.BS(1);
        w.BL(0);  // no seeds
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    const EntityPtr fromDwg = db.entities[0];
    ASSERT_EQ(fromDwg->type, TypeCode::Hatch);

    DxfEntityRecord record;
    DxfHatchPath path;
    auto line = [&](double x1, double y1, double x2, double y2) {
        DxfHatchEdge e;
        e.type = DxfEdgeType::Line;
        e.startX = x1, e.startY = y1, e.endX = x2, e.endY = y2;
        path.edges.push_back(e);
    };
    line(0, 0, 10, 0);
    DxfHatchEdge arc;
    arc.type = DxfEdgeType::Arc;
    arc.centerX = 10, arc.centerY = 5, arc.radius = 5, arc.startAngle = 90, arc.endAngle = 270;
    arc.counterclockwise = false;
    path.edges.push_back(arc);
    line(10, 10, 0, 10);
    line(0, 10, 0, 0);
    record.hatch.paths.push_back(path);
    DrawingDatabase dxfDrawing;
    dxfDrawing.ResetDrawing(false, false);
    const EntityPtr fromDxf = ConvertDxfHatch(record, mmObject(), DxfDestination{dxfDrawing, nullptr});
    ASSERT_TRUE(fromDxf);

    const auto& a = static_cast<const mmHatch&>(*fromDwg);
    const auto& b = static_cast<const mmHatch&>(*fromDxf);
    ASSERT_EQ(a.loops.size(), 1u);
    ASSERT_EQ(b.loops.size(), 1u);
    ASSERT_EQ(a.loops[0].size(), b.loops[0].size());
    for (size_t i = 0; i < a.loops[0].size(); ++i) {
        const mmObject& ea = *a.loops[0][i];
        const mmObject& eb = *b.loops[0][i];
        EXPECT_EQ(ea.type, eb.type) << i;
        ASSERT_EQ(ea.vertices.size(), eb.vertices.size()) << i;
        for (size_t k = 0; k < ea.vertices.size(); ++k) {
            EXPECT_NEAR(ea.vertices[k].x + a.AnchorX(), eb.vertices[k].x + b.AnchorX(), 1e-9) << i << "/" << k;
            EXPECT_NEAR(ea.vertices[k].y + a.AnchorY(), eb.vertices[k].y + b.AnchorY(), 1e-9) << i << "/" << k;
        }
    }
    // The arc bulges into the square: the hatch reaches no further than x = 10.
    EXPECT_NEAR(a.extents.maxX, 10, 1e-9);
}

namespace {

// A dimension of object type 21 (rotated linear), 23 (angular from three
// points, its arc through (arcX, arcY)), 25 (radius) or 26 (diameter), drawn
// by `block` (0: none).
FixtureObject Dimension(uint32_t handle, unsigned type, uint32_t block, double rotation = 0, double arcX = 50,
                        double arcY = 50) {
    // The first part is common to the dimension types and must be complete before the points,
    // whose number and meaning depend on the type. References are the style, left null, and the
    // block.
    auto fields = [=](DwgBitWriter& w) {
        w.ThreeBD(0, 0, 1);  // extrusion
        w.RD(50);            // text midpoint
        w.RD(50);
        w.BD(0);   // elevation
        w.RC(0);   // flags
        w.T("");   // user text
        w.BD(0);   // text rotation
        w.BD(0);   // horizontal direction
        w.ThreeBD(1, 1, 1);
        w.BD(0);   // insertion rotation
        w.BS(5);   // attachment
        w.BS(1);
        w.BD(1);
        // The stored measurement is 0, so a text such as "30" or "R30" can only have been computed
        // from the points below.
        w.BD(0);   // actual measurement
        w.RD(0);   // point 12
        w.RD(0);
        if (type == 21) {
            // The extension line origins lie at x = 10 and x = 40, so a dimension line of rotation
            // 0 measures 30.
            Point3(w, 10, 10);  // 13
            Point3(w, 40, 10);  // 14
            Point3(w, 10, 30);  // 10, on the first extension line
            w.BD(0);
            w.BD(rotation);
        } else if (type == 25 || type == 26) {
            // From the centre (50, 50) to (80, 50) is a radius of 30; from the far side (20, 50)
            // to (80, 50) is a diameter of 60.
            Point3(w, type == 25 ? 50 : 20, 50);  // 10: the centre, or the far side
            Point3(w, 80, 50);                    // 15: on the curve
            w.BD(0);                              // leader length
        } else {
            // The arc's point comes first, then the two points on the legs, (80, 50) and (50, 80),
            // and last the vertex (50, 50). With the default arguments the arc's point falls on
            // the vertex, which leaves no radius to draw an arc with.
            Point3(w, arcX, arcY);
            Point3(w, 80, 50);
            Point3(w, 50, 80);
            Point3(w, 50, 50);
        }
    };
    return Entity(type, handle, fields, 2, 0, 256, [=](DwgBitWriter& w) {
        w.H(5, 0);  // style
        w.H(5, block);
    });
}

}  // namespace

TEST(DwgConvert, DimensionsDrawTheirAnonymousBlocks) {
    DwgFixture fx = Base({0x20, 0x21});
    fx.objects.push_back(BlockRecord(0x20, "*D", 0x30, 0x30, 0, true));
    fx.objects.push_back(Line(0x30, 46, 46, 54, 54, 0, 0x20));
    fx.objects.push_back(BlockRecord(0x21, "*D", 0x31, 0x31, 0, true));  // drawn by nothing
    fx.objects.push_back(Line(0x31, 0, 0, 3, 0, 0, 0x21));
    fx.objects.push_back(Dimension(0x40, 23, 0x20));
    fx.objects.push_back(Dimension(0x41, 23, 0));  // no block, its arc's point on its vertex: nothing
    fx.objects.push_back(Dimension(0x42, 21, 0));  // generated
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    // Block 0x21 is anonymous and used by no dimension or INSERT, so it is dropped, while 0x20
    // survives because dimension 0x40 names it.
    ASSERT_EQ(db.blocks.size(), 1u);
    // Three dimensions go in and two come out. The angular one without a block has no arc to
    // build, whereas the linear one has all it needs to generate its own parts.
    ASSERT_EQ(db.entities.size(), 2u);
    auto* angular = dynamic_cast<mmDimension*>(db.entities[0].get());
    auto* linear = dynamic_cast<mmDimension*>(db.entities[1].get());
    ASSERT_TRUE(angular && linear);
    EXPECT_EQ(angular->dimType, 5);
    // The names are compared with each other and not with "*D", since the conversion is free to
    // rename an anonymous block as long as the reference follows.
    EXPECT_EQ(angular->blockRef.blockName, db.blocks.begin()->second->name);
    EXPECT_FALSE(linear->HasBlock());
    EXPECT_EQ(CodePointsToUtf8(linear->dimText.text), "30");  // projected on the line of rotation 0
    // Rendering has to come before the checks below: it is the drawing of the block that gives
    // this dimension its extents, here those of the line from (46, 46) to (54, 54).
    ASSERT_TRUE(RenderDrawing(db, 200, 0, false));
    EXPECT_TRUE(angular->visible);
    EXPECT_NEAR(angular->extents.minX, 46, 1e-6);
    EXPECT_NEAR(angular->extents.maxY, 54, 1e-6);
}

TEST(DwgConvert, CurveDimensionsWithoutBlocksGenerateTheirParts) {
    DwgFixture fx = Base({});
    fx.objects.push_back(Dimension(0x40, 23, 0, 0, 30, 30));  // about (50, 50), through (30, 30)
    fx.objects.push_back(Dimension(0x41, 25, 0));
    fx.objects.push_back(Dimension(0x42, 26, 0));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);
    // The legs point right and up from (50, 50), which is 90 degrees. The arc passes through (30,
    // 30), on the other side, so it measures 360 - 90 = 270. The other two texts carry the signs
    // for radius and diameter before 30 and 60.
    const char* texts[] = {"270\u00B0", "R30", "\u00D860"};
    for (size_t i = 0; i < 3; ++i) {
        auto* d = dynamic_cast<mmDimension*>(db.entities[i].get());
        ASSERT_TRUE(d);
        SCOPED_TRACE(d->dimType);
        EXPECT_TRUE(d->PartsMade());
        EXPECT_EQ(CodePointsToUtf8(d->dimText.text), texts[i]);
    }
    const auto* angle = static_cast<mmDimension*>(db.entities[0].get());
    // The radius is the distance from the vertex (50, 50) to the arc's point (30, 30), about
    // 28.28.
    EXPECT_NEAR(angle->dimArc.radius, std::hypot(20, 20), 1e-9);
    ASSERT_TRUE(RenderDrawing(db, 200, 0, false));
    for (const EntityPtr& e : db.entities) EXPECT_TRUE(e->visible && e->extents.minX < e->extents.maxX);
}

TEST(DwgConvert, LeadersKeepTheirPathAndArrowhead) {
    auto leader = [](uint32_t handle, bool arrowhead, double ez = 1) {
        // The point count has to match the three points written after the BS values. Annotation
        // and style are null references, so the path and the arrowhead flag alone decide what is
        // drawn.
        auto fields = [=](DwgBitWriter& w) {
            w.B(0);
            w.BS(3);  // no annotation
            w.BS(0);  // straight
            w.BL(3);
            w.ThreeBD(0, 0, 0);
            w.ThreeBD(10, 10, 0);
            w.ThreeBD(20, 10, 0);
            w.ThreeBD(0, 0, 0);  // end point projection
            w.ThreeBD(0, 0, ez);  // extrusion
            w.ThreeBD(1, 0, 0);   // x direction
            w.ThreeBD(0, 0, 0);  // offset to the block insertion point
            w.ThreeBD(0, 0, 0);  // offset to the annotation
            w.BD(1);             // box height
            w.BD(1);             // box width
            w.B(1);              // hook line on the x direction
            w.B(arrowhead);
            w.BS(0);
            w.B(0);
            w.B(0);
        };
        return Entity(45, handle, fields, 2, 0, 256, [](DwgBitWriter& w) {
            w.H(5, 0);  // annotation
            w.H(5, 0);  // style
        });
    };
    DwgFixture fx = Base();
    fx.objects.push_back(leader(0x30, true));
    fx.objects.push_back(leader(0x31, false));
    fx.objects.push_back(leader(0x32, true, -1));  // its points are in world coordinates all the same
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);
    // Had the extrusion of -1 been applied to the points, the leader would run from x = -20 to 0.
    // Leaders differ here from circles, texts and inserts.
    EXPECT_EQ(db.entities[2]->extents.maxX, 20);
    auto* with = dynamic_cast<mmLeader*>(db.entities[0].get());
    auto* without = dynamic_cast<mmLeader*>(db.entities[1].get());
    ASSERT_TRUE(with && without);
    EXPECT_EQ(with->PathCount(), 3u);
    EXPECT_TRUE(with->HasArrowhead());
    EXPECT_FALSE(without->HasArrowhead());
    EXPECT_EQ(with->extents.maxX, 20);
}

TEST(DwgConvert, WipeoutsAndImagesOfTheirClasses) {
    // A wipeout of class 500 and an image of class 501, each a 40 by 40
    // square with its corner at (30, 30); the image's picture (a 1 x 1 PNG
    // of red) named by an IMAGEDEF (class 502).
    const std::filesystem::path picture = std::filesystem::temp_directory_path() /
                                          ("pv_dwg_image_" + std::to_string(getpid()) + ".png");
    {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = png.height = 1;
        png.format = PNG_FORMAT_RGB;
        const uint8_t red[3] = {255, 0, 0};
        ASSERT_TRUE(png_image_write_to_file(&png, picture.c_str(), 0, red, 0, nullptr));
    }
    auto image = [](uint32_t handle, unsigned type, bool polygon) {
        auto fields = [=](DwgBitWriter& w) {
            w.BL(0);
            w.ThreeBD(30, 30, 0);
            w.ThreeBD(40, 0, 0);
            w.ThreeBD(0, 40, 0);
            w.RD(1);
            w.RD(1);
            w.BS(7);
            w.B(1);
            w.RC(50);
            w.RC(50);
            w.RC(0);
            w.BS(polygon ? 2 : 1);
            if (polygon) w.BL(3);
            w.RD(-0.5);
            w.RD(-0.5);
            w.RD(0.5);
            w.RD(0.5);
            if (polygon) {
                w.RD(-0.5);
                w.RD(0.5);
            }
        };
        if (type == 500) return Entity(type, handle, fields);
        // The image's definition and its reactor.
        return Entity(type, handle, fields, 2, 0, 256, [](DwgBitWriter& w) {
            w.H(5, 0x33);
            w.H(3, 0);
        });
    };
    auto imageDef = [&](uint32_t handle) {
        DwgBitWriter w(kDwgR2000);
        w.BS(502);
        dwgtest::WriteObjectCommon(w, handle);
        w.BL(0);
        w.RD(1);
        w.RD(1);
        w.T(picture.string());
        w.B(1);
        w.RC(0);
        w.RD(1);
        w.RD(1);
        w.H(4, 0);
        w.H(3, 0);
        return dwgtest::FixtureObject{w.bytes, handle};
    };
    DwgFixture fx = Base();
    fx.classes.push_back(dwgtest::FixtureClass{500, "WIPEOUT"});
    fx.classes.push_back(dwgtest::FixtureClass{501, "IMAGE"});
    fx.classes.push_back(dwgtest::FixtureClass{502, "IMAGEDEF"});
    fx.objects.push_back(Line(0x30, 10, 50, 90, 50));
    fx.objects.push_back(image(0x31, 500, false));
    fx.objects.push_back(image(0x32, 501, true));
    fx.objects.push_back(imageDef(0x33));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    std::filesystem::remove(picture);
    ASSERT_EQ(db.entities.size(), 3u);
    EXPECT_EQ(db.entities[1]->type, TypeCode::Wipeout);
    EXPECT_EQ(db.entities[1]->vertices.size(), 4u);
    EXPECT_EQ(db.entities[1]->extents.minX, 30);
    EXPECT_EQ(db.entities[1]->extents.maxY, 70);
    EXPECT_EQ(db.entities[2]->type, TypeCode::Image);
    EXPECT_EQ(db.entities[2]->vertices.size(), 4u);  // its frame: a closed triangle
    const auto* shown = static_cast<const mmImage*>(db.entities[2].get());
    ASSERT_TRUE(shown->picture);
    EXPECT_EQ(shown->picture->width, 1u);
    EXPECT_EQ(shown->picture->rgba[0], 255);
    auto bitmap = RenderDrawing(db, 200, 0, false);
    ASSERT_TRUE(bitmap);
    // The triangle (half the 40 x 40 square) shows the picture's red.
    size_t red = 0;
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x) {
            const uint8_t* p = bitmap->PixelFromTop(x, y);
            red += p[2] == 255 && p[1] == 0 && p[0] == 0;
        }
    EXPECT_GT(red, size_t(bitmap->width) * bitmap->height / 10);
    // The line (y = 50, the middle rows) is hidden inside the wipeout only
    // (where the image's triangle does not lie over it: x 50 to 70).
    auto inked = [&](int x) {
        for (int row = bitmap->height / 2 - 2; row <= bitmap->height / 2 + 2; ++row) {
            const uint8_t* p = bitmap->PixelFromTop(x, row);
            if (p[0] < 128 || p[1] < 128 || p[2] < 128) return 1;
        }
        return 0;
    };
    int outside = 0, inside = 0;
    for (int x = 0; x < bitmap->width; ++x) {
        const double drawingX = 10 + 80.0 * (x + 0.5) / bitmap->width;  // near enough: the frame adds 5%
        if (drawingX < 25) outside += inked(x);
        // (the image's frame crosses the line at x = 50)
        if (drawingX > 54 && drawingX < 66) inside += inked(x);
    }
    EXPECT_GT(outside, 5);
    EXPECT_EQ(inside, 0);
}

TEST(DwgConvert, EllipsesAndEllipticHatchEdgesAreDrawn) {
    DwgFixture fx = Base();
    // An upper half ellipse seen from below: it lies below its major axis.
    fx.objects.push_back(Entity(35, 0x30, [&](DwgBitWriter& w) {
        w.ThreeBD(0, 0, 0);
        w.ThreeBD(10, 0, 0);
        w.ThreeBD(0, 0, -1);
        w.BD(0.5);
        w.BD(0);
        w.BD(kPi);
    }));
    fx.classes.push_back({500, "HATCH"});
    fx.objects.push_back(Entity(500, 0x31, [&](DwgBitWriter& w) {
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.T("SOLID");
        w.B(1);
        w.B(0);
        w.BL(1);  // one edge path of one whole ellipse
        w.BL(1);
        w.BL(1);
        w.RC(3);
        w.RD(30);
        w.RD(0);
        w.RD(0);
        w.RD(4);
        w.BD(0.25);
        w.BD(0);
        w.BD(2 * kPi);
        w.B(1);
        w.BL(0);
        w.BS(0);
        w.BS(1);
        w.BL(0);
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    const mmObject& e = *db.entities[0];
    ASSERT_EQ(e.type, TypeCode::Ellipse);
    EXPECT_NEAR(e.extents.minX, -10, 1e-9);
    EXPECT_NEAR(e.extents.maxX, 10, 1e-9);
    EXPECT_NEAR(e.extents.minY, -5, 1e-9);
    EXPECT_NEAR(e.extents.maxY, 0, 1e-9);
    const mmObject& h = *db.entities[1];
    ASSERT_EQ(h.type, TypeCode::Hatch);
    EXPECT_NEAR(h.extents.minX, 29, 1e-9);
    EXPECT_NEAR(h.extents.maxX, 31, 1e-9);
    EXPECT_NEAR(h.extents.minY, -4, 1e-9);
    EXPECT_NEAR(h.extents.maxY, 4, 1e-9);
}

TEST(DwgConvert, FrozenAndOffLayersHideTheirEntities) {
    // Writes a layer of colour 3 whose flags are the point of the test: 1 is frozen, 2 is off.
    auto layer = [](uint32_t handle, const std::string& name, unsigned flags) {
        DwgBitWriter w(kDwgR2000);
        w.BS(51);
        dwgtest::WriteObjectCommon(w, handle);
        w.T(name);
        w.B(0);
        w.BS(0);
        w.B(0);
        w.BS(flags);
        w.CMC(3);
        w.H(4, kLayerControl);
        w.H(3, 0);
        w.H(5, 0);
        w.H(5, 0);
        w.H(5, 0);
        return FixtureObject{w.bytes, handle};
    };
    DwgFixture fx;
    fx.release = kDwgR2000;
    fx.objects.push_back(TableControl(48, kBlockControl, {}, true));
    fx.objects.push_back(TableControl(50, kLayerControl, {kLayer, 0x11, 0x12}));
    fx.objects.push_back(TableControl(68, kDimControl, {}));
    fx.objects.push_back(Layer(kLayer, "0", 1));
    fx.objects.push_back(layer(0x11, "FROZEN", 1));
    fx.objects.push_back(layer(0x12, "OFF", 2));
    fx.objects.push_back(Line(0x30, 0, 0, 1, 1));
    fx.objects.push_back(Line(0x31, 0, 0, 1, 1, 2, 0, 256, 0, 0x11));
    fx.objects.push_back(Line(0x32, 0, 0, 1, 1, 2, 0, 256, 0, 0x12));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    // All three lines are kept. Hiding is recorded in `visible`, so the entities of a hidden layer
    // still exist in the drawing.
    ASSERT_EQ(db.entities.size(), 3u);
    EXPECT_EQ(db.entities[0]->visible, 1);
    EXPECT_EQ(db.entities[1]->visible, 0) << "frozen";
    EXPECT_EQ(db.entities[2]->visible, 0) << "off";
}

TEST(DwgConvert, LwPolylineBulgesAndWidthsBecomeArcsAndBands) {
    // (0, 0) -> (10, 0) with bulge 1 and widths 0.5 to 1.5, then a straight
    // segment to (10, 5) of the constant width 2.
    DwgFixture fx = Base();
    fx.objects.push_back(Entity(77, 0x30, [](DwgBitWriter& w) {
        // Flag 4 announces the constant width, 16 the bulge count and 32 the width count. Each
        // count that is announced has to be written before the points, and the values themselves
        // follow after the points.
        w.BS(4 | 16 | 32);
        w.BD(2);   // constant width
        w.BL(3);   // points
        w.BL(1);   // bulges
        w.BL(1);   // widths
        w.RD(0);
        w.RD(0);
        w.BB(3);
        w.RD(10);
        w.BB(3);
        w.RD(0);
        w.BB(3);
        w.RD(10);
        w.BB(3);
        w.RD(5);
        // Only the first segment gets a bulge and a pair of widths. The second has to fall back to
        // bulge 0 and to the constant width 2, which the checks on index 1 confirm.
        w.BD(1);
        w.BD(0.5);
        w.BD(1.5);
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    auto* p = dynamic_cast<mmPolyline2D*>(db.entities[0].get());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertices.size(), 3u);
    // An open polyline of three points has two segments, so bulges and widths come in twos.
    ASSERT_EQ(p->bulges.size(), 2u);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. Being
    // positive it runs counterclockwise: from (0, 0) to (10, 0) that is the lower half circle
    // round (5, 0) with radius 5.
    EXPECT_EQ(p->bulges[0], 1);
    EXPECT_EQ(p->bulges[1], 0);
    ASSERT_EQ(p->startWidths.size(), 2u);
    EXPECT_EQ(p->startWidths[0], 0.5f);
    EXPECT_EQ(p->endWidths[0], 1.5f);
    EXPECT_EQ(p->startWidths[1], 2.0f);
    // The half circle below the chord reaches y = -5.
    EXPECT_NEAR(p->extents.minY, -5, 1e-6);
    // Drawn at 10 px a unit: bands (pieces of a fill), the arc's passing through (5, -5).
    RecordingCanvas canvas;
    DrawPass pass(db.blocks, db.glyphs);
    p->Draw(canvas, pass, 10, 0, 0);
    ASSERT_EQ(canvas.shapes.size(), 1u);
    EXPECT_EQ(canvas.shapes[0].op, RecordingCanvas::Op::Fill);
    EXPECT_EQ(canvas.shapes[0].rule, FillRule::Pieces);
    double lowest = 0;
    // Starting from 0 is enough, because the part of the arc that is looked for lies below the
    // chord at y = 0.
    for (const auto& v : canvas.shapes[0].placed) lowest = std::min(lowest, v.y);
    EXPECT_NEAR(lowest, -5 - 0.5, 0.05) << "the arc, widened by half its width midway (1)";
}

TEST(DwgConvert, SolidsAndTracesBecomeFilledSolids) {
    auto solid = [](unsigned type, uint32_t handle, double ez) {
        return Entity(type, handle, [=](DwgBitWriter& w) {
            w.BT(0);
            w.BD(0);
            // Corners are stored in zigzag order: bottom left, bottom right, top left, top right.
            // Joined one after the other they would give a bow tie, hence the two triangles
            // checked below.
            for (auto c : {std::pair<double, double>{1, 0}, {3, 0}, {1, 2}, {3, 2}}) {
                w.RD(c.first);
                w.RD(c.second);
            }
            w.BE(0, 0, ez);
        });
    };
    DwgFixture fx = Base();
    fx.objects.push_back(solid(31, 0x30, 1));
    fx.objects.push_back(solid(32, 0x31, -1));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    for (const EntityPtr& e : db.entities) {
        EXPECT_EQ(e->type, TypeCode::Solid);
        RecordingCanvas canvas;
        DrawPass pass(db.blocks, db.glyphs);
        e->Draw(canvas, pass, 10, 0, 0);
        // The triangles of corners 1 2 3 and 2 4 3, pieces of one fill.
        ASSERT_EQ(canvas.shapes.size(), 1u);
        const RecordingCanvas::Shape& f = canvas.shapes[0];
        EXPECT_EQ(f.op, RecordingCanvas::Op::Fill);
        EXPECT_EQ(f.rule, FillRule::Pieces);
        // The entries are running totals: the first triangle ends before point 3, the second
        // before point 6. Points 3, 4 and 5 are then corners 2, 4 and 3.
        ASSERT_EQ(f.ends, (std::vector<size_t>{3, 6}));
        EXPECT_EQ(f.points[0].y, f.points[1].y);  // corners 1 and 2 along the bottom
        EXPECT_EQ(f.points[2].x, f.points[0].x);  // corner 3 above corner 1
        EXPECT_EQ(f.points[4].y, f.points[2].y);  // corner 4 beside corner 3
        EXPECT_NE(f.points[4].x, f.points[2].x);
    }
    EXPECT_DOUBLE_EQ(db.entities[0]->extents.minX, 1);
    // The extrusion of -1 turns x from 1 to 3 into -3 to -1, so the largest x is -1.
    EXPECT_DOUBLE_EQ(db.entities[1]->extents.maxX, -1) << "mirrored by its extrusion";
}

TEST(DwgConvert, LineweightIndexesMapToWeightsAndPixels) {
    const struct {
        // Index 0 to 23 stand for weights in hundredths of a millimetre (7 is 0.25 mm), 29 for by
        // layer, 30 for by block and 31 for the default. Index 26 lies in the gap between and has
        // to act as the default.
        uint32_t index;
        int32_t weight;
        // By layer and by block both come out as the 3 pixels passed in, while the default is 1
        // pixel whatever the layer has.
        uint32_t pixels;  // on a layer of 3 px
    } cases[] = {{0, 0, 1}, {7, 25, 2}, {17, 100, 10}, {23, 211, 21}, {29, -1, 3}, {30, -2, 3}, {31, -3, 1}, {26, -3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(DwgLineWeight(c.index), c.weight) << c.index;
        EXPECT_EQ(EntityLineWidth(DwgLineWeight(c.index), 3), c.pixels) << c.index;
    }
}

TEST(DwgConvert, TiltedCirclesBecomeTheEllipsesTheyAreOnThePlan) {
    DwgFixture fx = Base();
    fx.objects.push_back(Entity(18, 0x30, [](DwgBitWriter& w) {
        Point3(w, 0, 0);
        w.BD(4);
        w.BT(0);
        // The normal's z is the cosine of the tilt, and the plan shortens the circle by it in y
        // only: radius 4 stays 4 along x and becomes 4 * 0.5 = 2 along y.
        w.BE(0, -0.8660254037844386, 0.5);  // turned 60 degrees about x
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    const mmObject& e = *db.entities[0];
    ASSERT_EQ(e.type, TypeCode::Ellipse);
    EXPECT_NEAR(e.extents.maxX, 4, 1e-9);
    EXPECT_NEAR(e.extents.maxY, 2, 1e-9);
    EXPECT_NEAR(e.extents.minY, -2, 1e-9);
}

namespace {

// A class entity whose references start at the object's bit size, as a
// multileader's and a table's do: the RL of the common data holds the size
// of the fields, then come the entity's handle data and the type's own
// references.
FixtureObject SizedEntity(unsigned type, uint32_t handle, const std::function<void(DwgBitWriter&)>& fields,
                          const std::function<void(DwgBitWriter&)>& refs) {
    // Runs twice, because the size has to be written before the fields it measures. The first run
    // passes 0 and reports where the references start; the second writes that number. This works
    // because an RL takes the same space for any value, and it means that `fields` has to write
    // the same bits each time.
    auto write = [&](uint32_t bitSize, size_t& dataBits) {
        DwgBitWriter w(kDwgR2000);
        w.BS(type);
        w.RL(bitSize);
        w.H(0, handle);
        w.BS(0);  // no extended data
        w.B(0);   // no graphic
        w.BB(2);
        w.BL(0);
        w.B(1);  // no links
        w.BS(256);
        w.BD(1.0);
        w.BB(0);
        w.BB(0);
        w.BS(0);
        w.RC(0x1D);
        fields(w);
        // Taken exactly between the last field and the first reference. Moving it past either
        // handle below would point the reader into the middle of the references.
        dataBits = w.BitPosition();
        w.H(3, 0);  // extension dictionary
        w.H(5, kLayer);
        refs(w);
        return w.bytes;
    };
    size_t bits = 0;
    write(0, bits);
    return {write(uint32_t(bits), bits), handle};
}

// What a multileader fixture holds; the counts may claim more than is written.
struct MultiLeaderFixture {
    uint32_t roots = 1, lines = 1, points = 2, columns = 0;
    bool text = true;
    unsigned textColor = 3;
    unsigned leaderColor = 256;  // by layer
    uint32_t block = 0;  // block content (when no text)
};

FixtureObject MultiLeader(uint32_t handle, const MultiLeaderFixture& m) {
    auto fields = [m](DwgBitWriter& w) {
        w.BL(m.roots);
        w.B(1);  // the content is valid: the lines end at the connection
        w.B(1);
        w.ThreeBD(30, 20, 0);  // connection
        w.ThreeBD(1, 0, 0);    // landing direction
        w.BL(0);               // breaks
        w.BL(0);               // leader index
        w.BD(5);               // landing distance
        w.BL(m.lines);
        w.BL(m.points);
        w.ThreeBD(10, 10, 0);
        w.ThreeBD(20, 18, 0);
        w.BL(0);  // breaks of the line
        w.BL(0);  // line index
        w.BD(1);  // overall scale
        w.ThreeBD(36, 20, 0);
        w.BD(2.5);  // text height
        w.BD(3);    // arrow size
        w.BD(0);    // landing gap
        for (int i = 0; i < 4; ++i) w.BS(1);
        w.B(m.text);
        if (m.text) {
            w.T("Label");
            w.ThreeBD(0, 0, 1);
            w.ThreeBD(36, 23, 0);  // location
            w.ThreeBD(1, 0, 0);    // direction
            w.BD(0);               // rotation
            w.BD(0);               // width
            w.BD(0);               // height
            w.BD(1);               // line spacing
            w.BS(1);
            w.CMC(m.textColor);
            w.BS(1);  // alignment: left
            w.BS(1);
            w.CMC(0);
            w.BD(1);
            w.BL(0);
            w.B(0);
            w.B(0);
            w.BS(0);
            w.B(0);
            w.BD(0);
            w.BD(0);
            w.B(0);
            w.BL(m.columns);
            w.B(0);
            w.B(0);
        } else {
            w.B(m.block != 0);
            if (m.block) {
                w.ThreeBD(0, 0, 1);
                w.ThreeBD(40, 20, 0);  // location
                w.ThreeBD(2, 2, 1);    // scale
                w.BD(0);               // rotation
                w.CMC(0);
                for (int i = 0; i < 16; ++i) w.BD(i % 5 == 0 ? 1 : 0);
            }
        }
        for (int i = 0; i < 3; ++i) w.ThreeBD(0, 0, 0);
        w.B(0);
        // The entity's settings.
        w.BL(0);     // overrides
        w.BS(1);     // straight leaders
        w.CMC(m.leaderColor);
        w.BL(0);
        w.B(1);  // landing
        w.B(1);  // dogleg
        w.BD(5);
        w.BD(3);
        w.BS(m.text ? 2 : 1);
    };
    auto refs = [m](DwgBitWriter& w) {
        w.H(5, m.text ? 0 : m.block);  // text style or content block
        w.H(5, 0);                     // style
        w.H(5, 0);                     // line type
        w.H(5, 0);                     // arrowhead
    };
    return SizedEntity(500, handle, fields, refs);
}

// Pixels of the image (blue, green, red) near the colour.
size_t PixelsNear(const Bitmap& b, uint8_t r, uint8_t g, uint8_t bl) {
    // A pixel counts if each channel is less than 60 away from the colour asked for, which takes
    // in most of a line's blended edges. (200, 50, 50) still counts as red with distances of 55,
    // 50 and 50, but (190, 0, 0) does not.
    size_t n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = b.PixelFromTop(x, y);
            n += std::abs(p[2] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[0] - bl) < 60;
        }
    return n;
}

// An LTYPE record: its name and dashes, none with a shape or a text;
// `count` (when not negative) is the count byte in their place.
FixtureObject LineTypeRecord(uint32_t handle, const std::string& name, const std::vector<double>& dashes,
                             int count = -1) {
    // A negative `count` writes the true number of dashes. Any other value replaces just the count
    // byte, so the record can announce more dashes than it holds.
    DwgBitWriter w(kDwgR2000);
    w.BS(57);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    w.T("");  // description
    // The pattern length is the sum of the absolute values, since gaps are stored as negative
    // numbers: (1, -1) is 2 long. A dash that is not a number makes the length one too.
    double length = 0;
    for (double d : dashes) length += std::fabs(d);
    w.BD(length);
    w.RC('A');
    w.RC(count < 0 ? unsigned(dashes.size()) : unsigned(count));
    for (double d : dashes) {
        w.BD(d);
        w.BS(0);  // no shape
        w.RD(0);
        w.RD(0);
        w.BD(1);
        w.BD(0);
        w.BS(0);
    }
    // This area has a fixed size and has to be written although no dash uses a text; without it
    // the references would be read from the wrong place.
    for (int i = 0; i < 256; ++i) w.RC(0);  // the text area
    w.H(4, kLineTypeControl);
    w.H(3, 0);
    w.H(5, 0);  // no xref block
    // One shape reference for each dash, null as none has a shape. Their number follows the dashes
    // really written, not `count`.
    for (size_t i = 0; i < dashes.size(); ++i) w.H(5, 0);
    return {w.bytes, handle};
}

// A STYLE record; the oblique angle in radians.
FixtureObject StyleRecord(uint32_t handle, const std::string& name, double fixedHeight, double widthFactor,
                          double oblique) {
    // A fixed height of 0 means that the style leaves the height to the text. A text that uses the
    // style has to refer to `handle`, and the style has to be listed in the control at
    // kStyleControl.
    DwgBitWriter w(kDwgR2000);
    w.BS(53);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    w.B(0);  // not vertical
    w.B(0);  // not a shape file
    w.BD(fixedHeight);
    w.BD(widthFactor);
    w.BD(oblique);
    w.RC(0);
    w.BD(2.5);  // last height
    w.T("txt");
    w.T("");
    w.H(4, kStyleControl);
    w.H(3, 0);
    w.H(5, 0);
    return {w.bytes, handle};
}

// The lines of the square the fidelity images frame their drawings in.
void AddFrame(DwgFixture& fx, uint32_t firstHandle) {
    // Adds four entities and uses the handles from firstHandle to firstHandle + 3. Called before a
    // test's own lines, it shifts them to index 4 of the drawing's entities. The fifth point
    // repeats the first, which closes the square.
    const double f = fidelity::kFrame;
    const double pts[5][2] = {{-f, -f}, {f, -f}, {f, f}, {-f, f}, {-f, -f}};
    for (int i = 0; i < 4; ++i)
        fx.objects.push_back(Line(firstHandle + uint32_t(i), pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]));
}

// These share one handle space with the entities, so a test that counts up from 0x30 may add at
// most 16 of them before it runs into 0x40.
constexpr uint32_t kDashedLayer = 0x11, kContinuous = 0x40, kDashed = 0x41;

// Layers "0" and "DL" (dashed), the line types CONTINUOUS and Dashed (1, -1)
// and LTSCALE 2, as the DXF drawing of DxfFidelity.LineTypesDash... gives them.
DwgFixture LineTypeBase() {
    // The order of the objects is relied on: HostileDashesLoseOnlyTheirRecord replaces objects[2],
    // the line type control, by its index. New objects belong at the end.
    DwgFixture fx;
    fx.release = kDwgR2000;
    // The conversion multiplies this into the stored patterns, so the dashes (1, -1) of "Dashed"
    // are expected as (2, -2).
    fx.lineTypeScale = 2;
    fx.objects.push_back(TableControl(48, kBlockControl, {}, true));
    fx.objects.push_back(TableControl(50, kLayerControl, {kLayer, kDashedLayer}));
    fx.objects.push_back(TableControl(56, kLineTypeControl, {kContinuous, kDashed}));
    fx.objects.push_back(TableControl(68, kDimControl, {}));
    fx.objects.push_back(Layer(kLayer, "0", 7));
    fx.objects.push_back(Layer(kDashedLayer, "DL", 7, 0, kDashed));
    fx.objects.push_back(LineTypeRecord(kContinuous, "CONTINUOUS", {}));
    fx.objects.push_back(LineTypeRecord(kDashed, "Dashed", {1, -1}));
    return fx;
}

// Gives an empty list for an entity that draws solid, as its linePattern is -1 and no pattern
// belongs to that. Tests can so compare solid and dashed lines in the same way.
std::vector<double> PatternOf(const DrawingDatabase& db, const mmObject& e) {
    const LinePattern* p = db.linePatterns.At(e.linePattern);
    return p ? p->elements : std::vector<double>{};
}

}  // namespace

TEST(DwgConvert, MultiLeaderDrawsItsLeaderLandingAndText) {
    DwgFixture fx = Base();
    fx.classes.push_back(dwgtest::FixtureClass{500, "MULTILEADER"});
    fx.objects.push_back(MultiLeader(0x30, MultiLeaderFixture{}));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    auto* ml = dynamic_cast<mmMultiLeader*>(db.entities[0].get());
    ASSERT_NE(ml, nullptr);
    // The leader line runs from its arrowhead to the connection; the landing
    // goes on from there along its direction.
    ASSERT_EQ(ml->lines.size(), 2u);
    EXPECT_NEAR(ml->lines[0]->extents.minX, 10, 1e-9);
    EXPECT_NEAR(ml->lines[0]->extents.maxX, 30, 1e-9);
    EXPECT_NEAR(ml->lines[0]->extents.maxY, 20, 1e-9);
    EXPECT_NEAR(ml->lines[1]->extents.minX, 30, 1e-9);
    EXPECT_NEAR(ml->lines[1]->extents.maxX, 35, 1e-9);
    auto* text = dynamic_cast<mmMText*>(ml->content.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, U"Label");
    EXPECT_EQ(text->height, 2.5);
    // The text has a colour of its own (3, green); the leaders the layer's (red).
    EXPECT_EQ(text->rgb, PaletteRgb(3));
    // The leaders are by layer, and layer "0" is red. The text's green therefore shows that the
    // content does not simply take over the entity's colour.
    EXPECT_EQ(ml->lines[0]->rgb, PaletteRgb(1));
    auto bitmap = RenderDrawing(db, 300, 0, false);
    ASSERT_TRUE(bitmap);
    // Without a font no glyph is drawn, so the green pixels are asked for only if one was found.
    // The red lines are needed either way.
    if (db.glyphs.FontFound()) {
        EXPECT_GT(PixelsNear(*bitmap, 0, 255, 0), 20u);
    }
    EXPECT_GT(PixelsNear(*bitmap, 255, 0, 0), 20u);
}

TEST(DwgConvert, MultiLeaderWithBlockContentReferencesTheBlock) {
    DwgFixture fx = Base({0x20});
    fx.objects.push_back(BlockRecord(0x20, "TAG", 0x31, 0x31));
    fx.objects.push_back(Line(0x31, -1, 0, 1, 0, 0, 0x20));
    fx.classes.push_back(dwgtest::FixtureClass{500, "MULTILEADER"});
    MultiLeaderFixture m;
    m.text = false;
    // Both settings are needed: `block` has an effect only after `text` has been switched off.
    m.block = 0x20;
    fx.objects.push_back(MultiLeader(0x30, m));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    auto* ml = dynamic_cast<mmMultiLeader*>(db.entities[0].get());
    ASSERT_NE(ml, nullptr);
    auto* ref = dynamic_cast<mmBlockRef*>(ml->content.get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->blockName, L"TAG");
    EXPECT_EQ(ref->vertices[0].x, 40);
    EXPECT_EQ(ref->scaleX, 2);
    // Drawn, the line of the block (half a unit long each side, scaled by 2,
    // at x = 40) widens the extents past the landing's end (x = 35).
    auto bitmap = RenderDrawing(db, 300, 0, false);
    ASSERT_TRUE(bitmap);
    // The block's line goes from -1 to 1; doubled about x = 40 it ends at 42. The limit of 41.9
    // leaves a little room for the measurement.
    EXPECT_GE(ml->extents.maxX, 41.9);
}

TEST(DwgConvert, MultiLeaderCountsTheObjectCannotHoldLoseOnlyIt) {
    const struct {
        const char* what;
        // Each case exaggerates one count and keeps the others true, so a failure points to the
        // check of that count alone.
        MultiLeaderFixture m;
    } cases[] = {
        {"roots", {0x7FFFFFFF, 1, 2, 0}},
        {"lines", {1, 0x40000000, 2, 0}},
        {"points", {1, 1, 0xFFFFFFFF, 0}},
        {"columns", {1, 1, 2, 0x10000000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DwgFixture fx = Base();
        fx.classes.push_back(dwgtest::FixtureClass{500, "MULTILEADER"});
        fx.objects.push_back(MultiLeader(0x30, c.m));
        fx.objects.push_back(Line(0x31, 0, 0, 10, 5));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        // The multileader is given up as a whole, and the line written after it is still read. One
        // unreadable object must not cost the rest of the drawing.
        ASSERT_EQ(db.entities.size(), 1u);
        EXPECT_EQ(db.entities[0]->type, TypeCode::Line);
    }
}

TEST(DwgConvert, TableIsDrawnFromItsAnonymousBlock) {
    DwgFixture fx = Base({0x20});
    fx.objects.push_back(BlockRecord(0x20, "*T1", 0x31, 0x31, 0, true));
    fx.objects.push_back(Line(0x31, 0, 0, 10, 0, 0, 0x20));
    fx.classes.push_back(dwgtest::FixtureClass{500, "ACAD_TABLE"});
    auto fields = [](DwgBitWriter& w) {
        // The fields open like those of an INSERT: point, scale, rotation, extrusion, attribute
        // bit. That is all that is needed to place the block which holds the table's drawn form.
        Point3(w, 50, 60);
        w.BB(3);  // scale (1, 1, 1)
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.B(0);
        // The table's own data, stepped over by the bit size.
        w.BS(6);
        w.ThreeBD(1, 0, 0);
        w.BL(1);
        w.BL(1);
        w.BD(10);
        w.BD(4);
        w.BS(1);
        w.RC(0);
        w.T("cell");
    };
    fx.objects.push_back(SizedEntity(500, 0x30, fields, [](DwgBitWriter& w) {
        w.H(5, 0x20);  // block
        w.H(5, 0);     // table style
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 1u);
    auto* ref = dynamic_cast<mmBlockRef*>(db.entities[0].get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->vertices[0].x, 50);
    EXPECT_EQ(ref->vertices[0].y, 60);
    // Only the beginning is compared, since an anonymous block's name may be extended to make it
    // unique. The lookup below proves that the extended name still leads to the block.
    EXPECT_EQ(ref->blockName.substr(0, 3), L"*T1");
    EXPECT_NE(db.FindBlock(ref->blockName), nullptr);
    auto bitmap = RenderDrawing(db, 200, 0, false);
    ASSERT_TRUE(bitmap);
    EXPECT_GT(PixelsNear(*bitmap, 255, 0, 0), 20u);
    // The block's line is 10 long and placed at x = 50, so the extents reach 60 once it has been
    // drawn.
    EXPECT_GE(ref->extents.maxX, 59.9);
}

TEST(DwgConvert, BlockDrawsItsEntitiesInItsDrawOrder) {
    // The table gives the block's second line the lower sort handle: it is
    // drawn first. A table whose count the object cannot hold orders nothing.
    for (const uint32_t count : {2u, 0x20000000u}) {
        SCOPED_TRACE(count);
        DwgFixture fx = Base({0x20});
        fx.objects.push_back(BlockRecord(0x20, "LABEL", 0x31, 0x32));
        fx.objects.push_back(Line(0x31, 0, 0, 10, 0, 0, 0x20));
        fx.objects.push_back(Line(0x32, 0, 5, 10, 5, 0, 0x20));
        fx.classes.push_back(dwgtest::FixtureClass{500, "SORTENTSTABLE"});
        // Works in two passes like SizedEntity, but is written out here because this object is not
        // an entity: it has a reactor count in place of mode, colour and layer.
        auto write = [&](uint32_t bitSize, size_t& dataBits) {
            DwgBitWriter w(kDwgR2000);
            w.BS(500);
            w.RL(bitSize);
            w.H(0, 0x40);
            w.BS(0);  // no extended data
            w.BL(0);  // no reactors
            w.BL(count);
            // Sort handles belong to the fields, the entities' handles to the references, and the
            // two lists are matched by position. As 0x50 is lower than 0x90, entity 0x32 is drawn
            // before 0x31.
            w.H(0, 0x90);  // sort handle of 0x31
            w.H(0, 0x50);  // sort handle of 0x32
            dataBits = w.BitPosition();
            w.H(4, 0x20);  // owner
            w.H(3, 0);     // extension dictionary
            w.H(4, 0x20);  // the block it orders
            w.H(4, 0x31);
            w.H(4, 0x32);
            return w.bytes;
        };
        size_t bits = 0;
        write(0, bits);
        fx.objects.push_back({write(uint32_t(bits), bits), 0x40});
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        const auto block = db.FindBlock(L"LABEL");
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->entities.size(), 2u);
        // The line at y = 5 comes first if the table is obeyed; with the impossible count the file
        // order stays, and the line at y = 0 is first.
        const double firstY = count == 2 ? 5 : 0;
        EXPECT_EQ(block->entities[0]->extents.minY, firstY);
    }
}

TEST(DwgLineTypes, LinesDashAsTheirDxfTwinsByLayerByEntityAndScale) {
    // Each line: y, layer, line type, entity scale; and its pattern.
    const struct {
        double y;
        uint32_t layer;
        EntityLineType lineType;
        std::vector<double> pattern;
    } lines[] = {
        {10, kLayer, {3, kDashed, 1}, {2, -2}},         // its own, times LTSCALE 2
        {5, kDashedLayer, {0, 0, 1}, {2, -2}},          // by layer
        {0, kDashedLayer, {0, 0, 0.5}, {1, -1}},        // by layer, entity scale 0.5
        {-5, kDashedLayer, {2, 0, 1}, {}},              // continuous by its flags
        {-10, kDashedLayer, {3, kContinuous, 1}, {}},   // the CONTINUOUS record
        {-15, kDashedLayer, {1, 0, 1}, {}},             // by block, outside a block
    };
    DwgFixture fx = LineTypeBase();
    AddFrame(fx, 0x20);
    uint32_t handle = 0x30;
    // Handles run from 0x30 to 0x35, clear of the frame at 0x20 and of the line types at 0x40.
    for (const auto& l : lines) fx.objects.push_back(Line(handle++, -10, l.y, 10, l.y, 2, 0, 256, 0, l.layer, l.lineType));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    // The four lines of the frame come first, so lines[i] is found at index 4 + i.
    ASSERT_EQ(db.entities.size(), 4u + std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(PatternOf(db, *db.entities[4 + i]), lines[i].pattern) << lines[i].y;

    // The same drawing read from DXF draws the same pixels.
    using dxftest::Groups;
    using dxftest::Section;
    const std::string header = Section("HEADER", Groups({{9, "$LTSCALE"}, {40, "2"}}));
    const std::string tables = Section(
        "TABLES",
        Groups({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {73, "0"}, {40, "0"},
                {0, "LTYPE"}, {2, "Dashed"}, {70, "0"}, {73, "2"}, {40, "2"}, {49, "1"}, {74, "0"}, {49, "-1"},
                {74, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {70, "0"},
                {62, "7"}, {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "DL"}, {70, "0"}, {62, "7"}, {6, "DASHED"},
                {0, "ENDTAB"}}));
    // The names in the order of the cases above, one for one. Upper and lower case are mixed on
    // purpose of the comparison: "Dashed", "DASHED" and "Continuous" all have to find their
    // records.
    const char* dxfLineTypes[] = {"Dashed", "BYLAYER", "BYLAYER", "Continuous", "CONTINUOUS", "BYBLOCK"};
    std::string entities;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const std::string y = std::to_string(lines[i].y);
        // Layer and scale are translated by plain choices between two values. A new case with
        // another layer or with a scale other than 1 or 0.5 needs these expressions extended, or
        // the twin would differ from the DWG drawing.
        entities += Groups({{0, "LINE"}, {8, lines[i].layer == kLayer ? "0" : "DL"}, {6, dxfLineTypes[i]},
                            {48, lines[i].lineType.scale == 1 ? "1" : "0.5"}, {10, "-10"}, {20, y}, {11, "10"},
                            {21, y}});
    }
    DrawingDatabase twin;
    twin.ResetDrawing(false, false);
    const auto path = dxftest::WriteFile(
        "dwg_twin_linetypes.dxf",
        dxftest::Dxf(header + tables + Section("ENTITIES", fidelity::Frame() + entities)));
    ASSERT_TRUE(ReadDxfFile(twin, path.wstring()));
    const auto dxfImage = RenderDrawing(twin, 1460, 0, false);
    const auto dwgImage = RenderDrawing(db, 1460, 0, false);
    ASSERT_TRUE(dxfImage && dwgImage);
    ASSERT_EQ(dwgImage->width, dxfImage->width);
    ASSERT_EQ(dwgImage->height, dxfImage->height);
    size_t inked = 0, differing = 0, gaps = 0;
    // The frame is 2 * kFrame wide and the image adds 5% on each side, so 1460 pixels stand for
    // 2.2 * kFrame. Position 0 of the image is then at 1.1 * kFrame from the drawing's centre.
    const double scale = 1460 / (2.2 * fidelity::kFrame);
    for (const auto& l : lines) {
        // Rows count from the top, so y is subtracted from the upper edge. The columns below go
        // from -9.5 to 9.5, half a unit inside the ends of the lines at -10 and 10.
        const int row = int(std::floor((1.1 * fidelity::kFrame - l.y) * scale));
        for (int x = int(std::floor((1.1 * fidelity::kFrame - 9.5) * scale));
             x < int(std::floor((1.1 * fidelity::kFrame + 9.5) * scale)); ++x) {
            const uint8_t* a = dwgImage->PixelFromTop(x, row);
            const uint8_t* b = dxfImage->PixelFromTop(x, row);
            const bool ink = a[0] != 255 || a[1] != 255 || a[2] != 255;
            inked += ink;
            gaps += !ink;
            differing += std::memcmp(a, b, 3) != 0;
        }
    }
    // The pixels have to be identical, not merely alike: the phase and length of the dashes must
    // agree between the two readers.
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 0u);
    // Three of the six lines are dashed with gaps as long as the dashes. Gaps are thus about 1.5
    // parts against 4.5 inked, a third; an eighth leaves room for the thickness of the dashes'
    // ends.
    EXPECT_GT(gaps, inked / 8) << "the dashed lines leave gaps";
}

TEST(DwgLineTypes, HostileDashesLoseOnlyTheirRecord) {
    // Each case: a line type whose dashes cannot be drawn; the line in it
    // draws solid, the file reads, and the line of the sound record beside it
    // stays dashed.
    const struct {
        const char* what;
        std::vector<double> dashes;
        int count;
    } cases[] = {
        {"a count past the object", {1, -1}, 255},
        {"a count whose dashes run past the object", {}, 15},
        {"a length not finite", {1, std::nan("")}, -1},
        {"a length too large", {1e300, -1}, -1},
        {"more elements than a pattern keeps", std::vector<double>(LinePatternTable::kMaxElements + 1, -0.5), -1},
        {"dashes only", {1, 2}, -1},
    };
    for (const auto& k : cases) {
        DwgFixture fx = LineTypeBase();
        // Replaces the control made by LineTypeBase so that it also lists 0x42. Without the entry
        // the bad record might never be read, and the line would be solid for the wrong reason.
        fx.objects[2] = TableControl(56, kLineTypeControl, {kContinuous, kDashed, 0x42});
        fx.objects.push_back(LineTypeRecord(0x42, "BAD", k.dashes, k.count));
        fx.objects.push_back(Line(0x30, -10, 0, 10, 0, 2, 0, 256, 0, kLayer, {3, 0x42, 1}));
        // This line is by layer, so its dashes come through the layer's record. It shows that the
        // sound line type survives next to the bad one.
        fx.objects.push_back(Line(0x31, -10, 5, 10, 5, 2, 0, 256, 0, kDashedLayer));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db)) << k.what;
        ASSERT_EQ(db.entities.size(), 2u) << k.what;
        // -1 is the index of no pattern: the line falls back to solid instead of taking part of
        // the bad dashes.
        EXPECT_EQ(db.entities[0]->linePattern, -1) << k.what;
        EXPECT_EQ(PatternOf(db, *db.entities[1]), (std::vector<double>{2, -2})) << k.what;
    }
}

TEST(DwgTextStyles, TextsTakeWhatTheyLeaveOutFromTheirStyle) {
    constexpr uint32_t kWide = 0x48, kFixed = 0x49;
    // Each text: its data flags (16: no width factor, 4: no oblique angle),
    // its own width factor and height, its style; what it is drawn with.
    const struct {
        unsigned flags;
        double width, height;
        uint32_t style;
        double drawnWidth, drawnOblique, drawnHeight;
    } cases[] = {
        {0xFF, 0, 2.5, kWide, 2, 15, 2.5},           // width and oblique from the style
        {0xFF & ~16u, 0.5, 2.5, kWide, 0.5, 15, 2.5},  // its own width factor
        {0xFF, 0, 0, kFixed, 1, 0, 4},               // no height: the style's fixed one
        {0xFF, 0, 2.5, 0x77, 1, 0, 2.5},             // a style reference to nothing
    };
    DwgFixture fx = Base();
    fx.objects.push_back(TableControl(52, kStyleControl, {kWide, kFixed}));
    fx.objects.push_back(StyleRecord(kWide, "Wide", 0, 2, 15 * kPi / 180));
    fx.objects.push_back(StyleRecord(kFixed, "Fixed", 4, 1, 0));
    uint32_t handle = 0x30;
    for (const auto& c : cases) {
        fx.objects.push_back(Entity(
            1, handle++,
            [&](DwgBitWriter& w) {
                w.RC(c.flags);
                w.RD(1);
                w.RD(2);
                w.BE(0, 0, 1);
                w.BT(0);
                w.RD(c.height);
                if (!(c.flags & 16)) w.RD(c.width);
                w.T("HHHH");
            },
            2, 0, 256, [&](DwgBitWriter& w) { w.H(5, c.style); }));
    }
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), std::size(cases));
    if (!db.glyphs.FontFound()) GTEST_SKIP() << "no font found";
    const mmText* plain = dynamic_cast<const mmText*>(db.entities[3].get());
    ASSERT_NE(plain, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const mmText* t = dynamic_cast<const mmText*>(db.entities[i].get());
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->widthFactor, cases[i].drawnWidth) << i;
        EXPECT_NEAR(t->oblique, cases[i].drawnOblique, 1e-9) << i;
        EXPECT_DOUBLE_EQ(t->height, cases[i].drawnHeight) << i;
    }
    // The text laid out in the wide style is twice as wide as the plain one.
    const mmText* wide = dynamic_cast<const mmText*>(db.entities[0].get());
    const double plainWidth = plain->extents.maxX - plain->extents.minX;
    ASSERT_GT(plainWidth, 0);
    EXPECT_GT((wide->extents.maxX - wide->extents.minX) / plainWidth, 1.9);
}

namespace {

// The tables and lines of DwgLineTypes.EveryReleaseNamesTheLineTypeOfItsEntities
// in the writer's release: from R2004 on no extension dictionary reference.
FixtureObject ReleaseControl(int32_t release, unsigned type, uint32_t handle, const std::vector<uint32_t>& entries) {
    // The layout follows the release: the dimension control's extra byte begins with R2000, and
    // the extension dictionary reference ends before R2004. Each condition has to match what the
    // reader expects for that release.
    DwgBitWriter w(release);
    w.BS(type);
    dwgtest::WriteObjectCommon(w, handle);
    if (type == 48) w.BL(uint32_t(entries.size()));
    else w.BS(unsigned(entries.size()));
    if (type == 68 && release >= kDwgR2000) w.RC(0);
    w.H(4, 0);
    if (release < kDwgR2004) w.H(3, 0);
    for (uint32_t e : entries) w.H(2, e);
    if (type == 48) {
        w.H(3, 0);
        w.H(3, 0);
    }
    return {w.bytes, handle};
}

FixtureObject ReleaseLayer(int32_t release, uint32_t handle, const std::string& name, uint32_t lineType) {
    DwgBitWriter w(release);
    w.BS(51);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    // The older releases keep the layer's state in four single bits instead of one packed value.
    // The second bit says that the layer is on, so it has to be 1 here, whereas later releases set
    // a bit to say that it is off.
    if (release <= kDwgR14) { w.B(0); w.B(1); w.B(0); w.B(0); }
    else w.BS(0);
    w.CMC(7);
    w.H(4, kLayerControl);
    if (release < kDwgR2004) w.H(3, 0);
    w.H(5, 0);                             // external reference block
    // Plot styles begin with R2000. Writing this null reference for R13 or R14 would make the
    // reader take it for the line type, and the layer would lose its dashes.
    if (release >= kDwgR2000) w.H(5, 0);   // plot style
    w.H(5, lineType);
    return {w.bytes, handle};
}

// The layout of the record is the same in these releases apart from the extension dictionary
// reference, which ends with R2000. With no dashes the record describes a continuous line.
FixtureObject ReleaseLineType(int32_t release, uint32_t handle, const std::string& name,
                              const std::vector<double>& dashes) {
    DwgBitWriter w(release);
    w.BS(57);
    dwgtest::WriteObjectCommon(w, handle);
    w.T(name);
    w.B(0);
    w.BS(0);
    w.B(0);
    w.T("");
    w.BD(2);
    w.RC('A');
    w.RC(unsigned(dashes.size()));
    for (double d : dashes) {
        w.BD(d);
        w.BS(0);
        w.RD(0);
        w.RD(0);
        w.BD(1);
        w.BD(0);
        w.BS(0);
    }
    for (int i = 0; i < 256; ++i) w.RC(0);
    w.H(4, kLineTypeControl);
    if (release < kDwgR2004) w.H(3, 0);
    w.H(5, 0);
    for (size_t i = 0; i < dashes.size(); ++i) w.H(5, 0);
    return {w.bytes, handle};
}

// A LINE from (-10, y) to (10, y) on `layer`, in its own line type when
// `lineType` is not 0.
FixtureObject ReleaseLine(int32_t release, uint32_t handle, double y, uint32_t layer, uint32_t lineType) {
    DwgBitWriter w(release);
    w.BS(19);
    // The last argument tells the common data that the line has a line type of its own. It has to
    // agree with the reference written at the end, or the reader would look for one that is
    // missing or ignore one that is there.
    dwgtest::WriteEntityCommon(w, handle, 2, lineType != 0);
    // R13 and R14 store both points in full, one after the other. From R2000 on a bit drops the
    // zero z values, and the coordinates come in the order x1, x2, y1, y2.
    if (release <= kDwgR14) {
        w.ThreeBD(-10, y, 0);
        w.ThreeBD(10, y, 0);
    } else {
        w.B(1);
        w.RD(-10);
        w.BB(3);
        w.RD(10);
        w.RD(y);
        w.BB(3);
        w.RD(y);
    }
    w.BT(0);
    w.BE(0, 0, 1);
    if (release < kDwgR2004) w.H(3, 0);
    w.H(5, layer);
    if (lineType) w.H(5, lineType);
    return {w.bytes, handle};
}

}  // namespace

TEST(DwgLineTypes, HeaderPlotSwitchesReachTheDrawing) {
    // PSLTSCALE and LWDISPLAY off in the header turn the drawing's switches
    // off; R14 stores no LWDISPLAY, which leaves lineweights shown. ENDCAPS
    // and JOINSTYLE (R2000 on) give the pens' ends and joins.
    struct Case { int32_t release; bool psLtScale, lwDisplay; uint32_t endCaps, joinStyle; };
    const Case cases[] = {{kDwgR2000, false, true, 1, 3}, {kDwgR2004, true, false, 3, 2}, {kDwgR14, false, false, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.release << " " << c.psLtScale << " " << c.lwDisplay);
        DwgFixture fx;
        fx.release = c.release;
        fx.paperLineTypeScale = c.psLtScale;
        fx.lineWeightDisplay = c.lwDisplay;
        fx.endCaps = c.endCaps;
        fx.joinStyle = c.joinStyle;
        fx.objects.push_back(ReleaseControl(c.release, 48, kBlockControl, {}));
        fx.objects.push_back(ReleaseControl(c.release, 50, kLayerControl, {kLayer}));
        fx.objects.push_back(ReleaseControl(c.release, 56, kLineTypeControl, {}));
        fx.objects.push_back(ReleaseControl(c.release, 68, kDimControl, {}));
        fx.objects.push_back(ReleaseLayer(c.release, kLayer, "0", 0));
        fx.objects.push_back(ReleaseLine(c.release, 0x30, 0, kLayer, 0));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        EXPECT_EQ(db.paperLineTypeScale, c.psLtScale);
        EXPECT_EQ(db.lineWeightDisplay, c.release >= kDwgR2000 ? c.lwDisplay : true);
        const PenEnds ends = c.release >= kDwgR2000 ? PenEnds::FromHeader(int32_t(c.endCaps), int32_t(c.joinStyle))
                                                    : PenEnds{};
        EXPECT_EQ(db.penEnds.cap, ends.cap);
        EXPECT_EQ(db.penEnds.join, ends.join);
    }
}

TEST(DwgLineTypes, EveryReleaseNamesTheLineTypeOfItsEntities) {
    // R13 and R14 say by layer in one bit, R2000 and R2004 in two; LTSCALE
    // sits in the header rows of each.
    for (int32_t release : {kDwgR13, kDwgR14, kDwgR2000, kDwgR2004}) {
        SCOPED_TRACE(release);
        DwgFixture fx;
        fx.release = release;
        fx.lineTypeScale = 3;
        fx.objects.push_back(ReleaseControl(release, 48, kBlockControl, {}));
        fx.objects.push_back(ReleaseControl(release, 50, kLayerControl, {kLayer, kDashedLayer}));
        fx.objects.push_back(ReleaseControl(release, 56, kLineTypeControl, {kContinuous, kDashed}));
        fx.objects.push_back(ReleaseControl(release, 68, kDimControl, {}));
        fx.objects.push_back(ReleaseLayer(release, kLayer, "0", kContinuous));
        fx.objects.push_back(ReleaseLayer(release, kDashedLayer, "DL", kDashed));
        fx.objects.push_back(ReleaseLineType(release, kContinuous, "CONTINUOUS", {}));
        fx.objects.push_back(ReleaseLineType(release, kDashed, "DASHED", {1, -1}));
        fx.objects.push_back(ReleaseLine(release, 0x30, 0, kDashedLayer, 0));      // by layer
        fx.objects.push_back(ReleaseLine(release, 0x31, 5, kLayer, kDashed));      // its own
        // The line's own CONTINUOUS has to win over the dashes of its layer.
        fx.objects.push_back(ReleaseLine(release, 0x32, 10, kDashedLayer, kContinuous));
        fx.objects.push_back(ReleaseLine(release, 0x33, 15, kLayer, 0));           // the layer's continuous
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.entities.size(), 4u);
        // LTSCALE is 3 here, so (1, -1) becomes (3, -3). Getting 1 or another factor would mean
        // that the scale was read from the wrong place in that release's header.
        EXPECT_EQ(PatternOf(db, *db.entities[0]), (std::vector<double>{3, -3}));
        EXPECT_EQ(PatternOf(db, *db.entities[1]), (std::vector<double>{3, -3}));
        EXPECT_EQ(db.entities[2]->linePattern, -1);
        EXPECT_EQ(db.entities[3]->linePattern, -1);
    }
}

TEST(DwgConvert, MirroringExtrusionsPlaceTextsInsertsAndHatchesOnTheMirroredSide) {
    DwgFixture fx = Base({0x20});
    fx.objects.push_back(BlockRecord(0x20, "MARK", 0x21, 0x21));
    fx.objects.push_back(Line(0x21, 0, 0, 3, 0, 0, 0x20));
    fx.objects.push_back(TextObject(0x30, "HHHH", -1));
    fx.objects.push_back(Insert(0x31, 0x20, 10, 0, 2, 0, kPi / 6, -1));
    fx.classes.push_back({500, "HATCH"});
    // A solid hatch of one edge path: the circle of radius 2 about (10, 10),
    // as one counterclockwise arc edge.
    fx.objects.push_back(Entity(500, 0x32, [&](DwgBitWriter& w) {
        w.BD(0);
        w.ThreeBD(0, 0, -1);
        w.T("SOLID");
        w.B(1);
        w.B(0);
        w.BL(1);
        w.BL(1);
        w.BL(1);
        w.RC(2);
        w.RD(10);
        w.RD(10);
        w.BD(2);
        w.BD(0);
        w.BD(2 * kPi);
        w.B(1);
        w.BL(0);
        w.BS(0);
        w.BS(1);
        w.BL(0);
    }));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);

    ASSERT_EQ(db.entities[0]->type, TypeCode::Text);
    const auto& text = static_cast<const mmText&>(*db.entities[0]);
    EXPECT_TRUE(text.generation & 2) << "a mirrored text reads backwards";
    EXPECT_NEAR(text.vertices[0].x, -1, 1e-9);
    EXPECT_LT(text.extents.maxX, -0.5) << "its ink runs left of its mirrored insertion point";
    EXPECT_LT(text.extents.minX, -5);

    ASSERT_EQ(db.entities[1]->type, TypeCode::BlockRef);
    const auto& ref = static_cast<const mmBlockRef&>(*db.entities[1]);
    EXPECT_NEAR(ref.vertices[0].x, -10, 1e-9);
    EXPECT_EQ(ref.scaleX, -1);
    EXPECT_EQ(ref.scaleY, 1);
    // The block's x axis, turned 30 degrees in object coordinates, points
    // at 150 degrees on the plan: rotation -30 with x mirrored.
    const double t = ref.rotation * kPi / 180;
    EXPECT_NEAR(-std::cos(t), std::cos(5 * kPi / 6), 1e-9);
    EXPECT_NEAR(-std::sin(t), std::sin(5 * kPi / 6), 1e-9);

    ASSERT_EQ(db.entities[2]->type, TypeCode::Hatch);
    const Extents& h = db.entities[2]->extents;
    EXPECT_NEAR((h.minX + h.maxX) / 2, -10, 1e-6);
    EXPECT_NEAR((h.minY + h.maxY) / 2, 10, 1e-6);
    EXPECT_NEAR(h.maxX - h.minX, 4, 0.05);
}

TEST(DwgConvert, PolylinesFollowTheirExtrusionAndLinesKeepTheirWorldPoints) {
    const double pi = kPi;
    DwgFixture fx = Base();
    // A line's points are in world coordinates: its extrusion turns nothing.
    fx.objects.push_back(Entity(19, 0x30, [](DwgBitWriter& f) {
        f.B(1);
        f.RD(2);
        f.BB(3);
        f.RD(4);
        f.RD(1);
        f.BB(3);
        f.RD(1);
        f.BT(0);
        f.BE(0, 0, -1);
    }));
    // Seen from below, and tilted about x by 60 degrees.
    fx.objects.push_back(LwPolyline(0x31, 1, {{2, 3}, {4, 3}}, 0, -1));
    fx.objects.push_back(LwPolyline(0x32, 1, {{2, 4}, {4, 4}}, -std::sin(pi / 3), 0.5));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 3u);
    EXPECT_EQ(db.entities[0]->vertices[0].x, 2);
    EXPECT_EQ(db.entities[0]->vertices[1].x, 4);
    const Extents& below = db.entities[1]->extents;
    EXPECT_NEAR(below.minX, -4, 1e-9);
    EXPECT_NEAR(below.maxX, -2, 1e-9);
    EXPECT_NEAR(below.minY, 3, 1e-9);
    const Extents& tilted = db.entities[2]->extents;
    EXPECT_NEAR(tilted.minX, 2, 1e-9);
    EXPECT_NEAR(tilted.minY, 2, 1e-9) << "half its object y";
}

namespace {

// A multiline style whose elements have these offsets and colour indexes;
// `count` (when not negative) is the count byte in their place.
FixtureObject MLineStyle(uint32_t handle, const std::vector<std::pair<double, unsigned>>& elements, int count = -1) {
    // A negative `count` writes the true number of elements. Any other value changes the count
    // byte alone, while the elements written stay the same.
    DwgBitWriter w(kDwgR2000);
    w.BS(73);
    dwgtest::WriteObjectCommon(w, handle);
    w.T("TWO");
    w.T("");
    w.BS(0);     // flags
    w.CMC(256);  // fill colour
    w.BD(1.5707963267948966);
    w.BD(1.5707963267948966);
    w.RC(count >= 0 ? unsigned(count) : unsigned(elements.size()));
    for (const auto& [offset, color] : elements) {
        w.BD(offset);
        w.CMC(color);
        w.BS(0);  // line type index
    }
    w.H(4, 0);  // owner
    w.H(3, 0);  // extension dictionary
    return {w.bytes, handle};
}

// A multiline of two elements at offsets 5 and -5 from (10, 50) to (90, 50),
// in colour 3, of the style `style`.
FixtureObject TwoLineMLine(uint32_t handle, uint32_t style) {
    // Colour 3 is passed on to Entity as the multiline's own colour, and the layer's is red (1).
    // Green in the picture so means that the elements fell back to the multiline, not to the
    // layer.
    auto fields = [](DwgBitWriter& w) {
        w.BD(1);     // scale
        w.RC(1);     // justification
        Point3(w, 10, 50);
        w.ThreeBD(0, 0, 1);
        w.BS(1);     // open
        // The numbers of lines and vertices are fixed and have to match the two loops below: for
        // each vertex a point, a direction and a miter, then for each line its parameters.
        w.RC(2);     // lines
        w.BS(2);     // vertices
        for (double x : {10.0, 90.0}) {
            Point3(w, x, 50);
            w.ThreeBD(1, 0, 0);  // direction
            w.ThreeBD(0, 1, 0);  // miter
            for (double offset : {5.0, -5.0}) {
                // Two parameters follow: the distance from the vertex along the miter, which is
                // the y direction here, and a 0 for a line that starts at once. The lines thus lie
                // at y = 55 and y = 45.
                w.BS(2);
                w.BD(offset);
                w.BD(0);
                w.BS(0);  // no fill parameters
            }
        }
    };
    return Entity(47, handle, fields, 2, 0, 3, [=](DwgBitWriter& w) { w.H(5, style); });
}

}  // namespace

TEST(DwgConvert, MLineElementsTakeTheirStylesColours) {
    // Elements red and blue; a count the style cannot hold, or elements that
    // run past it, lose the style's elements only: both then take the
    // multiline's own colour (green).
    const struct {
        const char* what;
        int count;
        bool styled;
    } cases[] = {{"style", -1, true}, {"count past the object", 200, false}, {"elements past the object", 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DwgFixture fx = Base();
        // The elements' offsets repeat those in the multiline, and in the same order: the first,
        // at 5, is red (1) and the second, at -5, is blue (5).
        fx.objects.push_back(MLineStyle(0x40, {{5, 1}, {-5, 5}}, c.count));
        fx.objects.push_back(TwoLineMLine(0x30, 0x40));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.entities.size(), 1u);
        ASSERT_EQ(db.entities[0]->type, TypeCode::MLine);
        auto bitmap = RenderDrawing(db, 200, 0, false);
        ASSERT_TRUE(bitmap);
        const size_t red = PixelsNear(*bitmap, 255, 0, 0), blue = PixelsNear(*bitmap, 0, 0, 255),
                     green = PixelsNear(*bitmap, 0, 255, 0);
        if (c.styled) {
            EXPECT_GT(red, 50u);
            EXPECT_GT(blue, 50u);
            EXPECT_EQ(green, 0u);
        } else {
            // No red or blue at all may remain: if the style cannot be read completely, none of
            // its elements may colour a line.
            EXPECT_EQ(red + blue, 0u);
            EXPECT_GT(green, 100u);
        }
    }
}

// The DWG side of the cases where the two readers once answered differently
// (DxfResolve in test_dxf_resolve.cpp holds the DXF side, with the same
// answers).
TEST(DwgResolve, MultiLeaderLinesAndTextTakeTheirOwnColours) {
    const struct {
        const char* what;
        unsigned leader, text;
        uint32_t leaderRgb, textRgb;
    } cases[] = {
        {"indexes", 5, 3, PaletteRgb(5), PaletteRgb(3)},
        {"by layer: the layer's red", 256, 256, PaletteRgb(1), PaletteRgb(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DwgFixture fx = Base();
        fx.classes.push_back(dwgtest::FixtureClass{500, "MULTILEADER"});
        MultiLeaderFixture m;
        m.leaderColor = c.leader;
        m.textColor = c.text;
        fx.objects.push_back(MultiLeader(0x30, m));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.entities.size(), 1u);
        auto* ml = dynamic_cast<mmMultiLeader*>(db.entities[0].get());
        ASSERT_NE(ml, nullptr);
        ASSERT_FALSE(ml->lines.empty());
        for (const auto& line : ml->lines) EXPECT_EQ(line->rgb, c.leaderRgb);
        ASSERT_TRUE(ml->content);
        EXPECT_EQ(ml->content->rgb, c.textRgb);
    }
}

// An index no palette holds gives the layer colour 7; a layer that is off
// (before R2004 a negative index) keeps the colour of the index's size.
TEST(DwgResolve, LayerColourIndexesOutsideThePaletteGiveColourSeven) {
    const struct {
        unsigned stored;
        int32_t index;
        uint32_t rgb;
        uint8_t shown;
    } cases[] = {{300, 300, PaletteRgb(7), 1}, {0x8003, -32765, PaletteRgb(7), 0}, {0xFFFD, -3, PaletteRgb(3), 0},
                 {0, 0, PaletteRgb(7), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DwgFixture fx;
        fx.release = kDwgR2000;
        fx.objects.push_back(TableControl(48, kBlockControl, {}, true));
        fx.objects.push_back(TableControl(50, kLayerControl, {kLayer}));
        fx.objects.push_back(TableControl(68, kDimControl, {}));
        fx.objects.push_back(Layer(kLayer, "L", c.stored));
        fx.objects.push_back(Line(0x30, 0, 0, 1, 1));
        DrawingDatabase db;
        ASSERT_TRUE(Convert(fx, db));
        ASSERT_EQ(db.layers.size(), 1u);
        const LayerRecord& layer = db.layers.begin()->second;
        EXPECT_EQ(layer.colorIndex, c.index);
        EXPECT_EQ(layer.rgb, c.rgb);
        EXPECT_EQ(layer.shown, c.shown);
        ASSERT_EQ(db.entities.size(), 1u);
        EXPECT_EQ(db.entities[0]->rgb, c.rgb);
    }
}

// An entity whose layer reference names no layer is on layer "0": it keeps
// its own colour, and by layer takes that of layer "0".
TEST(DwgResolve, EntityOnAMissingLayerIsOnLayerZero) {
    DwgFixture fx = Base();  // layer "0" is red
    fx.objects.push_back(Line(0x30, 0, 0, 1, 1, 2, 0, 3, 0, 0x99));
    fx.objects.push_back(Line(0x31, 0, 0, 1, 1, 2, 0, 256, 0, 0x99));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    ASSERT_EQ(db.entities.size(), 2u);
    const LayerRecord* zero = db.LayerNamed("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(db.entities[0]->rgb, PaletteRgb(3));
    EXPECT_EQ(db.entities[0]->colorIndex, 3);
    EXPECT_EQ(db.entities[1]->rgb, PaletteRgb(1));
    for (const auto& e : db.entities) {
        EXPECT_EQ(e->layer, zero->number);
        EXPECT_EQ(e->visible, 1);
        EXPECT_EQ(e->lineWidth, 1);
    }
}

// Invisible entities are not drawn, in model space and in blocks alike.
TEST(DwgResolve, InvisibleEntitiesAreNotDrawnInBlocksEither) {
    DwgFixture fx = Base({0x20});
    fx.objects.push_back(BlockRecord(0x20, "PART", 0x40, 0x41));
    fx.objects.push_back(Line(0x40, 0, 0, 1, 0, 0, 0x20, 256, 1));
    fx.objects.push_back(Line(0x41, 0, 0, 2, 2, 0, 0x20));
    fx.objects.push_back(Insert(0x32, 0x20, 5, 5));
    DrawingDatabase db;
    ASSERT_TRUE(Convert(fx, db));
    const auto block = db.FindBlock(L"PART");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->entities.size(), 1u);
}
