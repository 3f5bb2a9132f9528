// A canvas that passes on only what lies inside a region: the area (even-odd)
// of one loop, given in the coordinates the transform stack starts from.
// Strokes are cut where they cross the region's edge, fills are cut to it,
// dots outside it are left out; the clips of pattern hatches pass on as they
// are (their strokes are cut like any other). Every call goes on to the inner
// canvas, transforms included, so the inner canvas may clip and dash as it
// does without it. A viewport draws model space through one.
//
// The region is kept as an axis-parallel rectangle when it is one, else as
// the convex pieces (trapezoids between the heights of its corners and of the
// crossings of its edges) its area splits into; a loop of more than
// kMaxRegionPoints points, or one whose pieces would pass kMaxPieces, is
// taken as its bounding box.
#pragma once

#include "render/LinePattern.h"
#include "render/Affine2D.h"
#include "render/Canvas.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class RegionClipCanvas final : public Canvas {
public:
    static constexpr size_t kMaxRegionPoints = 4096;
    static constexpr size_t kMaxPieces = 16384;

    // A point in the coordinates the transform stack starts from.
    using Point = ImagePoint;

    // loop: the region's outline (closed back to its first point); work:
    // counts one for each point of each shape. patternScale multiplies the
    // lengths of the dash patterns of the strokes passed on (1: as given).
    RegionClipCanvas(Canvas& inner, const std::vector<Point>& loop, uint64_t& work, double patternScale = 1);

    // The region's bounding box; empty when the loop has no area.
    bool Empty() const { return empty_; }
    double MinX() const { return minX_; }
    double MinY() const { return minY_; }
    double MaxX() const { return maxX_; }
    double MaxY() const { return maxY_; }
    // The region is held as its rectangle (or its bounding box).
    bool Rectangular() const { return rect_; }
    size_t Pieces() const { return pieces_.size(); }
    // Whether a point (in the starting coordinates) lies inside.
    bool Inside(double x, double y) const;

    void EndClip() override;
    bool Measuring() const override { return inner_.Measuring(); }
    void Color(float r, float g, float b) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(float x, float y) override;
    void Rotate(float degrees) override;
    void Scale(float sx, float sy) override;

private:
    void StrokePlaced(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen) override;
    void FillPlaced(const PlacedShape& shape, FillRule rule) override;
    void DotsPlaced(const PlacedShape& shape, float size) override;
    void ClipPlaced(const PlacedShape& shape) override;
    // A picture goes on with the region as one more of its clips.
    void ImagePlaced(const PlacedImage& image) override;
    // The inner canvas dashes the strokes passed on.
    bool SplitsDashes() const override { return false; }

    // A convex piece: a trapezoid between two heights, its sides given by
    // their x at both (counterclockwise corners).
    struct Piece {
        double y0, y1, xl0, xr0, xl1, xr1;
    };
    void BuildPieces(const std::vector<Point>& loop);
    void SetBox(double x0, double y0, double x1, double y1);
    bool Invert();  // the inverse of the current transform; false when it has none
    Point ToRegion(const CanvasPoint& p) const {
        const ImagePoint q = Place(p.x, p.y);
        return {q.x, q.y};
    }
    CanvasPoint FromRegion(const Point& p) const {
        return {float(inv_.X(p.x, p.y)), float(inv_.Y(p.x, p.y))};
    }
    // Cuts one polyline (region coordinates) into the runs inside, appended
    // to out_ / outEnds_.
    void CutPolyline(const std::vector<Point>& line);
    void CutSegment(const Point& a, const Point& b, std::vector<double>& ts) const;
    // Clips a loop (region coordinates) to a convex piece, appending the
    // result to out_ / outEnds_ when it keeps an area.
    void ClipLoop(const std::vector<Point>& loop, const Piece& piece);
    Pen Scaled(const Pen& pen);

    Canvas& inner_;
    uint64_t& work_;
    double patternScale_;
    std::unordered_map<const LinePattern*, LinePattern> scaledPatterns_;

    bool empty_ = true, rect_ = true;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    std::vector<Piece> pieces_;
    std::vector<double> heights_;              // the pieces' heights, ascending
    std::vector<size_t> slabStart_;            // first piece of each slab between heights
    std::vector<Point> edges_;                 // the region's edges, a pair of points each

    Affine2D inv_;
    bool invValid_ = false, invertible_ = false;

    std::vector<Point> line_, run_;
    std::vector<CanvasPoint> out_;
    std::vector<size_t> outEnds_;
    std::vector<double> ts_;
    std::vector<Point> loopA_, loopB_;
    std::vector<CanvasPoint> regionLoop_;
    std::vector<PictureClip> imageClips_;
};
