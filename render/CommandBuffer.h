// A ShapeSink that records the shapes as a compact list of numbers, for a
// player that draws them again elsewhere (the browser page replays it onto
// a 2D canvas).
//
// The list is 32-bit floats, each command its code followed by its fields;
// points are x, y pairs in window coordinates (pixels, x from the left edge,
// y from the bottom edge), counts are whole numbers held exactly:
//   kColor r g b                          (0..1) the colour of what follows
//   kStroke closed width cap join n  s1..sn  points
//                                            n polylines of s1..sn points;
//                                            cap and join as LineCap and
//                                            LineJoin number them
//   kFill rule n  s1..sn  points             rule 0 even-odd, 1 union of
//                                            counterclockwise loops
//   kDots size n  points                     square dots, size pixels across
//   kClip n  s1..sn  points                  later shapes show only inside
//                                            (even-odd), until kEndClip
//   kEndClip
// A colour is recorded only when it changes. Points closer than kMinStep
// pixels to the point kept before them are left out (the last point of a
// polyline replaces the one before it instead), which no pixel shows.
#pragma once

#include "render/ShapeSink.h"

#include <cstddef>
#include <vector>

class CommandBuffer final : public ShapeSink {
public:
    enum Code { kColor = 1, kStroke = 2, kFill = 3, kDots = 4, kClip = 5, kEndClip = 6 };
    static constexpr double kMinStep = 0.25;

    void Stroke(const StrokeShape& shape) override;
    void Fill(const FillShape& shape) override;
    void Dots(const DotShape& shape) override;
    void BeginClip(const ClipShape& area) override;
    void EndClip() override;

    const std::vector<float>& Commands() const { return commands_; }
    void Clear();

private:
    void SetColor(const ShapeColor& c);
    // The sizes of the polylines, then their points.
    void Polylines(const ImagePoint* points, const size_t* ends, size_t count);

    std::vector<float> commands_;
    bool colored_ = false;
    ShapeColor color_{0, 0, 0};
};
