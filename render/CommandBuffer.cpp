/*
 * Flattens shapes into one list of floats in call order. Strokes, fills and dots first pass their
 * colour through SetColor, then append their code and fields; Polylines writes the points of
 * strokes, fills and clips, thinning them on the way.
 */
#include "render/CommandBuffer.h"

void CommandBuffer::Clear() {
    commands_.clear();
    // Makes the next shape record its colour again, since the emptied list no longer holds it.
    colored_ = false;
}

void CommandBuffer::SetColor(const ShapeColor& c) {
    if (colored_ && c.r == color_.r && c.g == color_.g && c.b == color_.b) return;
    colored_ = true;
    color_ = c;
    commands_.insert(commands_.end(), {float(kColor), c.r, c.g, c.b});
}

void CommandBuffer::Polylines(const ImagePoint* points, const size_t* ends, size_t count) {
    commands_.push_back(float(count));
    // The sizes precede the points but are known only after thinning, so their places are reserved
    // here and filled by index, which stays valid when the vector grows.
    const size_t sizes = commands_.size();
    commands_.resize(sizes + count);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        // A point closer than kMinStep to the one kept before it is left
        // out, but for the polyline's last.
        const size_t start = commands_.size();
        double lastX = 0, lastY = 0;
        for (size_t k = from; k < ends[i]; ++k) {
            const double x = points[k].x, y = points[k].y;
            const bool first = k == from, last = k + 1 == ends[i];
            if (!first) {
                const double dx = x - lastX, dy = y - lastY;
                const bool near = dx * dx + dy * dy < kMinStep * kMinStep;
                // Distance is taken from the last kept point, so small steps add up: of x = 0,
                // 0.2, 0.4 only 0.2 goes. A last point equal to the kept one is dropped too.
                if (near && (!last || (dx == 0 && dy == 0))) continue;
                // For x = 0, 1, 1.1 the end 1.1 replaces 1. For 0, 0.1 both stay: fewer than four
                // floats means only the first point is held, and it must remain.
                if (near && commands_.size() - start >= 4) commands_.resize(commands_.size() - 2);
            }
            commands_.push_back(float(x));
            commands_.push_back(float(y));
            lastX = x;
            lastY = y;
        }
        commands_[sizes + i] = float((commands_.size() - start) / 2);
        from = ends[i];
    }
}

void CommandBuffer::Stroke(const StrokeShape& s) {
    SetColor(s.color);
    commands_.insert(commands_.end(), {float(kStroke), s.closed ? 1.0f : 0.0f, s.width, float(int(s.cap)),
                                       float(int(s.join))});
    Polylines(s.points, s.ends, s.count);
}

void CommandBuffer::Fill(const FillShape& s) {
    SetColor(s.color);
    commands_.insert(commands_.end(), {float(kFill), s.rule == FillShape::Rule::EvenOdd ? 0.0f : 1.0f});
    Polylines(s.points, s.ends, s.count);
}

void CommandBuffer::Dots(const DotShape& s) {
    SetColor(s.color);
    commands_.insert(commands_.end(), {float(kDots), s.size, float(s.count)});
    for (size_t k = 0; k < s.count; ++k) {
        commands_.push_back(float(s.points[k].x));
        commands_.push_back(float(s.points[k].y));
    }
}

void CommandBuffer::BeginClip(const ClipShape& area) {
    commands_.push_back(float(kClip));
    Polylines(area.points, area.ends, area.count);
}

void CommandBuffer::EndClip() { commands_.push_back(float(kEndClip)); }
