/*
 * Turns the bit-packed records of a drawing's entities into plain data structs, one layout per
 * object type and release. FindDwgEntityTypeDecoder picks a frame for a type number; the frame
 * begins the entity, runs the type's field reader on the main stream, then reads the common handle
 * data and last the type's own references. Values have no tags, so they must be read in stored
 * order, and a value nobody needs is still read to reach the next one. Counts are checked against
 * the bits left and against an item budget before memory is sized by them. A field reader that
 * returns false ends its frame before any handle is read.
 */
#include "dwg/DwgEntities.h"

#include "dwg/DwgExtendedData.h"

namespace {

// Smallest encodings, in bits: a count of items each at least this wide must
// fit in what the object still holds.
constexpr uint64_t kBitsBD = 2;
// An RD is a full 64-bit double with no short form, unlike a BD, which can shrink to its two-bit
// prefix.
constexpr uint64_t kBitsRD = 64;
// A handle takes at least one byte, even when it is null.
constexpr uint64_t kBitsH = 8;

// These tests mean "this release or a later one". They rely on the release constants growing with
// time, so a layout change made in one release also holds for the releases after it.
bool R2000Plus(const DwgBitStream& s) { return s.release >= kDwgR2000; }
bool R2004Plus(const DwgBitStream& s) { return s.release >= kDwgR2004; }
bool R2007Plus(const DwgBitStream& s) { return s.release >= kDwgR2007; }
bool R2010Plus(const DwgBitStream& s) { return s.release >= kDwgR2010; }

// Three BD take at least 6 bits together, which is why counts of such points are checked with 3 *
// kBitsBD.
void Read3(DwgBitStream& s, DwgPoint3& p) { s.Read3BD(p.x, p.y, p.z); }
void ReadBE(DwgBitStream& s, DwgPoint3& p) { s.ReadBE(p.x, p.y, p.z); }
void Read2RD(DwgBitStream& s, DwgPoint2& p) {
    p.x = s.ReadRD();
    p.y = s.ReadRD();
}

// The stream holds `count` more items and the file's item budget has them.
bool Fits(const DwgBitStream& s, uint64_t count, uint64_t bitsEach) {
    // The order matters: after an overrun the count itself is unreliable, and the budget is
    // charged last, so a count the stream cannot hold costs nothing. With 100 bits left, 20 items
    // of 6 bits need 120 and are refused before the caller allocates.
    return !s.Overrun() && s.CanHold(count, bitsEach) && s.TakeItems(count);
}

// The handles of the objects an R2004 entity owns; false (and a count of 0)
// when the object cannot hold that many.
bool ReadOwnedRefs(const DwgBitStream& s, const DwgRefReader& ref, uint32_t& count,
                   std::vector<DwgHandleRef*>& owned) {
    // The count came from the main stream but the handles lie in the handle stream, so that stream
    // sets the limit. `count` is the caller's own field: zeroing it keeps the record's count equal
    // to its empty list.
    if (!Fits(s.HandleStream(), count, kBitsH)) {
        count = 0;
        return false;
    }
    owned.reserve(count);
    // Each call of ref() takes the next handle from the stream, so the list keeps the stored
    // order.
    for (uint32_t i = 0; i < count; ++i) owned.push_back(ref());
    return true;
}

}  // namespace

// Also the first part of an attribute, through DecodeAttribFields. Before R2000 every field is
// stored; from R2000 a flag byte tells which ones were left out. The result is true even for a
// truncated record, so it says nothing about an overrun.
bool DecodeTextFields(DwgBitStream& s, DwgTextData& d) {
    if (!R2000Plus(s)) {
        d.elevation = s.ReadBD();
        Read2RD(s, d.insertion);
        Read2RD(s, d.alignment);
        Read3(s, d.extrusion);
        d.thickness = s.ReadBD();
        d.oblique = s.ReadBD();
        d.rotation = s.ReadBD();
        d.height = s.ReadBD();
        d.widthFactor = s.ReadBD();
        d.text = s.ReadT();
        d.generation = s.ReadBS();
        d.horizontalAlign = s.ReadBS();
        d.verticalAlign = s.ReadBS();
        return true;
    }
    // A set bit means that the field is absent and keeps the initial value of the record. With f =
    // 0x06 the alignment and the oblique angle are skipped, while elevation, rotation and the rest
    // are read.
    const uint8_t f = d.dataFlags = s.ReadRC();
    if (!(f & 1)) d.elevation = s.ReadRD();
    Read2RD(s, d.insertion);
    if (!(f & 2)) {
        // A DD is coded against a default value, here the insertion point, so the insertion must
        // be read before the alignment.
        d.alignment.x = s.ReadDD(d.insertion.x);
        d.alignment.y = s.ReadDD(d.insertion.y);
    }
    ReadBE(s, d.extrusion);
    d.thickness = s.ReadBT();
    if (!(f & 4)) d.oblique = s.ReadRD();
    if (!(f & 8)) d.rotation = s.ReadRD();
    d.height = s.ReadRD();
    if (!(f & 16)) d.widthFactor = s.ReadRD();
    d.text = s.ReadT();
    if (!(f & 32)) d.generation = s.ReadBS();
    if (!(f & 64)) d.horizontalAlign = s.ReadBS();
    // For a byte this is the test that bit 128 is clear, in line with the other flags.
    if (f < 128) d.verticalAlign = s.ReadBS();
    return true;
}

void DecodeTextRefs(const DwgRefReader& ref, DwgTextData& d) { d.style = ref(); }

// An attribute is a text followed by its tag and flags. When this returns false for a multi-line
// attribute, DecodeAttrib reads no handles, so the text fields are kept but the style reference is
// not filled.
bool DecodeAttribFields(DwgBitStream& s, DwgAttribData& d) {
    DecodeTextFields(s, d);
    if (R2010Plus(s)) s.ReadRC();  // version
    // From R2018 an attribute may be multi-line (type 2 or 4): its embedded
    // text object is not read, the single-line text above stands for it.
    if (s.release >= kDwgR2018 && s.ReadRC() > 1) return false;
    d.tag = s.ReadT();
    d.fieldLength = s.ReadBS();
    d.flags = s.ReadRC();
    if (R2007Plus(s)) s.ReadB();  // lock position
    return true;
}

bool DecodeBlockFields(DwgBitStream& s, DwgBlockData& d) {
    d.name = s.ReadT();
    return true;
}

bool DecodeInsertFields(DwgBitStream& s, DwgInsertData& d, bool minsert) {
    Read3(s, d.insertion);
    if (!R2000Plus(s)) {
        Read3(s, d.scale);
    } else {
        // Two bits choose how the scale is stored: 3 stores nothing, 2 a single value for all
        // axes, 1 only y and z coded against 1.0, and 0 a full x with y and z coded against it.
        // For a scale of (5, 5, 5) under flag 0, y and z can each be just a two-bit "same as
        // default".
        d.scaleFlag = s.ReadBB();
        switch (d.scaleFlag) {
        case 3:
            d.scale = {1, 1, 1};
            break;
        case 1:
            d.scale.x = 1.0;
            d.scale.y = s.ReadDD(1.0);
            d.scale.z = s.ReadDD(1.0);
            break;
        case 2:
            d.scale.x = d.scale.y = d.scale.z = s.ReadRD();
            break;
        default:
            d.scale.x = s.ReadRD();
            d.scale.y = s.ReadDD(d.scale.x);
            d.scale.z = s.ReadDD(d.scale.x);
            break;
        }
    }
    d.rotation = s.ReadBD();
    Read3(s, d.extrusion);
    d.hasAttributes = s.ReadB();
    // The number of owned attributes is stored here, while their handles come later in the handle
    // stream. DecodeInsertRefs checks the count there, so it must not be used for sizing before
    // that.
    if (R2004Plus(s) && d.hasAttributes) d.ownedCount = s.ReadBL();
    if (minsert) {
        d.columns = s.ReadBS();
        d.rows = s.ReadBS();
        d.columnSpacing = s.ReadBD();
        d.rowSpacing = s.ReadBD();
    }
    return true;
}

bool DecodeInsertRefs(const DwgBitStream& s, const DwgRefReader& ref, DwgInsertData& d) {
    d.blockHeader = ref();
    if (d.hasAttributes) {
        // Before R2004 an insert names only its first and last attribute; from R2004 it lists the
        // handle of each one.
        if (!R2004Plus(s)) {
            d.firstAttribute = ref();
            d.lastAttribute = ref();
        } else {
            // Without the full list the position of the next handle is unknown, so seqend is not
            // read either.
            if (!ReadOwnedRefs(s, ref, d.ownedCount, d.owned)) return false;
        }
        d.seqend = ref();
    }
    return true;
}

bool DecodeVertex2DFields(DwgBitStream& s, DwgVertexData& d) {
    d.flags = s.ReadRC();
    Read3(s, d.point);
    d.startWidth = s.ReadBD();
    // A negative start width is a short form for equal widths, and no end width follows it. A
    // stored -2.5 gives 2.5 for both; reading an end width here would take the bits of the bulge.
    if (d.startWidth < 0) {
        d.startWidth = d.endWidth = -d.startWidth;
    } else {
        d.endWidth = s.ReadBD();
    }
    d.bulge = s.ReadBD();
    // The id is dropped, but it has to be consumed or the tangent direction would be read from its
    // bits.
    if (R2010Plus(s)) s.ReadBL();  // vertex id
    d.tangentDirection = s.ReadBD();
    return true;
}

bool DecodeVertex3DFields(DwgBitStream& s, DwgVertexData& d) {
    d.flags = s.ReadRC();
    Read3(s, d.point);
    return true;
}

bool DecodePolyline2DFields(DwgBitStream& s, DwgPolylineData& d) {
    d.flags = s.ReadBS();
    d.curveType = s.ReadBS();
    d.startWidth = s.ReadBD();
    d.endWidth = s.ReadBD();
    d.thickness = s.ReadBT();
    d.elevation = s.ReadBD();
    ReadBE(s, d.extrusion);
    if (R2004Plus(s)) d.ownedCount = s.ReadBL();
    return true;
}

bool DecodePolyline3DFields(DwgBitStream& s, DwgPolylineData& d) {
    d.splineFlags = s.ReadRC();
    d.closedFlags = s.ReadRC();
    if (R2004Plus(s)) d.ownedCount = s.ReadBL();
    return true;
}

bool DecodePolyfaceFields(DwgBitStream& s, DwgPolylineData& d) {
    d.countM = s.ReadBS();  // vertices
    d.countN = s.ReadBS();  // faces
    if (R2004Plus(s)) d.ownedCount = s.ReadBL();
    return true;
}

bool DecodePolygonMeshFields(DwgBitStream& s, DwgPolylineData& d) {
    d.flags = s.ReadBS();
    d.curveType = s.ReadBS();
    d.countM = s.ReadBS();
    d.countN = s.ReadBS();
    d.densityM = s.ReadBS();
    d.densityN = s.ReadBS();
    if (R2004Plus(s)) d.ownedCount = s.ReadBL();
    return true;
}

bool DecodeFaceRecordFields(DwgBitStream& s, DwgFaceRecordData& d) {
    // The stream gives unsigned 16-bit values; the cast restores the sign, so 0xFFFD becomes -3.
    // Signs must survive because a polyface record marks an invisible edge by a negative vertex
    // index.
    for (int16_t& i : d.index) i = int16_t(s.ReadBS());
    return true;
}

bool DecodeFace3DFields(DwgBitStream& s, DwgFace3DData& d) {
    if (!R2000Plus(s)) {
        for (DwgPoint3& c : d.corners) Read3(s, c);
        d.invisible = s.ReadBS();
        return true;
    }
    // Both flags come before the data they describe. noFlags drops the edge visibility word at the
    // end; zIsZero drops the z of the first corner only.
    const bool noFlags = s.ReadB();
    const bool zIsZero = s.ReadB();
    d.corners[0].x = s.ReadRD();
    d.corners[0].y = s.ReadRD();
    if (!zIsZero) d.corners[0].z = s.ReadRD();
    // Each corner is coded against the one before it, not against the first, so the loop must run
    // in order. The z values are read even when zIsZero is set, starting from the initial z of
    // corner 0.
    for (int k = 1; k < 4; ++k) {
        d.corners[k].x = s.ReadDD(d.corners[k - 1].x);
        d.corners[k].y = s.ReadDD(d.corners[k - 1].y);
        d.corners[k].z = s.ReadDD(d.corners[k - 1].z);
    }
    if (!noFlags) d.invisible = s.ReadBS();
    return true;
}

bool DecodePolylineRefs(const DwgBitStream& s, const DwgRefReader& ref, DwgPolylineData& d) {
    // As with attributes of an insert: first and last vertex before R2004, a counted list from
    // R2004. In both forms the seqend handle follows.
    if (!R2004Plus(s)) {
        d.firstVertex = ref();
        d.lastVertex = ref();
    } else {
        if (!ReadOwnedRefs(s, ref, d.ownedCount, d.owned)) return false;
    }
    d.seqend = ref();
    return true;
}

bool DecodeArcFields(DwgBitStream& s, DwgArcData& d) {
    Read3(s, d.center);
    d.radius = s.ReadBD();
    d.thickness = s.ReadBT();
    ReadBE(s, d.extrusion);
    d.startAngle = s.ReadBD();
    d.endAngle = s.ReadBD();
    return true;
}

// A circle shares the record of an arc; its start and end angles are not stored and keep their
// initial values.
bool DecodeCircleFields(DwgBitStream& s, DwgArcData& d) {
    Read3(s, d.center);
    d.radius = s.ReadBD();
    d.thickness = s.ReadBT();
    ReadBE(s, d.extrusion);
    return true;
}

bool DecodeLineFields(DwgBitStream& s, DwgLineData& d) {
    if (!R2000Plus(s)) {
        Read3(s, d.start);
        Read3(s, d.end);
    } else {
        // The coordinates are interleaved, start x, end x, start y, end y, because each end value
        // is coded against its start value. When zIsZero is set, neither z is stored and both keep
        // their initial value.
        d.zIsZero = s.ReadB();
        d.start.x = s.ReadRD();
        d.end.x = s.ReadDD(d.start.x);
        d.start.y = s.ReadRD();
        d.end.y = s.ReadDD(d.start.y);
        if (!d.zIsZero) {
            d.start.z = s.ReadRD();
            d.end.z = s.ReadDD(d.start.z);
        }
    }
    d.thickness = s.ReadBT();
    ReadBE(s, d.extrusion);
    return true;
}

// Reads the part common to the dimension types, then the definition points of the given type.
// `type` must be the object's own number: a wrong one would read the points in the wrong order
// without any error.
bool DecodeDimensionFields(DwgBitStream& s, DwgDimensionData& d, uint32_t type) {
    if (R2010Plus(s)) s.ReadRC();  // version
    Read3(s, d.extrusion);
    Read2RD(s, d.textMidpoint);
    d.elevation = s.ReadBD();
    d.flags = s.ReadRC();
    d.userText = s.ReadT();
    d.textRotation = s.ReadBD();
    d.horizontalDirection = s.ReadBD();
    Read3(s, d.insertionScale);
    d.insertionRotation = s.ReadBD();
    if (R2000Plus(s)) {
        d.attachment = s.ReadBS();
        d.lineSpacingStyle = s.ReadBS();
        d.lineSpacingFactor = s.ReadBD();
        d.actualMeasurement = s.ReadBD();
    }
    if (R2007Plus(s)) {
        s.ReadB();
        s.ReadB();  // flip arrows
        s.ReadB();
    }
    Read2RD(s, d.point12);
    // The same points are stored in a different order for each type, for instance 13, 14, 10 for
    // type 21 but 10, 13, 14, 15 for type 23, so these cases cannot be merged. Point 16 is a pair
    // of RD, the others three BD.
    switch (type) {
    case 20:
        Read3(s, d.point10);
        Read3(s, d.point13);
        Read3(s, d.point14);
        d.secondFlags = s.ReadRC();
        break;
    case 21:
        Read3(s, d.point13);
        Read3(s, d.point14);
        Read3(s, d.point10);
        d.extLineRotation = s.ReadBD();
        d.dimRotation = s.ReadBD();
        break;
    case 22:
        Read3(s, d.point13);
        Read3(s, d.point14);
        Read3(s, d.point10);
        d.extLineRotation = s.ReadBD();
        break;
    case 23:
        Read3(s, d.point10);
        Read3(s, d.point13);
        Read3(s, d.point14);
        Read3(s, d.point15);
        break;
    case 24:
        Read2RD(s, d.point16);
        Read3(s, d.point13);
        Read3(s, d.point14);
        Read3(s, d.point15);
        Read3(s, d.point10);
        break;
    default:  // 25 radius, 26 diameter
        Read3(s, d.point10);
        Read3(s, d.point15);
        d.leaderLength = s.ReadBD();
        break;
    }
    return true;
}

bool DecodeLeaderFields(DwgBitStream& s, DwgLeaderData& d) {
    s.ReadB();
    d.annotationType = s.ReadBS();
    d.pathType = s.ReadBS();
    const uint32_t n = s.ReadBL();
    // Each point is at least three BD, 6 bits, so the resize below is bounded by the size of the
    // record.
    if (!Fits(s, n, 3 * kBitsBD)) return false;
    d.points.resize(n);
    for (DwgPoint3& p : d.points) Read3(s, p);
    DwgPoint3 unused;
    Read3(s, unused);  // end point projection
    Read3(s, d.extrusion);
    Read3(s, unused);  // x direction
    if (s.release >= kDwgR14) Read3(s, unused);  // offset to the block insertion point
    if (R2000Plus(s)) Read3(s, unused);          // offset to the annotation
    if (!R2000Plus(s)) s.ReadBD();               // text gap
    s.ReadBD();                                  // box height
    s.ReadBD();                                  // box width
    s.ReadB();                                   // hook line on the x direction
    // Kept in a local until the rest of the record has been read, so that a truncated record
    // leaves d.arrowhead at its initial value.
    const uint8_t arrowhead = s.ReadB();
    if (!R2000Plus(s)) {
        s.ReadBS();  // arrowhead type
        s.ReadBD();  // arrow size
        s.ReadB();
        s.ReadB();
        s.ReadBS();
        s.ReadBS();  // colour by block
        s.ReadB();
        s.ReadB();
    } else {
        s.ReadBS();
        s.ReadB();
        s.ReadB();
    }
    // One test after the last read covers the reads before it. On an overrun the points already
    // read stay in the record, but the frame goes on to no handles.
    if (!s.Overrun()) d.arrowhead = arrowhead;
    return !s.Overrun();
}

bool DecodeImageFields(DwgBitStream& s, DwgImageData& d) {
    s.ReadBL();  // class version
    Read3(s, d.insertion);
    Read3(s, d.u);
    Read3(s, d.v);
    Read2RD(s, d.size);
    d.display = s.ReadBS();
    d.clipping = s.ReadB() != 0;
    d.brightness = s.ReadRC();
    d.contrast = s.ReadRC();
    d.fade = s.ReadRC();
    if (s.release >= kDwgR2010) d.clipOutside = s.ReadB() != 0;
    d.clipType = s.ReadBS();
    // Clip type 1 is a rectangle given by two opposite corners and stores no count; for other
    // types the number of points comes first. The fixed 2 also goes through Fits, since the points
    // may still be cut off.
    const uint32_t n = d.clipType == 1 ? 2 : s.ReadBL();
    if (!Fits(s, n, 2 * kBitsRD)) return false;
    d.clip.resize(n);
    for (DwgPoint2& p : d.clip) Read2RD(s, p);
    return !s.Overrun();
}

void DecodeImageRefs(const DwgRefReader& ref, DwgImageData& d) {
    d.imageDef = ref();
    // Consumed so that the handle stream ends up behind both references; the value is not kept.
    ref();  // its reactor
}

void DecodeDimensionRefs(const DwgRefReader& ref, DwgDimensionData& d) {
    d.dimStyle = ref();
    d.block = ref();
}

bool DecodePointFields(DwgBitStream& s, DwgPointData& d) {
    Read3(s, d.point);
    d.thickness = s.ReadBT();
    ReadBE(s, d.extrusion);
    d.xAxisAngle = s.ReadBD();
    return true;
}

bool DecodeSolidFields(DwgBitStream& s, DwgSolidData& d) {
    d.thickness = s.ReadBT();
    d.elevation = s.ReadBD();
    for (DwgPoint2& c : d.corners) Read2RD(s, c);
    ReadBE(s, d.extrusion);
    return true;
}

bool DecodeViewportFields(DwgBitStream& s, DwgViewportData& d) {
    Read3(s, d.center);
    d.width = s.ReadBD();
    d.height = s.ReadBD();
    // Earlier releases store no more than centre and size here. DecodeViewport then looks for the
    // view in the extended data, and hasView stays at its initial value unless it is found there.
    if (!R2000Plus(s)) return true;
    d.hasView = true;
    Read3(s, d.target);
    Read3(s, d.direction);
    d.twist = s.ReadBD();
    d.viewHeight = s.ReadBD();
    for (int i = 0; i < 4; ++i) s.ReadBD();  // lens length, front and back clip, snap angle
    Read2RD(s, d.viewCenter);
    DwgPoint2 skipped;
    for (int i = 0; i < 3; ++i) Read2RD(s, skipped);  // snap base, snap spacing, grid spacing
    s.ReadBS();                                        // circle zoom
    if (R2007Plus(s)) s.ReadBS();                      // grid major
    // Not checked here, since the layer handles lie in the handle stream. DecodeViewportRefs
    // compares the count with that stream and sets it to 0 if it does not fit.
    d.frozenLayerCount = s.ReadBL();
    d.statusFlags = s.ReadBL();
    s.ReadT();   // style sheet
    s.ReadRC();  // render mode
    s.ReadB();   // UCS at origin
    s.ReadB();   // UCS per viewport
    DwgPoint3 axis;
    for (int i = 0; i < 3; ++i) Read3(s, axis);  // UCS origin, x and y axes
    s.ReadBD();  // UCS elevation
    s.ReadBS();  // UCS ortho view type
    if (R2004Plus(s)) s.ReadBS();  // shade plot mode
    if (R2007Plus(s)) {
        s.ReadB();   // default lights
        s.ReadRC();  // default lighting type
        s.ReadBD();  // brightness
        s.ReadBD();  // contrast
        s.ReadCMC();  // ambient light colour
    }
    return true;
}

bool DecodeViewportRefs(const DwgBitStream& s, const DwgRefReader& ref, DwgViewportData& d) {
    if (!R2000Plus(s)) return true;  // the viewport entity header
    // On failure the list stays empty and the clip boundary is not read, because its position
    // depends on the length of the list before it.
    if (!Fits(s.HandleStream(), d.frozenLayerCount, kBitsH)) {
        d.frozenLayerCount = 0;
        return false;
    }
    d.frozenLayers.reserve(d.frozenLayerCount);
    for (uint32_t i = 0; i < d.frozenLayerCount; ++i) d.frozenLayers.push_back(ref());
    d.clipBoundary = ref();
    return true;
}

// Fills the view of a viewport whose own fields do not hold it. The entity's extended data must
// have been read before, which the frame ensures by calling this last. If no view can be found
// there, the record is left as it was.
void ReadViewportViewFromExtendedData(DwgObject& object, DwgViewportData& d) {
    if (!object.entity || !object.file) return;
    DwgMViewData view;
    if (!DwgMViewFromExtendedData(object.entity->extendedData, object.file->release >= kDwgR2007, view)) return;
    d.hasView = true;
    d.target = {view.target[0], view.target[1], view.target[2]};
    d.direction = {view.direction[0], view.direction[1], view.direction[2]};
    d.twist = view.twist;
    d.viewHeight = view.viewHeight;
    d.viewCenter = {view.centerX, view.centerY};
    DwgFile& file = *object.file;
    for (uint32_t handle : view.frozenLayers) {
        // These references count against the same limit as the file's others. When it is reached,
        // the remaining frozen layers are dropped and the view itself is kept.
        if (file.references.size() >= file.maxReferences) break;
        auto ref = std::make_unique<DwgHandleRef>();
        // A handle in extended data is already absolute, so it needs no resolving against the
        // object's own handle and both fields take the same value.
        ref->absolute = handle;
        ref->handle.value = handle;
        file.references.push_back(std::move(ref));
        // The file owns the reference and the record only points to it. The pointer stays valid
        // when the vector grows, because the object itself lives on the heap.
        d.frozenLayers.push_back(file.references.back().get());
    }
    // Taken from the list rather than from the view, so it stays right when the loop stopped
    // early.
    d.frozenLayerCount = uint32_t(d.frozenLayers.size());
}

bool DecodeRayFields(DwgBitStream& s, DwgRayData& d) {
    Read3(s, d.point);
    Read3(s, d.vector);
    return true;
}

bool DecodeEllipseFields(DwgBitStream& s, DwgEllipseData& d) {
    Read3(s, d.center);
    Read3(s, d.majorAxis);
    // Stored as three plain BD here, not in the BE form that arcs and lines use.
    Read3(s, d.extrusion);
    d.axisRatio = s.ReadBD();
    d.startAngle = s.ReadBD();
    d.endAngle = s.ReadBD();
    return true;
}

bool DecodeSplineFields(DwgBitStream& s, DwgSplineData& d) {
    d.scenario = s.ReadBS();
    // A scenario other than 2 (fit points) is read as 1 (control points);
    // the decoder writes no message of its own.
    if (s.release >= kDwgR2013) {
        s.ReadBL();  // spline flags
        s.ReadBL();  // knot parameter
    }
    d.degree = s.ReadBS();
    // Scenario 2 fills only the fit data and scenario 1 only the knots and control points. The
    // counts of the other kind keep their initial value and still enter the size check below.
    if (d.scenario == 2) {
        d.fitTolerance = s.ReadBD();
        Read3(s, d.beginTangent);
        Read3(s, d.endTangent);
        d.fitCount = s.ReadBL();
    }
    if (d.scenario == 1) {
        d.rational = s.ReadB();
        d.closed = s.ReadB();
        d.periodic = s.ReadB();
        d.knotTolerance = s.ReadBD();
        d.controlTolerance = s.ReadBD();
        d.knotCount = s.ReadBL();
        d.controlCount = s.ReadBL();
        d.weighted = s.ReadB();
    }
    const uint64_t pointBits = 3 * kBitsBD + (d.weighted ? kBitsBD : 0);
    // Knots, control points and fit points follow one another: together
    // they must fit.
    const uint64_t need = uint64_t(d.knotCount) * kBitsBD + uint64_t(d.controlCount) * pointBits +
                          uint64_t(d.fitCount) * 3 * kBitsBD;
    if (s.Overrun() || need > s.RemainingBits() ||
        !s.TakeItems(uint64_t(d.knotCount) + d.controlCount + d.fitCount)) {
        // Zeroed together so that the counts agree with the three empty vectors.
        d.knotCount = d.controlCount = d.fitCount = 0;
        return false;
    }
    d.knots.resize(d.knotCount);
    for (double& k : d.knots) k = s.ReadBD();
    d.controlPoints.resize(d.controlCount);
    for (DwgControlPoint& p : d.controlPoints) {
        s.Read3BD(p.x, p.y, p.z);
        // A weight of 0.0 stands for "none stored"; the `weighted` flag tells the two apart.
        p.weight = d.weighted ? s.ReadBD() : 0.0;
    }
    d.fitPoints.resize(d.fitCount);
    for (DwgPoint3& p : d.fitPoints) Read3(s, p);
    return true;
}

bool DecodeMTextFields(DwgBitStream& s, DwgMTextData& d) {
    Read3(s, d.insertion);
    Read3(s, d.extrusion);
    Read3(s, d.xDirection);
    d.rectWidth = s.ReadBD();
    if (R2007Plus(s)) s.ReadBD();  // rectangle height
    d.textHeight = s.ReadBD();
    d.attachment = s.ReadBS();
    d.drawingDirection = s.ReadBS();
    d.extentsHeight = s.ReadBD();
    d.extentsWidth = s.ReadBD();
    d.text = s.ReadT();
    if (R2000Plus(s)) {
        d.lineSpacingStyle = s.ReadBS();
        d.lineSpacingFactor = s.ReadBD();
        d.flag = s.ReadB();
    }
    // The record ends at different places: here before R2004, after the background before R2018,
    // and after the column data from R2018. Each early return leaves the later fields at their
    // initial values.
    if (!R2004Plus(s)) return true;
    d.backgroundFlags = s.ReadBL();
    const bool r2018 = s.release >= kDwgR2018;
    // Bit 0x10 counts only from R2018. With flags 0x10 an R2018 record has the three background
    // values, while for an R2004 one nothing is read here.
    if ((d.backgroundFlags & 1) || (r2018 && (d.backgroundFlags & 0x10))) {
        s.ReadBD();   // background scale
        s.ReadCMC();  // background colour
        s.ReadBL();   // background transparency
    }
    if (!r2018) return true;
    // Also used after the fields: DecodeMTextRefs reads the application handle only when this flag
    // is set.
    d.hasPlacementCopy = s.ReadB();
    if (!d.hasPlacementCopy) return true;
    s.ReadBS();  // version
    s.ReadB();   // default flag
    s.ReadBL();  // attachment
    DwgPoint3 p;
    Read3(s, p);  // x direction
    Read3(s, p);  // insertion
    s.ReadBD();  // rectangle width
    MTextColumnLayout& c = d.columns;
    c.height = s.ReadBD();  // rectangle height
    s.ReadBD();  // extents width
    s.ReadBD();  // extents height
    d.columnType = s.ReadBS();
    c.type = d.columnType;
    if (d.columnType == 0) return true;
    const uint32_t heights = s.ReadBL();
    // Only the kept count is capped. The loop below runs over the full stored number, so that each
    // height is consumed even when it is not kept.
    c.count = int32_t(std::min<uint32_t>(heights, kMaxMTextColumns));
    c.width = s.ReadBD();
    c.gutter = s.ReadBD();
    c.autoHeight = s.ReadB() != 0;
    c.flowReversed = s.ReadB() != 0;
    // Single heights are stored only for column type 2 without automatic height; otherwise the
    // record holds none.
    if (!c.autoHeight && d.columnType == 2) {
        if (!Fits(s, heights, kBitsBD)) return false;
        for (uint32_t i = 0; i < heights; ++i) {
            const double h = s.ReadBD();
            if (i < kMaxMTextColumns) c.heights.push_back(h);
        }
    }
    return true;
}

void DecodeMTextRefs(const DwgRefReader& ref, DwgMTextData& d) {
    d.style = ref();
    if (d.hasPlacementCopy) d.application = ref();
}

bool DecodeMLineFields(DwgBitStream& s, DwgMLineData& d) {
    d.scale = s.ReadBD();
    d.justification = s.ReadRC();
    Read3(s, d.base);
    Read3(s, d.extrusion);
    d.openClosed = s.ReadBS();
    d.lineCount = s.ReadRC();
    d.vertexCount = s.ReadBS();
    // Each vertex is at least nine BD, and two BS per line.
    if (!Fits(s, d.vertexCount, 9 * kBitsBD + uint64_t(d.lineCount) * 4) ||
        !s.TakeItems(uint64_t(d.vertexCount) * d.lineCount)) {
        // The second budget charge, vertices times lines, covers the Line records built for each
        // vertex. Two small counts can give a large product: 65535 vertices of 255 lines would be
        // 16711425 records. Before that, 3 lines make a vertex at least 18 + 12 = 30 bits.
        d.vertexCount = 0;
        return false;
    }
    d.vertices.resize(d.vertexCount);
    for (DwgMLineVertex& v : d.vertices) {
        Read3(s, v.point);
        Read3(s, v.direction);
        Read3(s, v.miter);
        v.lines.resize(d.lineCount);
        for (DwgMLineVertex::Line& l : v.lines) {
            uint16_t n = s.ReadBS();
            // The parameter counts are known only here, so they are checked one by one. A failure
            // leaves the vertices read so far in place, with empty lists behind them.
            if (!Fits(s, n, kBitsBD)) return false;
            l.segmentParams.resize(n);
            for (double& x : l.segmentParams) x = s.ReadBD();
            n = s.ReadBS();
            if (!Fits(s, n, kBitsBD)) return false;
            l.fillParams.resize(n);
            for (double& x : l.fillParams) x = s.ReadBD();
        }
    }
    return true;
}

void DecodeMLineRefs(const DwgRefReader& ref, DwgMLineData& d) { d.style = ref(); }

bool DecodeLwPolylineFields(DwgBitStream& s, DwgLwPolylineData& d) {
    // The bits tell which optional fields follow. The fields are not stored in the order of the
    // bits, so the tests below must keep their sequence.
    d.flags = s.ReadBS();
    if (d.flags & 4) d.constWidth = s.ReadBD();
    if (d.flags & 8) d.elevation = s.ReadBD();
    if (d.flags & 2) d.thickness = s.ReadBD();
    if (d.flags & 1) Read3(s, d.normal);
    d.pointCount = s.ReadBL();
    if (d.flags & 16) d.bulgeCount = s.ReadBL();
    uint32_t idCount = 0;
    // The ids are only skipped, hence a local count, but it must enter the size check because the
    // ids lie between bulges and widths.
    if (R2010Plus(s) && (d.flags & 1024)) idCount = s.ReadBL();
    if (d.flags & 32) d.widthCount = s.ReadBL();
    // R2000 and later store every point after the first as two DD (at least
    // two bits each); earlier releases as two RD.
    const uint64_t pointBits = R2000Plus(s) ? 4 : 2 * kBitsRD;
    // A lower bound over the four runs that follow one another. 10 points from R2000 count as 40
    // bits although the first alone takes 128, so a complete record is not refused, while a huge
    // count is.
    const uint64_t need = uint64_t(d.pointCount) * pointBits + uint64_t(d.bulgeCount) * kBitsBD +
                          uint64_t(idCount) * 2 + uint64_t(d.widthCount) * 2 * kBitsBD;
    if (s.Overrun() || need > s.RemainingBits() ||
        !s.TakeItems(uint64_t(d.pointCount) + d.bulgeCount + idCount + d.widthCount)) {
        d.pointCount = d.bulgeCount = d.widthCount = 0;
        return false;
    }
    d.points.resize(d.pointCount);
    if (!R2000Plus(s)) {
        for (DwgPoint2& p : d.points) Read2RD(s, p);
    } else {
        DwgPoint2 first;
        Read2RD(s, first);
        // The first point is a full pair of RD. The test keeps points[0] from being touched when
        // the vector is empty.
        if (d.pointCount) {
            d.points[0] = first;
            for (uint32_t i = 1; i < d.pointCount; ++i) {
                // Each point is coded against the one before it, so points have to be decoded in
                // order.
                d.points[i].x = s.ReadDD(d.points[i - 1].x);
                d.points[i].y = s.ReadDD(d.points[i - 1].y);
            }
        }
    }
    d.bulges.resize(d.bulgeCount);
    for (double& b : d.bulges) b = s.ReadBD();
    for (uint32_t i = 0; i < idCount; ++i) s.ReadBL();  // vertex ids
    d.widths.resize(d.widthCount);
    for (DwgPoint2& w : d.widths) {
        w.x = s.ReadBD();
        w.y = s.ReadBD();
    }
    return true;
}

namespace {

// Reads one boundary edge, whose type byte decides its layout. An edge stores no length of its
// own, so a false result makes the caller give up the whole hatch: the start of the next edge
// would be unknown.
bool DecodeHatchEdge(DwgBitStream& s, DwgHatchEdge& e) {
    e.type = s.ReadRC();
    switch (e.type) {
    case 1:
        Read2RD(s, e.a);
        Read2RD(s, e.b);
        break;
    case 2:
        Read2RD(s, e.a);
        e.radius = s.ReadBD();
        e.startAngle = s.ReadBD();
        e.endAngle = s.ReadBD();
        e.counterClockwise = s.ReadB();
        break;
    case 3:
        Read2RD(s, e.a);
        Read2RD(s, e.b);
        e.radius = s.ReadBD();
        e.startAngle = s.ReadBD();
        e.endAngle = s.ReadBD();
        e.counterClockwise = s.ReadB();
        break;
    case 4: {
        e.degree = s.ReadBL();
        e.rational = s.ReadB();
        e.periodic = s.ReadB();
        uint32_t knots = s.ReadBL();
        uint32_t controls = s.ReadBL();
        // Control points are two RD here, with a BD weight if rational. 6 knots and 4 rational
        // points need at least 6 * 2 + 4 * 130 = 532 bits.
        const uint64_t need = uint64_t(knots) * kBitsBD +
                              uint64_t(controls) * (2 * kBitsRD + (e.rational ? kBitsBD : 0));
        if (s.Overrun() || need > s.RemainingBits() || !s.TakeItems(uint64_t(knots) + controls)) return false;
        e.knots.resize(knots);
        for (double& k : e.knots) k = s.ReadBD();
        e.controlPoints.resize(controls);
        for (DwgControlPoint& p : e.controlPoints) {
            p.x = s.ReadRD();
            p.y = s.ReadRD();
            p.weight = e.rational ? s.ReadBD() : 0.0;
        }
        if (R2010Plus(s)) {
            // Fit points are read past and not kept. The four tangent values after them are
            // present only when there is at least one fit point.
            const uint32_t fits = s.ReadBL();
            if (!Fits(s, fits, 2 * kBitsRD)) return false;
            for (uint32_t i = 0; i < fits; ++i) {
                s.ReadRD();
                s.ReadRD();
            }
            if (fits > 0) {  // start and end tangents
                for (int i = 0; i < 4; ++i) s.ReadRD();
            }
        }
        break;
    }
    default:  // nothing more belongs to an unknown edge type
        break;
    }
    return true;
}

}  // namespace

bool DecodeHatchFields(DwgBitStream& s, DwgHatchData& d) {
    if (R2004Plus(s)) {
        d.isGradient = s.ReadBL();
        d.reserved = s.ReadBL();
        d.gradientAngle = s.ReadBD();
        d.gradientShift = s.ReadBD();
        d.singleColor = s.ReadBL();
        d.gradientTint = s.ReadBD();
        uint32_t colors = s.ReadBL();
        // One colour is at least a BD, a BS, a BL and a byte: 2 + 2 + 2 + 8 = 14 bits.
        if (!Fits(s, colors, kBitsBD + 2 + 2 + 8)) return false;
        d.gradientColors.resize(colors);
        for (DwgGradientColor& c : d.gradientColors) {
            c.a = s.ReadBD();
            c.b = s.ReadBS();
            c.value = s.ReadBL();
            c.c = s.ReadRC();
        }
        d.gradientName = s.ReadT();
    }
    d.elevation = s.ReadBD();
    Read3(s, d.extrusion);
    d.patternName = s.ReadT();
    d.solidFill = s.ReadB();
    d.associative = s.ReadB();
    uint32_t paths = s.ReadBL();
    // A path is at least its flags, a count and the boundary object count.
    if (!Fits(s, paths, 6)) return false;
    d.paths.resize(paths);
    for (DwgHatchPath& p : d.paths) {
        p.flags = s.ReadBL();
        // Bit 2 marks a path stored as one polyline; without it the path is a list of separate
        // edges. Either way the boundary object count follows.
        if (p.flags & 2) {
            p.hasBulges = s.ReadB();
            p.closed = s.ReadB();
            uint32_t n = s.ReadBL();
            if (!Fits(s, n, 2 * kBitsRD + (p.hasBulges ? kBitsBD : 0))) return false;
            p.vertices.resize(n);
            for (DwgHatchVertex& v : p.vertices) {
                v.x = s.ReadRD();
                v.y = s.ReadRD();
                if (p.hasBulges) v.bulge = s.ReadBD();
            }
        } else {
            uint32_t n = s.ReadBL();
            // The type byte is the least an edge can take, hence 8 bits.
            if (!Fits(s, n, 8)) return false;
            p.edges.resize(n);
            for (DwgHatchEdge& e : p.edges)
                if (!DecodeHatchEdge(s, e)) return false;
        }
        // Only the count lies in this stream. DecodeHatch adds up the counts of the paths and
        // reads the handles later.
        p.boundaryObjectCount = s.ReadBL();
        // The pixel size is stored once, far behind the paths, but only if at least one path has
        // bit 4. The flag has to be gathered here for the test after the pattern data.
        if (p.flags & 4) d.hasPixelSize = 1;
    }
    d.style = s.ReadBS();
    d.patternType = s.ReadBS();
    // A solid fill stores no pattern data at all, so this test must match the stored flag exactly
    // or the seeds are misread.
    if (!d.solidFill) {
        d.patternAngle = s.ReadBD();
        d.patternScale = s.ReadBD();
        d.patternDouble = s.ReadB();
        uint16_t lines = s.ReadBS();
        // A line is five BD and the BS of its dash count, at least 12 bits; the dashes are checked
        // separately once their number is known.
        if (!Fits(s, lines, 5 * kBitsBD + 2)) return false;
        d.defLines.resize(lines);
        for (DwgHatchDefLine& l : d.defLines) {
            l.angle = s.ReadBD();
            l.baseX = s.ReadBD();
            l.baseY = s.ReadBD();
            l.offsetX = s.ReadBD();
            l.offsetY = s.ReadBD();
            uint16_t dashes = s.ReadBS();
            if (!Fits(s, dashes, kBitsBD)) return false;
            l.dashes.resize(dashes);
            for (double& x : l.dashes) x = s.ReadBD();
        }
    }
    if (d.hasPixelSize) d.pixelSize = s.ReadBD();
    uint32_t seeds = s.ReadBL();
    if (!Fits(s, seeds, 2 * kBitsRD)) return false;
    d.seeds.resize(seeds);
    for (DwgPoint2& p : d.seeds) Read2RD(s, p);
    return true;
}

// Frames: common data, the type's fields, the entity handle data, the type's
// own references. A count that does not fit stops the object there: the
// record keeps what it read and no references are read after it.
namespace {

// The returned reader holds references to the stream and the object, so it must not outlive the
// frame that made it.
DwgRefReader RefReader(DwgBitStream& s, DwgObject& object) {
    return [&s, &object]() { return ReadDwgRef(s, object); };
}

// Frame for types without references of their own. The field reader is a template argument, so
// each instance is a plain function that FindDwgEntityTypeDecoder can return.
template <class T, bool (*Fields)(DwgBitStream&, T&)>
void DecodeSimple(DwgBitStream& s, DwgObject& object) {
    T* d = BeginDwgEntity<T>(s, object);
    if (!d || !Fields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
}

void DecodeText(DwgBitStream& s, DwgObject& object) {
    DwgTextData* d = BeginDwgEntity<DwgTextData>(s, object);
    if (!d || !DecodeTextFields(s, *d)) return;
    // The common references come first in the handle stream; reading the style before them would
    // take a wrong handle.
    ReadDwgEntityHandleData(s, object);
    DecodeTextRefs(RefReader(s, object), *d);
}

void DecodeAttrib(DwgBitStream& s, DwgObject& object) {
    DwgAttribData* d = BeginDwgEntity<DwgAttribData>(s, object);
    if (!d || !DecodeAttribFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeTextRefs(RefReader(s, object), *d);
}

void DecodeHatch(DwgBitStream& s, DwgObject& object) {
    DwgHatchData* d = BeginDwgEntity<DwgHatchData>(s, object);
    if (!d || !DecodeHatchFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    // The boundary objects of every path follow the entity's references.
    uint64_t count = 0;
    for (const DwgHatchPath& p : d->paths) count += p.boundaryObjectCount;
    if (count == 0) return;
    // The sum is kept in 64 bits so that large counts of several paths cannot wrap to a small one.
    // If it is too large, the handle stream is marked as overrun, which records the failure
    // although this function returns nothing.
    if (count > UINT32_MAX || !Fits(s.HandleStream(), count, kBitsH)) {
        s.HandleStream().MarkOverrun();
        return;
    }
    const DwgRefReader ref = RefReader(s, object);
    d->boundaryObjects.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) d->boundaryObjects.push_back(ref());
}

void DecodeInsertOrMInsert(DwgBitStream& s, DwgObject& object, bool minsert) {
    DwgInsertData* d = BeginDwgEntity<DwgInsertData>(s, object);
    if (!d || !DecodeInsertFields(s, *d, minsert)) return;
    ReadDwgEntityHandleData(s, object);
    // The result can be ignored, as nothing is read after these references and a failure has
    // already emptied the list.
    DecodeInsertRefs(s, RefReader(s, object), *d);
}
void DecodeInsert(DwgBitStream& s, DwgObject& object) { DecodeInsertOrMInsert(s, object, false); }
void DecodeMInsert(DwgBitStream& s, DwgObject& object) { DecodeInsertOrMInsert(s, object, true); }

// The four polyline kinds share one record and one layout of references and differ only in their
// fields.
template <bool (*Fields)(DwgBitStream&, DwgPolylineData&)>
void DecodePolyline(DwgBitStream& s, DwgObject& object) {
    DwgPolylineData* d = BeginDwgEntity<DwgPolylineData>(s, object);
    if (!d || !Fields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodePolylineRefs(s, RefReader(s, object), *d);
}

void DecodeImage(DwgBitStream& s, DwgObject& object) {
    DwgImageData* d = BeginDwgEntity<DwgImageData>(s, object);
    if (!d || !DecodeImageFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeImageRefs(RefReader(s, object), *d);
}

void DecodeDimension(DwgBitStream& s, DwgObject& object) {
    DwgDimensionData* d = BeginDwgEntity<DwgDimensionData>(s, object);
    if (!d || !DecodeDimensionFields(s, *d, object.type)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeDimensionRefs(RefReader(s, object), *d);
}

void DecodeMText(DwgBitStream& s, DwgObject& object) {
    DwgMTextData* d = BeginDwgEntity<DwgMTextData>(s, object);
    if (!d || !DecodeMTextFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeMTextRefs(RefReader(s, object), *d);
}

void DecodeViewport(DwgBitStream& s, DwgObject& object) {
    DwgViewportData* d = BeginDwgEntity<DwgViewportData>(s, object);
    if (!d || !DecodeViewportFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeViewportRefs(s, RefReader(s, object), *d);
    // Before R2000 the view lies in the entity's extended data.
    if (!R2000Plus(s)) ReadViewportViewFromExtendedData(object, *d);
}

void DecodeMLine(DwgBitStream& s, DwgObject& object) {
    DwgMLineData* d = BeginDwgEntity<DwgMLineData>(s, object);
    if (!d || !DecodeMLineFields(s, *d)) return;
    ReadDwgEntityHandleData(s, object);
    DecodeMLineRefs(RefReader(s, object), *d);
}

}  // namespace

bool DecodeOle2FrameFields(DwgBitStream& s, DwgOle2FrameData& d) {
    d.flags = s.ReadBS();
    if (R2000Plus(s)) d.mode = s.ReadBS();
    const uint32_t length = s.ReadBL();
    // Each byte counts as one item of the budget. The payload is copied as it is and not
    // interpreted.
    if (!Fits(s, length, 8)) return false;
    d.data.resize(length);
    for (uint8_t& b : d.data) b = s.ReadRC();
    return !s.Overrun();
}

void DecodeDwgProxyEntity(DwgBitStream& s, DwgObject& object) {
    if (!BeginDwgEntity<DwgProxyEntityData>(s, object)) return;
    // The type's own data is not read, so the main stream is not at its end. The handle stream is
    // therefore placed by the entity's stored bit size. The entity exists here because
    // BeginDwgEntity succeeded.
    DwgBitStream handles = DwgHandleStreamOf(s, object, object.entity->bitSize);
    ReadDwgEntityHandleData(handles, object);
}

// Returns the frame for a type number, or nullptr when there is none, which the caller has to test
// before calling it. A new type needs its case here and a frame that reads its references after
// the common handle data.
DwgTypeDecoder FindDwgEntityTypeDecoder(uint32_t type) {
    switch (type) {
    case 1: return DecodeText;
    case 2: return DecodeAttrib;
    case 4: return DecodeSimple<DwgBlockData, DecodeBlockFields>;
    case 7: return DecodeInsert;
    case 8: return DecodeMInsert;
    case 10: return DecodeSimple<DwgVertexData, DecodeVertex2DFields>;
    case 11: case 12: case 13: return DecodeSimple<DwgVertexData, DecodeVertex3DFields>;
    case 14: return DecodeSimple<DwgFaceRecordData, DecodeFaceRecordFields>;
    case 28: return DecodeSimple<DwgFace3DData, DecodeFace3DFields>;
    case 29: return DecodePolyline<DecodePolyfaceFields>;
    case 30: return DecodePolyline<DecodePolygonMeshFields>;
    case 15: return DecodePolyline<DecodePolyline2DFields>;
    case 16: return DecodePolyline<DecodePolyline3DFields>;
    case 17: return DecodeSimple<DwgArcData, DecodeArcFields>;
    case 18: return DecodeSimple<DwgArcData, DecodeCircleFields>;
    case 19: return DecodeSimple<DwgLineData, DecodeLineFields>;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: return DecodeDimension;
    case 27: return DecodeSimple<DwgPointData, DecodePointFields>;
    case 31: case 32: return DecodeSimple<DwgSolidData, DecodeSolidFields>;  // SOLID, TRACE
    case 34: return DecodeViewport;
    case 35: return DecodeSimple<DwgEllipseData, DecodeEllipseFields>;
    case 40: case 41: return DecodeSimple<DwgRayData, DecodeRayFields>;  // RAY, XLINE
    case 36: return DecodeSimple<DwgSplineData, DecodeSplineFields>;
    case 44: return DecodeMText;
    case 45: return DecodeSimple<DwgLeaderData, DecodeLeaderFields>;
    case kDwgTypeImage: return DecodeImage;
    // A wipeout has the fields of an image but goes through the simple frame, so its image
    // definition reference is not read.
    case kDwgTypeWipeout: return DecodeSimple<DwgImageData, DecodeImageFields>;
    case 47: return DecodeMLine;
    case 77: return DecodeSimple<DwgLwPolylineData, DecodeLwPolylineFields>;
    case 74: return DecodeSimple<DwgOle2FrameData, DecodeOle2FrameFields>;
    // REGION, 3DSOLID and BODY hold ACIS data: their common data only, for
    // the graphics they may carry.
    case 37: case 38: case 39: return DecodeDwgProxyEntity;
    case 78: return DecodeHatch;
    default: return nullptr;
    }
}
