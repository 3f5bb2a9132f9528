#include "render/CommandBuffer.h"

void CommandBuffer::Clear() {
    commands_.clear();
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
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        commands_.push_back(float(ends[i] - from));
        from = ends[i];
    }
    const size_t n = count ? ends[count - 1] : 0;
    commands_.reserve(commands_.size() + 2 * n);
    for (size_t k = 0; k < n; ++k) {
        commands_.push_back(float(points[k].x));
        commands_.push_back(float(points[k].y));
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
