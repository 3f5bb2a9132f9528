// Base class of every drawable entity.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Canvas;
class DrawPass;
class GlyphCache;
class mmBlock;

using BlockTable = std::map<int32_t, std::shared_ptr<mmBlock>>;

struct Vertex2 {
    double x = 0, y = 0;
    uint8_t flag1 = 0, flag2 = 0;
};

struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Sentinel bounds: an entity with these extents has no geometry.
constexpr double kEmptyMin = 9999999999.0;
constexpr double kEmptyMax = -9999999999.0;
// An entity wider or taller than this counts as unbounded and is skipped.
constexpr double kUnboundedSize = 999999999.0;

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
constexpr uint32_t BlockRef = 10301;
constexpr uint32_t Hatch = 10401;
constexpr uint32_t Text = 10501;
constexpr uint32_t MText = 10511;
constexpr uint32_t Viewport = 10601;
constexpr uint32_t Dimension = 10701;
}  // namespace TypeCode

class mmObject {
public:
    mmObject() = default;
    virtual ~mmObject() = default;

    // Emits the entity through the canvas, in the drawing's units under the
    // transform the caller pushed; `scale` is the pixels per unit there.
    // primitive is the caller's line primitive; prim::TriangleFan means
    // "vertices only, into the fan the caller has opened". The pass gives the
    // blocks, the glyphs and the budgets of the drawing pass.
    virtual void Draw(Canvas& canvas, DrawPass& pass, float scale, unsigned primitive, double originX, double originY);
    virtual bool HitTest(double px, double py, double tolerance);
    virtual void SetSelected(uint8_t flag);
    virtual void UpdateGrips();
    virtual void UpdateExtents();
    virtual void Slot5();
    virtual void SetColor(uint32_t rgb, int32_t colorIndex);

    void AddVertex(const Vertex2& v);
    void AddVertex(double x, double y) { AddVertex(Vertex2{x, y}); }
    void CopyCommonProperties(const mmObject& src);
    Extents GetExtents(double dx = 0, double dy = 0) const;

    // Generic forms used by most subclasses.
    void GenericUpdateGrips();
    void GenericUpdateExtents();  // bounding box of the vertices

    bool IsUnbounded() const {
        return extents.maxX - extents.minX > kUnboundedSize ||
               extents.maxY - extents.minY > kUnboundedSize;
    }
    int32_t VertexCount() const { return int32_t(vertices.size()); }
    int32_t GripCount() const { return int32_t(grips.size()); }

    // Common properties (copied by CopyCommonProperties). Defaults make an
    // entity that no reader filled draw white-on-white as black, width 1.
    int32_t number = 0;
    uint8_t selected = 0;
    uint8_t selected2 = 0;
    uint8_t visible = 1;
    int32_t layer = 0;
    uint32_t rgb = 0xFFFFFF;
    int32_t colorIndex = 7;
    uint32_t lineWidth = 1;
    int32_t lineWeight = -1;
    uint8_t selected3 = 0;
    // The drawing's dash pattern (LinePatternTable index) the entity is
    // drawn in; -1: solid.
    int32_t linePattern = -1;
    double background = 1.0;

    uint32_t type = TypeCode::Object;
    std::vector<Vertex2> vertices;
    std::vector<Vertex2> grips;
    Extents extents;
};

using EntityPtr = std::shared_ptr<mmObject>;
