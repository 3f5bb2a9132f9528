/*
 * Supplies the defaults an entity keeps unless its class overrides them: it draws nothing, is no
 * hatch edge and leaves its extents alone. Adding vertices does not touch the extents, so they
 * must be updated afterwards.
 */
#include "entities/mmObject.h"

#include <algorithm>

void mmObject::Draw(Canvas&, DrawPass&, float, double, double) const {}
bool mmObject::AppendOutline(std::vector<CanvasPoint>&, DrawPass&, float, double, double) const { return false; }
void mmObject::UpdateExtents() {}
void mmObject::SetColor(uint32_t newRgb, int32_t index) {
    rgb = newRgb;
    colorIndex = index;
}

void mmObject::AddVertex(const Vertex2& v) { vertices.push_back(v); }

// Type, vertices and extents are not copied, so the target keeps its own shape.
void mmObject::CopyCommonProperties(const mmObject& s) {
    visible = s.visible;
    layer = s.layer;
    rgb = s.rgb;
    colorIndex = s.colorIndex;
    lineWidth = s.lineWidth;
    linePattern = s.linePattern;
}

Extents mmObject::GetExtents(double dx, double dy) const {
    return {extents.minX - dx, extents.minY - dy, extents.maxX - dx, extents.maxY - dy};
}

void mmObject::GenericUpdateExtents() {
    // Without vertices these empty values remain as the result.
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const Vertex2& v : vertices) {
        e.minX = std::min(e.minX, v.x);
        e.minY = std::min(e.minY, v.y);
        e.maxX = std::max(e.maxX, v.x);
        e.maxY = std::max(e.maxY, v.y);
    }
    extents = e;
}
