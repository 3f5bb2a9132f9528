// Type data of the DWG entity objects, and the decoders of their fields.
//
// Each decoder reads the fields that follow the entity common data, in
// stream order. Counts read from the file are checked against the bits the
// object still holds: a count that cannot fit allocates nothing, and the
// decoder stops with false (the record keeps what was read before).
// The references of each type are read by a second function after the
// entity handle data, through a callback that reads one handle reference.
#pragma once

#include "dwg/DwgBitStream.h"
#include "dwg/DwgFile.h"
#include "dwg/DwgObjectDecoder.h"
#include "entities/MTextColumns.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads one handle reference of the current object (never null).
using DwgRefReader = std::function<DwgHandleRef*()>;

struct DwgPoint3 {
    double x = 0, y = 0, z = 0;
};
struct DwgPoint2 {
    double x = 0, y = 0;
};

struct DwgTextData : DwgTypeData {  // type 1
    uint8_t dataFlags = 0;
    double elevation = 0;
    DwgPoint2 insertion, alignment;
    DwgPoint3 extrusion;
    double thickness = 0, oblique = 0, rotation = 0, height = 0, widthFactor = 0;
    std::string text;
    uint16_t generation = 0, horizontalAlign = 0, verticalAlign = 0;
    DwgHandleRef* style = nullptr;
};

struct DwgAttribData : DwgTextData {  // type 2: the text of an attribute
    std::string tag;
    uint16_t fieldLength = 0;
    uint8_t flags = 0;  // 1: invisible
};

struct DwgBlockData : DwgTypeData {  // type 4
    std::string name;
};

struct DwgInsertData : DwgTypeData {  // types 7 and 8
    DwgPoint3 insertion;
    uint8_t scaleFlag = 0;
    DwgPoint3 scale;
    double rotation = 0;
    DwgPoint3 extrusion;
    uint8_t hasAttributes = 0;
    uint32_t ownedCount = 0;
    // MINSERT only.
    uint16_t columns = 0, rows = 0;
    double columnSpacing = 0, rowSpacing = 0;
    DwgHandleRef* blockHeader = nullptr;
    DwgHandleRef* firstAttribute = nullptr;
    DwgHandleRef* lastAttribute = nullptr;
    std::vector<DwgHandleRef*> owned;
    DwgHandleRef* seqend = nullptr;
};

struct DwgVertexData : DwgTypeData {  // types 10 and 11
    uint8_t flags = 0;
    DwgPoint3 point;
    double startWidth = 0, endWidth = 0, bulge = 0, tangentDirection = 0;
};

struct DwgPolylineData : DwgTypeData {  // types 15, 16, 29 (PFACE) and 30 (MESH)
    uint16_t flags = 0, curveType = 0;  // 2D and MESH
    uint16_t countM = 0, countN = 0;    // MESH: vertex counts; PFACE: vertices and faces
    uint16_t densityM = 0, densityN = 0;  // MESH: those of the smoothed surface
    double startWidth = 0, endWidth = 0, thickness = 0, elevation = 0;
    DwgPoint3 extrusion;
    uint8_t splineFlags = 0, closedFlags = 0;  // 3D
    uint32_t ownedCount = 0;
    DwgHandleRef* firstVertex = nullptr;
    DwgHandleRef* lastVertex = nullptr;
    std::vector<DwgHandleRef*> owned;
    DwgHandleRef* seqend = nullptr;
};

struct DwgArcData : DwgTypeData {  // types 17 and 18
    DwgPoint3 center;
    double radius = 0, thickness = 0;
    DwgPoint3 extrusion;
    double startAngle = 0, endAngle = 0;  // radians (ARC only)
};

struct DwgLineData : DwgTypeData {  // type 19
    uint8_t zIsZero = 0;
    DwgPoint3 start, end;
    double thickness = 0;
    DwgPoint3 extrusion;
};

struct DwgDimensionData : DwgTypeData {  // types 20 to 26
    DwgPoint3 extrusion;
    DwgPoint2 textMidpoint;
    double elevation = 0;
    uint8_t flags = 0;
    std::string userText;
    double textRotation = 0, horizontalDirection = 0;
    DwgPoint3 insertionScale;
    double insertionRotation = 0;
    uint16_t attachment = 0, lineSpacingStyle = 0;
    double lineSpacingFactor = 0, actualMeasurement = 0;
    DwgPoint2 point12;
    DwgPoint3 point10, point13, point14, point15;
    DwgPoint2 point16;
    uint8_t secondFlags = 0;
    double extLineRotation = 0, dimRotation = 0, leaderLength = 0;
    DwgHandleRef* dimStyle = nullptr;
    DwgHandleRef* block = nullptr;
};

struct DwgLeaderData : DwgTypeData {  // type 45
    uint16_t annotationType = 0, pathType = 0;  // path 1: spline
    std::vector<DwgPoint3> points;
    DwgPoint3 extrusion;
    uint8_t arrowhead = 1;  // read after the points; stays 1 when the fields stop short
};

// Type numbers the decoder gives objects of the IMAGE and WIPEOUT classes
// (whose own numbers vary by file); above every fixed type.
constexpr uint32_t kDwgTypeImage = 0x7F01;
constexpr uint32_t kDwgTypeProxyEntity = 498;  // ACAD_PROXY_ENTITY
constexpr uint32_t kDwgTypeWipeout = 0x7F02;

struct DwgImageData : DwgTypeData {  // IMAGE and WIPEOUT
    DwgPoint3 insertion, u, v;
    DwgPoint2 size;
    uint16_t display = 1;       // 1 show, 2 unaligned, 4 use the clip, 8 transparency
    bool clipping = false;
    uint8_t brightness = 50, contrast = 50, fade = 0;
    bool clipOutside = false;   // R2010+: the clip keeps the outside
    uint16_t clipType = 1;  // 1 rectangle (two corners), 2 polygon
    std::vector<DwgPoint2> clip;
    DwgHandleRef* imageDef = nullptr;
};

struct DwgPointData : DwgTypeData {  // type 27
    DwgPoint3 point;
    double thickness = 0;
    DwgPoint3 extrusion;
    double xAxisAngle = 0;
};

struct DwgFaceRecordData : DwgTypeData {  // type 14: a PFACE's face
    int16_t index[4] = {0, 0, 0, 0};  // 1-based vertex numbers, negative: the edge from it hidden
};

struct DwgFace3DData : DwgTypeData {  // type 28 (3DFACE)
    DwgPoint3 corners[4];
    uint16_t invisible = 0;  // bit k hides the edge from corner k to the next
};

// A custom entity of a class the reader does not know (or ACAD_PROXY_ENTITY,
// 498): its common data only, the graphics its application stored included.
struct DwgProxyEntityData : DwgTypeData {};

struct DwgOle2FrameData : DwgTypeData {  // type 74
    uint16_t flags = 0, mode = 0;
    std::vector<uint8_t> data;  // the OLE object as stored
};

struct DwgSolidData : DwgTypeData {  // types 31 (SOLID) and 32 (TRACE)
    double thickness = 0, elevation = 0;
    DwgPoint2 corners[4];
    DwgPoint3 extrusion;
};

struct DwgViewportData : DwgTypeData {  // type 34
    DwgPoint3 center;
    double width = 0, height = 0;
    // The view: from R2000 on the entity's own fields; before, its extended
    // data (ReadViewportViewFromExtendedData).
    bool hasView = false;
    DwgPoint3 target, direction{0, 0, 1};
    double twist = 0, viewHeight = 0;
    DwgPoint2 viewCenter;
    uint32_t frozenLayerCount = 0;
    uint32_t statusFlags = 0;  // 0x20000: off
    std::vector<DwgHandleRef*> frozenLayers;
    DwgHandleRef* clipBoundary = nullptr;
};

struct DwgRayData : DwgTypeData {  // types 40 (RAY) and 41 (XLINE)
    DwgPoint3 point, vector;
};

struct DwgEllipseData : DwgTypeData {  // type 35
    DwgPoint3 center, majorAxis, extrusion;
    double axisRatio = 0, startAngle = 0, endAngle = 0;
};

struct DwgControlPoint {
    double x = 0, y = 0, z = 0, weight = 0;
};

struct DwgSplineData : DwgTypeData {  // type 36
    uint16_t scenario = 0, degree = 0;
    double fitTolerance = 0;
    DwgPoint3 beginTangent, endTangent;
    uint8_t rational = 0, closed = 0, periodic = 0, weighted = 0;
    double knotTolerance = 0, controlTolerance = 0;
    uint32_t knotCount = 0, controlCount = 0, fitCount = 0;
    std::vector<double> knots;
    std::vector<DwgControlPoint> controlPoints;
    std::vector<DwgPoint3> fitPoints;
};

struct DwgMTextData : DwgTypeData {  // type 44
    DwgPoint3 insertion, extrusion, xDirection;
    double rectWidth = 0, textHeight = 0;
    uint16_t attachment = 0, drawingDirection = 0;
    double extentsHeight = 0, extentsWidth = 0;
    std::string text;
    uint16_t lineSpacingStyle = 0;
    double lineSpacingFactor = 0;
    uint8_t flag = 0;
    uint32_t backgroundFlags = 0;
    // R2018 and later: a copy of the placement fields (and the columns)
    // follows, with a reference to a registered application.
    uint8_t hasPlacementCopy = 0;
    uint16_t columnType = 0;
    MTextColumnLayout columns;  // type, count, width, gutter, heights (the defined height: the rectangle's)
    DwgHandleRef* style = nullptr;
    DwgHandleRef* application = nullptr;
};

struct DwgMLineVertex {
    DwgPoint3 point, direction, miter;
    struct Line {
        std::vector<double> segmentParams, fillParams;
    };
    std::vector<Line> lines;
};

struct DwgMLineData : DwgTypeData {  // type 47
    double scale = 0;
    uint8_t justification = 0;
    DwgPoint3 base, extrusion;
    uint16_t openClosed = 0;
    uint8_t lineCount = 0;
    uint16_t vertexCount = 0;
    std::vector<DwgMLineVertex> vertices;
    DwgHandleRef* style = nullptr;
};

struct DwgLwPolylineData : DwgTypeData {  // type 77
    uint16_t flags = 0;
    double constWidth = 0, elevation = 0, thickness = 0;
    DwgPoint3 normal;
    uint32_t pointCount = 0, bulgeCount = 0, widthCount = 0;
    std::vector<DwgPoint2> points;
    std::vector<double> bulges;
    std::vector<DwgPoint2> widths;  // start, end
};

struct DwgHatchEdge {
    uint8_t type = 0;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
    DwgPoint2 a, b;    // line: start, end; arcs: center, (ellipse) major axis end
    double radius = 0;  // circular arc radius, elliptic arc minor/major ratio
    double startAngle = 0, endAngle = 0;
    uint8_t counterClockwise = 0;
    // Spline.
    uint32_t degree = 0;
    uint8_t rational = 0, periodic = 0;
    std::vector<double> knots;
    std::vector<DwgControlPoint> controlPoints;
};

struct DwgHatchVertex {
    double x = 0, y = 0, bulge = 0;
};

struct DwgHatchPath {
    uint32_t flags = 0;
    uint8_t hasBulges = 0, closed = 0;
    std::vector<DwgHatchVertex> vertices;  // polyline path (flags & 2)
    std::vector<DwgHatchEdge> edges;       // edge path
    uint32_t boundaryObjectCount = 0;
};

struct DwgGradientColor {
    double a = 0;
    uint16_t b = 0;
    uint32_t value = 0;
    uint8_t c = 0;
};

struct DwgHatchDefLine {
    double angle = 0, baseX = 0, baseY = 0, offsetX = 0, offsetY = 0;
    std::vector<double> dashes;
};

struct DwgHatchData : DwgTypeData {  // type 78
    uint32_t isGradient = 0, reserved = 0;
    double gradientAngle = 0, gradientShift = 0;
    uint32_t singleColor = 0;
    double gradientTint = 0;
    std::vector<DwgGradientColor> gradientColors;
    std::string gradientName;
    double elevation = 0;
    DwgPoint3 extrusion;
    std::string patternName;
    uint8_t solidFill = 0, associative = 0;
    std::vector<DwgHatchPath> paths;
    uint16_t style = 0, patternType = 0;
    double patternAngle = 0, patternScale = 0;
    uint8_t patternDouble = 0;
    std::vector<DwgHatchDefLine> defLines;
    uint8_t hasPixelSize = 0;
    double pixelSize = 0;
    std::vector<DwgPoint2> seeds;
    // The objects an associative hatch's paths follow, all paths in turn.
    std::vector<DwgHandleRef*> boundaryObjects;
};

// Field decoders. Each reads from the stream's position; `s.size` bounds the
// object (the caller narrows it to the object's end). false: a count did
// not fit and decoding of the object stops.
bool DecodeTextFields(DwgBitStream& s, DwgTextData& d);
bool DecodeAttribFields(DwgBitStream& s, DwgAttribData& d);
bool DecodeBlockFields(DwgBitStream& s, DwgBlockData& d);
bool DecodeInsertFields(DwgBitStream& s, DwgInsertData& d, bool minsert);
bool DecodeVertex2DFields(DwgBitStream& s, DwgVertexData& d);
bool DecodeVertex3DFields(DwgBitStream& s, DwgVertexData& d);
bool DecodePolyline2DFields(DwgBitStream& s, DwgPolylineData& d);
bool DecodePolyline3DFields(DwgBitStream& s, DwgPolylineData& d);
bool DecodePolyfaceFields(DwgBitStream& s, DwgPolylineData& d);
bool DecodePolygonMeshFields(DwgBitStream& s, DwgPolylineData& d);
bool DecodeFaceRecordFields(DwgBitStream& s, DwgFaceRecordData& d);
bool DecodeFace3DFields(DwgBitStream& s, DwgFace3DData& d);
bool DecodeArcFields(DwgBitStream& s, DwgArcData& d);
bool DecodeCircleFields(DwgBitStream& s, DwgArcData& d);
bool DecodeLineFields(DwgBitStream& s, DwgLineData& d);
bool DecodeDimensionFields(DwgBitStream& s, DwgDimensionData& d, uint32_t type);
bool DecodeLeaderFields(DwgBitStream& s, DwgLeaderData& d);
bool DecodeImageFields(DwgBitStream& s, DwgImageData& d);
bool DecodePointFields(DwgBitStream& s, DwgPointData& d);
bool DecodeSolidFields(DwgBitStream& s, DwgSolidData& d);
bool DecodeEllipseFields(DwgBitStream& s, DwgEllipseData& d);
bool DecodeSplineFields(DwgBitStream& s, DwgSplineData& d);
bool DecodeMTextFields(DwgBitStream& s, DwgMTextData& d);
bool DecodeMLineFields(DwgBitStream& s, DwgMLineData& d);
bool DecodeLwPolylineFields(DwgBitStream& s, DwgLwPolylineData& d);
bool DecodeHatchFields(DwgBitStream& s, DwgHatchData& d);

// A custom entity's common data and its entity handle data (found through
// the bit size before R2007), its own fields passed over.
void DecodeDwgProxyEntity(DwgBitStream& s, DwgObject& object);

// Own references, read after the entity handle data.
void DecodeTextRefs(const DwgRefReader& ref, DwgTextData& d);
// These two read a count of references: `s` is the stream the references
// come from, used to bound the count.
bool DecodeInsertRefs(const DwgBitStream& s, const DwgRefReader& ref, DwgInsertData& d);
bool DecodePolylineRefs(const DwgBitStream& s, const DwgRefReader& ref, DwgPolylineData& d);
void DecodeDimensionRefs(const DwgRefReader& ref, DwgDimensionData& d);
void DecodeImageRefs(const DwgRefReader& ref, DwgImageData& d);
void DecodeMTextRefs(const DwgRefReader& ref, DwgMTextData& d);
void DecodeMLineRefs(const DwgRefReader& ref, DwgMLineData& d);

// Decoder of an entity type with fields of its own (TEXT, ATTRIB, BLOCK, INSERT,
// MINSERT, VERTEX, POLYLINE, ARC, CIRCLE, LINE, DIMENSION, POINT, SOLID,
// ELLIPSE, SPLINE, MTEXT, MLINE, LWPOLYLINE, HATCH), or null.
DwgTypeDecoder FindDwgEntityTypeDecoder(uint32_t type);
