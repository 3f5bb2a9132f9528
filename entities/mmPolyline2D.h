// A polyline whose segments may be circular arcs (bulges) and bands of a
// width that runs from a start to an end width. Vertices are those
// of a plain polyline (the closing vertex repeated); bulges[i] and the widths
// of index i belong to the segment from vertex i to vertex i + 1. Drawn as
// lines where a band would be a pixel or less at the image scale.
#pragma once

#include "entities/mmPolyline.h"

#include <vector>

struct PolylinePoint {
    double x = 0, y = 0;
    double bulge = 0;                     // of the segment that starts here
    double startWidth = 0, endWidth = 0;  // of that segment, drawing units
};

class mmPolyline2D : public mmPolyline {
public:
    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    // The box of the vertices and of the arcs' extreme points.
    void UpdateExtents() override;

    // Mirrors (a negative determinant) turn every arc the other way; widths
    // follow the scale of the y axis, as circle radii do.
    void MirrorBulges() { for (double& b : bulges) b = -b; }
    void ScaleWidths(double f);
    // The start (end false) or end width of segment i, drawing units.
    double WidthAt(size_t i, bool end) const;
    // Whether a segment is wider than a pixel at `scale` pixels per unit.
    bool Wide(float scale) const;

    // Most chords an arc segment is drawn with.
    static constexpr int kMaxArcSegments = 60;

    std::vector<double> bulges;       // empty: every segment straight
    std::vector<float> startWidths;   // empty: no widths
    std::vector<float> endWidths;
};

// The polyline of the points (in order; closed adds the segment back to the
// first): a plain mmPolyline when no segment has a bulge or a width, an
// mmPolyline2D otherwise. A bulge that is not finite counts as 0; a width
// that is not finite, negative or beyond kUnboundedSize counts as 0.
EntityPtr MakePolylineOfPoints(const std::vector<PolylinePoint>& points, bool closed);
