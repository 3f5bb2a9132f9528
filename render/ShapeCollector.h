// A canvas that turns the drawing interface's calls into shapes for a
// ShapeSink, in window coordinates (the transform stack applied, as on the
// image).
//
// Shapes are handed on as they come: strokes with their pen's width (dashed
// by the DashSplitter, as on the image: each dash a polyline of its own),
// even-odd fills, pieces as a union of counterclockwise loops, dots and
// clips. An even-odd fill ends a clip (as on the image, where both live in
// the stencil).
//
// Work is counted: one unit per point received and kShapeWork per shape
// handed on. Past the budget nothing more is handed on and Exceeded()
// tells, so a drawing cannot make a vector file of unbounded size. The
// budget of a drawing (WorkBudget) grows with its entities: a drawing's file
// stays linear in the drawing, however far its block references fan out.
#pragma once

#include "render/Canvas.h"
#include "render/ShapeSink.h"

#include <cstdint>
#include <vector>

class ShapeCollector final : public Canvas {
public:
    // A width x height window whose model-view matrix starts as a translation
    // by (tx, ty) about its centre.
    // maxWork: the budget.
    ShapeCollector(ShapeSink& sink, int width, int height, float tx, float ty, uint64_t maxWork);

    void EndClip() override;
    void Color(float r, float g, float b) override;

    // The budget of a drawing of `entities` entities: kMinWork and
    // kWorkPerEntity for each (the 100,000-entity mixed drawing spends 2.7
    // million, the corpus drawings a few hundred thousand at most).
    static constexpr uint64_t kMinWork = 8ULL * 1024 * 1024;
    static constexpr uint64_t kWorkPerEntity = 256;
    static uint64_t WorkBudget(size_t entities) { return kMinWork + kWorkPerEntity * uint64_t(entities); }
    static constexpr uint64_t kShapeWork = 16;
    // Coordinates are held within this many pixels of the origin (what a
    // vector backend's fixed-point paths can hold).
    static constexpr double kMaxCoordinate = 4.0e6;

    bool Exceeded() const { return exceeded_; }
    uint64_t Work() const { return work_; }

private:
    void StrokePlaced(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen) override;
    void FillPlaced(const PlacedShape& shape, FillRule rule) override;
    void DotsPlaced(const PlacedShape& shape, float size) override;
    void ClipPlaced(const PlacedShape& shape) override;
    void ImagePlaced(const PlacedImage& image) override;

    bool Spend(uint64_t units);
    // The polylines into scratch_ / scratchEnds_, each point spent and
    // held within kMaxCoordinate; a point that lands nowhere is left out,
    // and so is a polyline left with fewer than `least` points. False past
    // the budget.
    bool Keep(const PlacedShape& shape, size_t least);

    ShapeSink& sink_;
    ShapeColor color_{1, 1, 1};

    std::vector<ImagePoint> scratch_;
    std::vector<size_t> scratchEnds_;
    std::vector<ImageShape::Clip> imageClips_;
    // A clip is handed on; dropping: its area is empty, nothing inside shows.
    bool clip_ = false, clipDrops_ = false;

    uint64_t maxWork_;
    uint64_t work_ = 0;
    bool exceeded_ = false;
};
