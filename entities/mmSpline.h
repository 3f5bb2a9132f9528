// A B-spline curve from control points and a knot vector, evaluated into a
// line strip. A spline defined by fit points gets its control points and
// knots from FitSpline.
#pragma once

#include "entities/mmObject.h"

#include <vector>

class mmSpline : public mmObject {
public:
    mmSpline() { type = TypeCode::Spline; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }


    // Interpolates the fit points held in the vertices with the current
    // order: chord-length parameters, averaged knots, zero second derivative
    // at both ends from degree 3 on, dense LU with partial pivoting. Replaces
    // the control points and knots and returns true; returns false and leaves
    // both arrays empty (the fit points then draw as a polyline) when there
    // are too few or too many fit points or the system is singular.
    bool FitSpline();

    // Largest number of fit points FitSpline solves for.
    static constexpr int kMaxFitPoints = 500;
    // Bounds on the line segments drawn for one knot span.
    static constexpr int kMinSpanSegments = 2;
    static constexpr int kMaxSpanSegments = 128;
    // Most evaluation steps (points times order squared) one spline is drawn
    // with, beyond the kMinSpanSegments every span gets: a cubic's 200,000
    // points. A spline of a higher order gets fewer points.
    static constexpr size_t kMaxEvaluationSteps = 200000 * 16;

    int32_t ControlCount() const { return int32_t(controls.size()); }  // floats, 3 per point
    int32_t KnotCount() const { return int32_t(knots.size()); }
    void AddControlPoint(float x, float y, float z = 0) { controls.insert(controls.end(), {x, y, z}); }
    void AddKnot(float k) { knots.push_back(k); }

    // Order actually drawn: the stored order when it is set, otherwise the
    // one the knot count implies; 0 when the spline cannot be evaluated.
    int DrawOrder() const;
    // The points of the curve as drawn at this scale (origin at 0, 0): the
    // evaluated curve, the control polygon when the knots do not fit, or the
    // vertices when there are no control points.
    std::vector<std::pair<double, double>> Tessellate(float scale) const;

    // Applies x' = a·x + b·y + e, y' = c·x + d·y + f to the control points
    // (the vertices are the caller's business).
    void TransformControls(double a, double b, double c, double d, double e, double f);

    std::vector<float> controls;  // x, y, z of each control point
    std::vector<float> knots;
    int32_t order = 0;            // degree + 1; 0 when the file gave none

    // degree + 1 for a degree read from a file, held below the int range (an
    // order above what the evaluator takes draws the control polygon).
    static int32_t OrderOfDegree(int64_t degree) {
        return int32_t(degree < 0 ? 0 : degree >= 65535 ? 65536 : degree + 1);
    }
};
