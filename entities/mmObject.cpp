#include "entities/mmObject.h"

#include <algorithm>

void mmObject::Draw(Canvas&, DrawPass&, float, unsigned, double, double) {}
bool mmObject::HitTest(double, double, double) { return false; }
void mmObject::SetSelected(uint8_t flag) { selected = flag; }
void mmObject::UpdateGrips() {}
void mmObject::UpdateExtents() {}
void mmObject::Slot5() {}
void mmObject::SetColor(uint32_t newRgb, int32_t index) {
    rgb = newRgb;
    colorIndex = index;
}

void mmObject::AddVertex(const Vertex2& v) {
    vertices.push_back(v);
    if (type == TypeCode::Line)
        UpdateGrips();
    else
        grips.push_back(v);
}

void mmObject::CopyCommonProperties(const mmObject& s) {
    number = s.number;
    selected = s.selected;
    selected2 = s.selected2;
    visible = s.visible;
    layer = s.layer;
    rgb = s.rgb;
    colorIndex = s.colorIndex;
    lineWidth = s.lineWidth;
    lineWeight = s.lineWeight;
    selected3 = s.selected3;
    linePattern = s.linePattern;
    background = s.background;
}

Extents mmObject::GetExtents(double dx, double dy) const {
    return {extents.minX - dx, extents.minY - dy, extents.maxX - dx, extents.maxY - dy};
}

void mmObject::GenericUpdateGrips() {
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex2 g{vertices[i].x, vertices[i].y};
        if (i < grips.size())
            grips[i] = g;
        else
            grips.push_back(g);
    }
    grips.resize(vertices.size());
}

void mmObject::GenericUpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const Vertex2& v : vertices) {
        e.minX = std::min(e.minX, v.x);
        e.minY = std::min(e.minY, v.y);
        e.maxX = std::max(e.maxX, v.x);
        e.maxY = std::max(e.maxY, v.y);
    }
    extents = e;
}
