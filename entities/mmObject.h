// Base class of every drawable entity.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "entities/VertexList.h"
#include "render/Extents.h"

class Canvas;
class DrawPass;
struct CanvasPoint;
class GlyphCache;
class mmBlock;

using BlockTable = std::map<int32_t, std::shared_ptr<mmBlock>>;

namespace TypeCode {
constexpr uint32_t Object = 10000;
constexpr uint32_t Polyline = 10101;
constexpr uint32_t Circle = 10111;
constexpr uint32_t Arc = 10121;
constexpr uint32_t Point = 10131;
constexpr uint32_t Line = 10141;
constexpr uint32_t Spline = 10151;
constexpr uint32_t Ellipse = 10161;
constexpr uint32_t Solid = 10171;
constexpr uint32_t Ray = 10181;
constexpr uint32_t Mesh = 10191;
constexpr uint32_t BlockRef = 10301;
constexpr uint32_t Hatch = 10401;
constexpr uint32_t Text = 10501;
constexpr uint32_t MText = 10511;
constexpr uint32_t Viewport = 10601;
constexpr uint32_t Dimension = 10701;
constexpr uint32_t Leader = 10711;
constexpr uint32_t Wipeout = 10721;
constexpr uint32_t MultiLeader = 10731;
constexpr uint32_t MLine = 10741;
constexpr uint32_t Proxy = 10751;
constexpr uint32_t Image = 10761;
}  // namespace TypeCode

// The colour indexes an entity keeps beside the palette's 1 to 255. By
// layer zero: by layer on layer "0", `rgb` that layer's colour; inside a
// block it takes the colour of the layer its reference passes on (the
// reference's own layer, or, for a reference itself on layer "0", the one
// passed on to it). Own: a true colour or a colour word, in `rgb`.
constexpr int16_t kColorByBlock = 0;
constexpr int16_t kColorByLayer = 256;
constexpr int16_t kColorByLayerZero = 257;
constexpr int16_t kColorOwn = 258;
// The line width of an entity on layer "0" whose lineweight is by layer:
// that of layer "0", inside a block that of the layer its reference passes
// on (DrawPass::DrawnWidth).
constexpr uint8_t kLineWidthByLayerZero = 255;
// The line width of an entity of a block whose lineweight is by block: that
// of the reference drawing it (DrawPass::byBlockWidth).
constexpr uint8_t kLineWidthByBlock = 254;

class mmObject {
public:
    mmObject() = default;
    virtual ~mmObject() = default;

    // Emits the entity through the canvas, in the drawing's units under the
    // transform the caller pushed; `scale` is the pixels per unit there.
    // The pass gives the blocks, the glyphs, the budgets and the dash
    // pattern of the drawing pass. Drawing changes nothing of the entity.
    virtual void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const;
    // Settles what drawing the entity depends on and what is known only
    // by drawing it (extents, visibility, the widths of its parts), as the
    // measuring step of the drawing does once, at `scale` pixels per unit,
    // before anything is drawn. Most kinds settle when they are read and do
    // nothing here.
    virtual void Settle(DrawPass& pass, float scale) {}
    // As an edge of a hatch's boundary: appends the points of the entity's
    // path, relative to the origin, to the loop being built; false (nothing
    // appended) for an entity that is no edge. Draws nothing.
    virtual bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                               double originY) const;
    virtual void UpdateExtents();
    virtual void SetColor(uint32_t rgb, int32_t colorIndex);

    void AddVertex(const Vertex2& v);
    void AddVertex(double x, double y) { AddVertex(Vertex2{x, y}); }
    void CopyCommonProperties(const mmObject& src);
    Extents GetExtents(double dx = 0, double dy = 0) const;

    void GenericUpdateExtents();  // bounding box of the vertices

    bool IsUnbounded() const {
        return extents.maxX - extents.minX > kUnboundedSize ||
               extents.maxY - extents.minY > kUnboundedSize;
    }
    int32_t VertexCount() const { return int32_t(vertices.size()); }

    // Common properties (copied by CopyCommonProperties). Defaults make an
    // entity that no reader filled draw white-on-white as black, width 1.
    // The background an entity is drawn against is the drawing's: the draw
    // pass carries it (DrawPass::background).
    // Packed into 16 bytes: with the vertices and the extents a simple entity
    // stays within its allocation class (see DEVELOPERS.md, entity memory).
    int32_t layer = 0;
    uint32_t rgb = 0xFFFFFF;
    // 1..255 the palette; kColorByBlock, kColorByLayer, kColorByLayerZero
    // and kColorOwn (below) as they say.
    int16_t colorIndex = 7;
    uint16_t type = TypeCode::Object;
    // The drawing's dash pattern (LinePatternTable index) the entity is
    // drawn in; -1: solid; kLinePatternByBlock: that of the reference
    // drawing it.
    int16_t linePattern = -1;
    uint8_t lineWidth = 1;     // pixels; kLineWidthByLayerZero, kLineWidthByBlock as they say
    uint8_t visible = 1;

    VertexList vertices;
    Extents extents;
};

using EntityPtr = std::shared_ptr<mmObject>;
