// The pieces of a band of a wide line: given the band's (outer, inner) point
// pairs along it, appends the stretch between each pair and the next as two
// triangles, convex loops of a FillRule::Pieces fill: (outer, inner, next
// outer) and (inner, next outer, next inner), the triangles a strip of the
// same points would draw.
#pragma once

#include "entities/DrawPass.h"

class BandPieces {
public:
    explicit BandPieces(DrawPass::ShapeBuffer& out) : out_(out) {}

    // The pairs that follow start a band of their own.
    void Start() { started_ = false; }
    void Pair(CanvasPoint outer, CanvasPoint inner) {
        if (started_) {
            out_.points.insert(out_.points.end(), {outer_, inner_, outer});
            out_.ends.push_back(out_.points.size());
            out_.points.insert(out_.points.end(), {inner_, outer, inner});
            out_.ends.push_back(out_.points.size());
        }
        outer_ = outer;
        inner_ = inner;
        started_ = true;
    }

private:
    DrawPass::ShapeBuffer& out_;
    bool started_ = false;
    CanvasPoint outer_{0, 0}, inner_{0, 0};
};
