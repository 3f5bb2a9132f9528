// The pieces of a band of a wide line: given the band's (outer, inner) point
// pairs along it, appends the quad between each pair and the next as a
// convex loop of a FillRule::Pieces fill (outer, inner, next inner, next
// outer), as a quad strip of the same pairs would draw it.
#pragma once

#include "entities/DrawPass.h"

class BandPieces {
public:
    explicit BandPieces(DrawPass::ShapeBuffer& out) : out_(out) {}

    // The pairs that follow start a band of their own.
    void Start() { started_ = false; }
    void Pair(CanvasPoint outer, CanvasPoint inner) {
        if (started_) {
            out_.points.insert(out_.points.end(), {outer_, inner_, inner, outer});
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
