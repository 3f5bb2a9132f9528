// Entity records of a DXF file: the entity dispatch ReadEntityRecord and one
// record reader per type, filling plain records that the conversion turns into
// entities.
//
// Texts are 8-bit: every character is the byte of the file (see
// DxfGroupReader.h). Coordinates are doubles in drawing units, angles degrees
// as written in the file.
#pragma once

#include "drawing/EntityProperties.h"
#include "dxf/DxfGroupReader.h"
#include "entities/HatchPattern.h"
#include "entities/MTextColumns.h"

#include <cstdint>
#include <string>
#include <vector>

// The kind a record reader stores in the header (0: none).
namespace DxfKind {
constexpr uint16_t None = 0;
constexpr uint16_t Line = 1;
constexpr uint16_t Point = 2;
constexpr uint16_t Circle = 3;
constexpr uint16_t Ellipse = 5;
constexpr uint16_t Spline = 6;
constexpr uint16_t Text = 7;
constexpr uint16_t Arc = 8;
constexpr uint16_t Solid = 11;
constexpr uint16_t Insert = 14;
constexpr uint16_t Polyline = 19;  // POLYLINE and LWPOLYLINE
constexpr uint16_t Face3D = 22;
constexpr uint16_t Dimension = 23;
constexpr uint16_t Viewport = 24;
constexpr uint16_t MText = 28;
constexpr uint16_t Hatch = 37;
constexpr uint16_t Leader = 38;
constexpr uint16_t Image = 39;    // IMAGE and WIPEOUT
constexpr uint16_t MultiLeader = 40;  // MULTILEADER and MLEADER
constexpr uint16_t Table = 41;        // ACAD_TABLE, read into the insert record
constexpr uint16_t MLine = 42;
constexpr uint16_t Attrib = 43;  // read into the text record
constexpr uint16_t Ray = 44;     // the line record: base 10/20/30, direction 11/21/31
constexpr uint16_t XLine = 45;   // the same
constexpr uint16_t Proxy = 46;   // ACAD_PROXY_ENTITY: its graphics
constexpr uint16_t ArcDimension = 47;  // ARC_DIMENSION: the dimension record, drawn from its block
constexpr uint16_t SubDMesh = 48;      // MESH: its vertices and faces at level 0
constexpr uint16_t OleFrame = 49;      // OLE2FRAME: the frame of its corners
constexpr uint16_t Underlay = 50;      // PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY: the frame of their boundary
constexpr uint16_t Shape = 51;         // SHAPE: a shape of a shape file
}  // namespace DxfKind

// The kind of a record name (exact, case-sensitive), DxfKind::None if unknown.
uint16_t DxfKindOfName(const char* name, int32_t length);

// The properties every entity carries: layer (8), colour index (62, taken
// to 16 bits, sign and all), true colour (420), line type (6) and its scale
// (48), lineweight (370), visibility (60 not 0: invisible).
struct DxfEntityHeader : RawEntityProperties {
    uint16_t kind = DxfKind::None;
    bool paperSpace = false;   // group 67 not 0
    uint64_t handle = 0;       // group 5, hexadecimal; 0 when absent
};

// A hexadecimal handle (0 for none or anything else).
uint64_t ParseDxfHandle(const char* text, int32_t length);

struct DxfPoint {
    double x = 0, y = 0, z = 0;
};

struct DxfLineRecord {
    DxfPoint start, end;  // 10/20/30, 11/21/31
};

struct DxfPointRecord {
    DxfPoint position;  // 10/20/30
};

struct DxfCircleRecord {
    DxfPoint center;  // 10/20/30
    double radius = 0;  // 40
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
};

struct DxfArcRecord {
    DxfPoint center;
    double radius = 0;      // 40
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
    double startAngle = 0;  // 50
    double endAngle = 0;    // 51
};

struct DxfEllipseRecord {
    DxfPoint center;    // 10/20/30
    DxfPoint majorEnd;  // 11/21/31, relative to the centre
    double ratio = 0;   // 40
    double startParam = 0, endParam = 0;  // 41, 42
    DxfPoint extrusion{0, 0, 1};          // 210/220/230
};

struct DxfSolidRecord {
    DxfPoint corner[4];  // 10..13 / 20..23 / 30..33
    int32_t cornerCount = 0;  // 1 + the highest corner given (SOLID and TRACE)
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
};

struct DxfTextRecord {
    DxfPoint insertion;        // 10/20/30
    DxfPoint alignment;        // 11/21/31
    double height = 0;         // 40
    double rotation = 0;       // 50
    double widthFactor = 1.0;  // 41
    std::string text;          // 1
    std::string style;         // 7
    int16_t horizontalJustification = 0;  // 72
    int16_t verticalJustification = 0;    // 73
    double oblique = 0;                   // 51
    int16_t generation = 0;               // 71
    bool hasAlignment = false;            // 11 or 21 given
    int16_t attributeFlags = 0;           // ATTRIB 70 (1: invisible)
    bool hasWidthFactor = false, hasOblique = false;  // 41, 51 given
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
};

struct DxfMTextRecord {
    DxfPoint insertion;  // 10/20/30
    DxfPoint direction;  // 11/21/31
    double height = 0;   // 40
    double rotation = 0; // 50
    double referenceWidth = 0;  // 41
    double lineSpacing = 1.0;   // 44
    int8_t attachment = 0;      // 71
    // The whole text: the group 3 chunks in file order, then group 1.
    std::string text;
    std::string style;  // 7
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
    // The "Embedded Object" block after group 101 (R2018): a copy of the
    // placement and the column layout, read apart so that its groups, which
    // reuse the entity's codes, never change the entity's own fields.
    // 71 type, 72 count, 44 width, 45 gutter, 73 auto height, 74 flow
    // reversed, 41 the defined height, 46 the columns' heights.
    struct Columns : MTextColumnLayout {
        bool present = false;  // a 101 block was read
    } columns;
};

struct DxfInsertRecord {
    std::string blockName;  // 2, whole like the BLOCK record's name
    DxfPoint insertion;     // 10/20/30
    double xScale = 1.0, yScale = 1.0, zScale = 1.0;  // 41, 42, 43
    double rotation = 0.0;  // 50
    int32_t columns = 1, rows = 1;                 // 70, 71 (an array)
    double columnSpacing = 0, rowSpacing = 0;      // 44, 45
    DxfPoint extrusion{0, 0, 1};                   // 210/220/230
};

struct DxfFaceRecord {
    DxfPoint corner[4];  // 10..13 / 20..23 / 30..33, 0.0 when absent
    int32_t invisible = 0;  // 70: bit k hides the edge from corner k to the next
};

struct DxfViewportRecord {
    DxfPoint center;     // 10/20/30
    double width = 0;    // 40
    double height = 0;   // 41
    int32_t status = 0;  // 68
    int32_t id = 0;      // 69
    DxfPoint viewCenter;           // 12/22, display coordinates
    DxfPoint direction{0, 0, 1};   // 16/26/36
    DxfPoint target;               // 17/27/37
    double viewHeight = 0;         // 45
    double twist = 0;              // 51, degrees
    int32_t flags = 0;             // 90: 0x10000 clipped by an entity, 0x20000 off
    uint64_t clipHandle = 0;       // 340
    std::vector<uint64_t> frozenLayers;  // 331, layer handles
};

struct DxfDimensionRecord {
    uint8_t type = 0;          // group 70 AND 31
    bool ordinateX = false;    // group 70 bit 6 (64)
    bool userText = false;     // group 70 bit 7 (128): the text stands at 11/21/31
    DxfPoint defPoint;         // 10/20/30
    DxfPoint textMidpoint;     // 11/21/31
    DxfPoint extOrigin1;       // 13/23/33
    DxfPoint extOrigin2;       // 14/24/34
    DxfPoint point15;          // 15/25/35: vertex, second line's start or point on the curve
    DxfPoint point16;          // 16/26/36: where the arc of an angle from two lines passes
    double leaderLength = 0;   // 40 of a radius or diameter
    double textRotation = 0;   // 53
    double rotation = 0;       // 50, the dimension line's direction (type 0)
    DxfPoint blockInsertion;   // 12/22/32, where the block is placed
    std::string styleName;     // 3
    int32_t styleNumber = -1;  // the style of that name, found by ReadEntities; -1 not looked up
    std::string text;          // 1, the text override
    std::string blockName;     // 2, whole
};

struct DxfPolylineVertex {
    double x = 0, y = 0, z = 0;
    double bulge = 0;                     // 42, of the segment that starts here
    double startWidth = 0, endWidth = 0;  // 40, 41 (POLYLINE: its 40, 41 when absent; LWPOLYLINE: 43)
    uint16_t flags = 0;                   // VERTEX 70: 128 with 64 a mesh point, 128 alone a face record
    int32_t face[4] = {0, 0, 0, 0};       // VERTEX 71..74 of a face record
};

// POLYLINE (with its VERTEX records) and LWPOLYLINE.
struct DxfPolylineRecord {
    uint16_t flags = 0;  // 70; bit 0 closed (in M for a mesh), 16 polygon mesh, 32 closed in N, 64 polyface
    int32_t meshM = 0, meshN = 0;  // 71, 72: a polygon mesh's vertex counts
    int32_t densityM = 0, densityN = 0;  // 73, 74: those of its smoothed surface
    bool hasWidths = false;  // some vertex has a width
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
    double elevation = 0;         // LWPOLYLINE 38, POLYLINE the z of its 10/20/30
    std::vector<DxfPolylineVertex> vertices;
    bool Closed() const { return (flags & 1) != 0; }
    int32_t VertexCount() const { return int32_t(vertices.size()); }
};

struct DxfSplineRecord {
    int32_t controlCount = 0;  // 73 as declared (0 when negative)
    int32_t knotCount = 0;     // 72 as declared (0 when negative)
    int32_t fitCount = 0;      // 74 as declared (0 when negative)
    int16_t flags = 0;         // 70
    int16_t degree = 0;        // 71
    std::vector<float> controlPoints;  // x, y, z triples, at most 3 * controlCount
    std::vector<float> knots;          // at most knotCount
    std::vector<float> fitPoints;      // x, y, z triples, at most 3 * fitCount
    DxfPoint startTangent, endTangent; // 12/22/32, 13/23/33
};

namespace DxfEdgeType {
constexpr int32_t Line = 1, Arc = 2, Ellipse = 3, Spline = 4;
}

struct DxfHatchEdge {
    int32_t type = 0;  // DxfEdgeType: 1 line, 2 circular arc, 3 elliptic arc, 4 spline
    double startX = 0, startY = 0, endX = 0, endY = 0;  // line
    double centerX = 0, centerY = 0, radius = 0;        // arc
    double startAngle = 0, endAngle = 0;                // arc, degrees
    bool counterclockwise = false;                      // arc and ellipse, group 73
    double majorX = 0, majorY = 0, ratio = 0;           // ellipse: 11/21 (from the centre), 40
    int32_t degree = 0, knotCount = 0, controlCount = 0;  // spline, 94/95/96
    std::vector<float> knots;
    std::vector<float> controlPoints;  // x, y, z triples with z = 0
};

struct DxfHatchPath {
    int32_t flags = 0;  // 92
    std::vector<DxfHatchEdge> edges;
    int32_t EdgeCount() const { return int32_t(edges.size()); }
};

struct DxfHatchRecord {
    bool solid = true;          // 70 not 0 (and when absent)
    // The pattern lines (53, 43, 44, 45, 46, 79 and 49 each), at most
    // HatchPattern::kMaxLines, each with at most HatchPattern::kMaxDashes dashes.
    std::vector<HatchPatternLine> patternLines;
    int32_t declaredPaths = 0;  // 91 (0 when negative)
    double elevation = 0;       // 30, the z of the boundary
    DxfPoint extrusion{0, 0, 1};  // 210/220/230
    std::vector<DxfHatchPath> paths;  // at most declaredPaths
    int32_t PathCount() const { return int32_t(paths.size()); }
};

// One entity record: the header and the type record of its kind (only the
// one named by header.kind is meaningful). The same object is reused from
// record to record, so the arrays keep their capacity.
struct DxfLeaderRecord {
    bool arrowhead = true;        // 71 not 0
    bool spline = false;          // 72 = 1
    std::string styleName;        // 3
    int32_t styleNumber = -1;     // the style of that name, found by ReadEntities
    std::vector<DxfPoint> points;  // 10/20/30, each 10 starts a point
};

struct DxfImageRecord {
    bool wipeout = false;
    DxfPoint insertion;            // 10/20/30, the corner of pixel (0, 0)'s outer edge
    DxfPoint u, v;                 // 11/21/31, 12/22/32: one pixel along x and along y
    double width = 0, height = 0;  // 13/23, in pixels
    int32_t clipType = 1;          // 71: 1 rectangle (two corners), 2 polygon
    std::vector<DxfPoint> clip;    // 14/24, in pixels from the top left
    int32_t display = 1;           // 70: 1 show, 2 unaligned, 4 use the clip, 8 transparency
    bool clipping = false;         // 280
    bool clipOutside = false;      // 290 = 1: the clip keeps the outside
    int32_t brightness = 50, contrast = 50, fade = 0;  // 281, 282, 283
    uint64_t def = 0;              // 340, the IMAGEDEF object
};

// The groups of a MULTILEADER that its drawing takes, from its context data.
struct DxfMultiLeaderRecord {
    struct Leader {
        bool hasLast = false;
        DxfPoint last;              // 10/20/30 of LEADER{: where the lines meet the landing
        DxfPoint dogleg;            // 11/21/31 of LEADER{: the landing's direction
        double doglegLength = 0;    // 40 of LEADER{
        std::vector<std::vector<DxfPoint>> lines;  // 10/20/30 of each LEADER_LINE{
    };
    double arrowSize = 0;       // 140
    double textHeight = 0;      // 41
    bool hasText = false;       // 290, the first of the context
    std::string text;           // 304
    DxfPoint textLocation;      // 12/22/32
    DxfPoint textDirection;     // 13/23/33
    double textRotation = 0;    // 42 (radians)
    double textWidth = 0;       // 43
    int32_t attachment = 1;     // 171 of the context
    // The name of the text's style: from 340 of the context, else 343 of the
    // entity (a handle, as the STYLE table named it).
    std::string textStyle;
    std::vector<Leader> leaders;
    // Colour words (method byte, then the value) of the leader lines (91 of
    // the entity) and of the text (90 of the context).
    int32_t leaderColor = int32_t(0xC1000000u);
    int32_t textColor = int32_t(0xC1000000u);
    // Block content: the content type (172 of the entity, 1 a block), the
    // block's name (from the block record handle, 344 of the entity or 341
    // of the context, as the BLOCKS section named it), where it stands (15 of
    // the context), its scale and rotation (16 and 46 of the context, else
    // 10/20/30 and 43 of the entity; radians) and its colour (93, a colour
    // word: method byte 0xC0 by layer, 0xC1 by block, 0xC2 RGB, 0xC3 index).
    int32_t contentType = 0;
    int32_t leaderType = 1;     // 170 of the entity: 0 invisible, 1 straight, 2 spline
    bool hasBlock = false;      // 296 of the context
    std::string blockName;
    DxfPoint blockPosition;
    DxfPoint blockScale{1, 1, 1};
    bool contextScale = false;  // 16/26/36 given
    double blockRotation = 0;
    bool contextRotation = false;
    int32_t blockColor = int32_t(0xC1000000u);
};

struct DxfMLineRecord {
    struct Vertex {
        DxfPoint point;   // 11/21/31
        DxfPoint miter;   // 13/23/33
        std::vector<double> offsets;  // the first 41 of each element: its distance along the miter
    };
    int32_t flags = 0;     // 71: 2 closed
    std::string styleName;    // 2
    std::string styleHandle;  // 340, the MLINESTYLE object
    std::vector<Vertex> vertices;
};

// A proxy entity's graphics: the bytes of its 310 groups after group 92
// (at most the count 92 gives).
struct DxfProxyRecord {
    std::vector<uint8_t> graphics;
    bool badHex = false;  // a 310 group held something else than hexadecimal pairs
    // The graphics are whole: as many bytes as group 92 gives, starting with
    // that count (what proxy graphics begin with).
    bool whole = false;
    std::string name;  // the record's name (ACAD_PROXY_ENTITY or a custom entity's)
};

// A MESH: its points (92, then 10/20/30 each) and its face list (93, then
// group 90 entries: a count and that many 0-based point numbers).
struct DxfSubDMeshRecord {
    std::vector<DxfPoint> points;
    std::vector<int32_t> faces;
};

// The frame an OLE2FRAME or an underlay draws. OLE2FRAME: its corners (10
// upper left, 11 lower right). Underlays: the insertion point (10), scales
// (41, 42), rotation (50, degrees) and the clip boundary (11/21 each, in the
// underlay's own units; two points are the corners of a rectangle).
struct DxfFrameRecord {
    std::string name;  // the record's name
    DxfPoint corner[2];
    DxfPoint insertion;
    double scaleX = 1, scaleY = 1, rotation = 0;
    std::vector<DxfPoint> boundary;
};

struct DxfEntityRecord {
    DxfEntityHeader header;
    DxfFrameRecord frame;
    DxfProxyRecord proxy;
    DxfSubDMeshRecord subdMesh;
    DxfLineRecord line;
    DxfPointRecord point;
    DxfCircleRecord circle;
    DxfArcRecord arc;
    DxfEllipseRecord ellipse;
    DxfSolidRecord solid;
    DxfTextRecord text;
    DxfMTextRecord mtext;
    DxfInsertRecord insert;
    DxfFaceRecord face;
    DxfViewportRecord viewport;
    DxfDimensionRecord dimension;
    DxfPolylineRecord polyline;
    DxfSplineRecord spline;
    DxfHatchRecord hatch;
    DxfLeaderRecord leader;
    DxfImageRecord image;
    DxfMultiLeaderRecord multiLeader;
    DxfMLineRecord mline;
};

// DxfMultiLeaderRecord.cpp: reads a MULTILEADER record's groups up to the
// next group 0.
void ReadDxfMultiLeader(DxfReader& reader, DxfEntityRecord& record);

// Reads the next entity record of the current ENTITIES section, or of the
// current block (BLOCKS section with insideBlock 1). True when a record of a
// known kind was read; false when the section or block has no further entity.
// Records of unknown types (ATTDEF, SEQEND, ...) are passed over, except
// custom entities that carry whole proxy graphics: they are read as proxies. Clears
// sectionKind at ENDSEC and insideBlock at ENDBLK.
bool ReadEntityRecord(DxfReader& reader, DxfEntityRecord& record);
