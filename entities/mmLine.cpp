#include "entities/mmLine.h"

#include "entities/mmPolyline.h"

void mmLine::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                  double originX, double originY) {
    DrawVertexChain(*this, canvas, primitive, originX, originY);
}

void mmLine::UpdateGrips() {
    if (vertices.size() == 1) {
        Vertex2 start{vertices[0].x, vertices[0].y};
        if (grips.empty())
            grips.push_back(start);
        else
            grips[0] = start;
        grips.resize(1);
    } else if (vertices.size() == 2) {
        const Vertex2& a = vertices[0];
        const Vertex2& b = vertices[1];
        Vertex2 start{a.x, a.y};
        Vertex2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        Vertex2 end{b.x, b.y};
        if (grips.size() < 2) {
            grips.resize(1);
            grips[0] = start;
            grips.push_back(mid);
            grips.push_back(end);
        } else {
            grips.resize(3);
            grips[0] = start;
            grips[1] = mid;
            grips[2] = end;
        }
    }
}
