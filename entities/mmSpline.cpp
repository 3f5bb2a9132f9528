/*
 * Turns B-splines into polylines and computes the controls and knots of a spline through given
 * points. DrawOrder decides whether controls and knots can be evaluated; Tessellate then samples
 * the curve, or falls back to the control polygon, or to the vertices when there are no controls.
 * Draw and AppendOutline use those samples, taken in drawing units and shifted to the origin
 * afterwards. FitSpline goes the other way: it sets up a linear system from the vertices, solves
 * it and stores controls and knots for Tessellate.
 */
#include "entities/mmSpline.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Most segments one spline may be drawn with, however many spans it has.
constexpr size_t kMaxSplineSegments = 200000;
// Highest order the evaluator accepts; beyond it the control polygon is drawn.
constexpr int kMaxOrder = 32;

bool Finite(double v) { return std::isfinite(v); }

struct Point2 {
    double x, y;
};

// Cox-de Boor values and first and second derivatives of the n basis
// functions of degree p over the knots at t. Only the functions of the span
// that holds t (at most p + 1 of them) can be nonzero: the recurrence runs
// over that window alone, so that a call costs the degree and not the
// number of knots.
void EvaluateBasis(const std::vector<double>& u, int n, int p, double t, std::vector<double>& N,
                   std::vector<double>& d1, std::vector<double>& d2) {
    const int m = int(u.size()) - 1;  // number of degree-0 functions
    std::vector<double> b(m, 0.0), b1(m, 0.0), b2(m, 0.0);
    int span = -1;
    // Spans are half open, so the end of the knot range belongs to none of them. The last span
    // that is not empty takes it, which lets a fit reach its last point.
    if (t >= u[m]) {
        for (int k = m - 1; k >= 0; --k)
            if (u[k] < u[k + 1]) {
                span = k;
                break;
            }
    } else {
        for (int i = 0; i < m; ++i)
            if (u[i] <= t && t < u[i + 1]) {
                span = i;
                break;
            }
    }
    if (span >= 0) {
        b[size_t(span)] = 1.0;
        // Repeated knots give zero denominators; such terms count as 0 by the usual convention.
        auto quotient = [](double num, double den) { return den == 0.0 ? 0.0 : num / den; };
        // At level k the functions span - k .. span can be nonzero; each is
        // worked out in place, in rising order, from itself and the next one
        // of the level before. Entries past a level's count are never read.
        for (int k = 1; k <= p; ++k) {
            const int count = m - k;
            // With 8 knots, degree 3 and span 3, the window is 2..3 at level 1, 1..3 at level 2
            // and 0..3 at level 3.
            const int lo = std::max(span - k, 0), hi = std::min(span, count - 1);
            for (int i = lo; i <= hi; ++i) {
                const double left = u[i + k] - u[i];
                const double right = u[i + k + 1] - u[i + 1];
                const double a = quotient(t - u[i], left);
                const double c = quotient(u[i + k + 1] - t, right);
                const double v = a * b[i] + c * b[i + 1];
                // The product rule: `a` rises by 1/left and `c` falls by 1/right per unit of t.
                // Both are linear in t, so the second derivative below needs just the factor 2 and
                // no further terms.
                const double v1 = a * b1[i] + c * b1[i + 1] + quotient(b[i], left) - quotient(b[i + 1], right);
                const double v2 =
                    a * b2[i] + c * b2[i + 1] + 2.0 * (quotient(b1[i], left) - quotient(b1[i + 1], right));
                b[i] = v;
                b1[i] = v1;
                b2[i] = v2;
            }
        }
    }
    N.assign(b.begin(), b.begin() + n);
    d1.assign(b1.begin(), b1.begin() + n);
    d2.assign(b2.begin(), b2.begin() + n);
}

// Solves A·X = B in place (A n×n row-major, B n×3) by LU decomposition with
// partial pivoting. False when a pivot is zero or a result is not finite.
bool SolveLU(std::vector<double>& A, std::vector<double>& B, int n) {
    // Records the row swaps, which are applied to B only when it is copied into X.
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        double best = std::fabs(A[size_t(col) * n + col]);
        for (int r = col + 1; r < n; ++r) {
            const double v = std::fabs(A[size_t(r) * n + col]);
            if (v > best) {
                best = v;
                pivot = r;
            }
        }
        // Written so that NaN fails as well as zero.
        if (!(best > 0.0) || !Finite(best)) return false;
        if (pivot != col) {
            // Whole rows are swapped, including the multipliers already stored left of the
            // diagonal, so these stay in step with `perm`.
            std::swap_ranges(A.begin() + size_t(col) * n, A.begin() + size_t(col + 1) * n,
                             A.begin() + size_t(pivot) * n);
            std::swap(perm[col], perm[pivot]);
        }
        const double diag = A[size_t(col) * n + col];
        for (int r = col + 1; r < n; ++r) {
            double& f = A[size_t(r) * n + col];
            // The multiplier takes the place of the entry it eliminates, and the forward
            // substitution reads it back from there.
            f /= diag;
            if (f == 0.0) continue;
            for (int c = col + 1; c < n; ++c) A[size_t(r) * n + c] -= f * A[size_t(col) * n + c];
        }
    }
    // Forward substitution (L has a unit diagonal), then backward.
    std::vector<double> X(size_t(n) * 3);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) X[size_t(i) * 3 + k] = B[size_t(perm[i]) * 3 + k];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const double l = A[size_t(i) * n + j];
            if (l != 0.0)
                for (int k = 0; k < 3; ++k) X[size_t(i) * 3 + k] -= l * X[size_t(j) * 3 + k];
        }
    for (int i = n - 1; i >= 0; --i) {
        for (int j = i + 1; j < n; ++j) {
            const double a = A[size_t(i) * n + j];
            if (a != 0.0)
                for (int k = 0; k < 3; ++k) X[size_t(i) * 3 + k] -= a * X[size_t(j) * 3 + k];
        }
        for (int k = 0; k < 3; ++k) {
            double& x = X[size_t(i) * 3 + k];
            x /= A[size_t(i) * n + i];
            if (!Finite(x)) return false;
        }
    }
    // B changes only on success, whereas A has been overwritten in either case.
    B.swap(X);
    return true;
}

}  // namespace

// The order to evaluate with, or 0 when the data cannot be evaluated: counts that do not match, or
// knots that fall or are not finite.
int mmSpline::DrawOrder() const {
    const size_t n = controls.size() / 3;
    if (n < 2) return 0;
    const size_t k = knots.size();
    int o = order;
    if (o <= 0) {
        if (k <= n) return 0;
        // An unset order follows from the counts: 8 knots for 4 controls give 4. The cap keeps a
        // huge difference within int while still failing the range check below.
        o = int(std::min<size_t>(k - n, size_t(kMaxOrder) + 1));
    }
    if (o < 2 || o > kMaxOrder || k != n + size_t(o) || n < size_t(o)) return 0;
    for (size_t i = 0; i < k; ++i) {
        if (!Finite(knots[i])) return 0;
        if (i > 0 && knots[i] < knots[i - 1]) return 0;
    }
    if (!(knots[size_t(o) - 1] < knots[n])) return 0;  // empty parameter range
    return o;
}

std::vector<std::pair<double, double>> mmSpline::Tessellate(float scale) const {
    std::vector<std::pair<double, double>> out;
    const size_t n = controls.size() / 3;
    for (size_t i = 0; i < n * 3; ++i)
        if (!Finite(controls[i])) return out;
    if (n == 0) {
        for (const Vertex2& v : vertices)
            if (Finite(v.x) && Finite(v.y)) out.emplace_back(v.x, v.y);
        return out;
    }
    auto P = [&](size_t i) { return Point2{controls[3 * i], controls[3 * i + 1]}; };
    const int o = DrawOrder();
    if (o == 0) {
        // Controls without usable knots are joined by straight lines.
        for (size_t i = 0; i < n; ++i) out.emplace_back(P(i).x, P(i).y);
        return out;
    }
    const int p = o - 1;
    const double s = (Finite(scale) && scale > 0) ? double(scale) : 1.0;
    size_t spans = 0;
    for (size_t i = size_t(p); i < n; ++i) spans += knots[i] < knots[i + 1];
    // Evaluating a point costs about the square of the order, so high orders get fewer points. The
    // budget is shared among the spans that are not empty, though each may have at least
    // kMinSpanSegments.
    const size_t points = std::min(kMaxSplineSegments, kMaxEvaluationSteps / (size_t(o) * size_t(o)));
    const int spanCap = int(std::max<size_t>(kMinSpanSegments, points / std::max<size_t>(spans, 1)));

    std::vector<Point2> d(static_cast<size_t>(o));
    auto evaluate = [&](size_t span, double t) {
        for (int j = 0; j <= p; ++j) d[j] = P(span - size_t(p) + size_t(j));
        // De Boor's algorithm: each level blends neighbouring points, and the last one left is the
        // point on the curve. `j` runs downwards so that d[j - 1] still holds the level before.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double lo = knots[span - size_t(p) + size_t(j)];
                const double hi = knots[span + 1 + size_t(j) - size_t(r)];
                const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
                d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y};
            }
        return d[p];
    };

    bool first = true;
    for (size_t i = size_t(p); i < n; ++i) {
        const double u0 = knots[i], u1 = knots[i + 1];
        if (!(u0 < u1)) continue;
        double lengthPx = 0;
        // The control polygon of the span stands in for the length of the curve there.
        for (size_t j = i - size_t(p); j < i; ++j)
            lengthPx += std::hypot(P(j + 1).x - P(j).x, P(j + 1).y - P(j).y);
        lengthPx *= s;
        // The count grows with the square root of the length: 100 pixels ask for 20 segments and
        // 400 for 40, before the limits.
        double want = std::ceil(2.0 * std::sqrt(std::max(lengthPx, 0.0)));
        if (!Finite(want)) want = kMaxSpanSegments;
        // The cut to 1e6 comes before the cast, since converting a double too large for int is
        // undefined.
        const int segments =
            std::min(std::min(std::max(int(std::min(want, 1e6)), kMinSpanSegments), kMaxSpanSegments), spanCap);
        // Later spans carry on from the last point of the one before, so only the first adds its
        // start.
        if (first) {
            const Point2 q = evaluate(i, u0);
            out.emplace_back(q.x, q.y);
            first = false;
        }
        for (int k = 1; k <= segments; ++k) {
            // The last step uses the knot itself, so rounding cannot move the end of the span.
            const double t = k == segments ? u1 : u0 + (u1 - u0) * k / segments;
            const Point2 q = evaluate(i, t);
            out.emplace_back(q.x, q.y);
        }
    }
    return out;
}

bool mmSpline::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX, double originY) const {
    const std::vector<std::pair<double, double>> points = Tessellate(scale);
    for (const auto& q : points) out.push_back({float(q.first - originX), float(q.second - originY)});
    return true;
}

void mmSpline::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    AppendOutline(b.points, pass, scale, originX, originY);
    if (b.points.empty()) return;
    canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, pass.DrawnWidth(lineWidth), scale));
}
// Maps x to a·x + b·y + e and y to c·x + d·y + f, leaving the third coordinate alone. The knots
// need no change, because an affine map of the controls maps the whole curve.
void mmSpline::TransformControls(double a, double b, double c, double d, double e, double f) {
    for (size_t i = 0; i + 2 < controls.size(); i += 3) {
        const double x = controls[i], y = controls[i + 1];
        controls[i] = float(a * x + b * y + e);
        controls[i + 1] = float(c * x + d * y + f);
    }
}

bool mmSpline::FitSpline() {
    // Cleared first and filled only at the end, so after a false return Tessellate joins the
    // vertices instead.
    controls.clear();
    knots.clear();
    const int N = int(std::min<size_t>(vertices.size(), size_t(kMaxFitPoints) + 1));
    if (order < 2 || order > kMaxOrder || N < 2 || N > kMaxFitPoints) return false;
    for (const Vertex2& v : vertices)
        if (!Finite(v.x) || !Finite(v.y)) return false;
    const int p = order - 1;
    // From order 4 on there are two extra controls, which are fixed by two end conditions.
    const int e = order >= 4 ? 2 : 0;
    const int n = N + e;
    // Two points fail at order 3, but pass at order 4, where n is 4.
    if (n < order) return false;

    // Chord-length parameters.
    double total = 0;
    for (int k = 1; k < N; ++k)
        total += std::hypot(vertices[k].x - vertices[k - 1].x, vertices[k].y - vertices[k - 1].y);
    if (!(total > 0) || !Finite(total)) return false;
    // Each parameter is the share of the chord length covered so far: (0,0), (3,0), (3,1) get 0,
    // 0.75 and 1.
    std::vector<float> t(N);
    t[0] = 0;
    for (int k = 1; k < N - 1; ++k)
        t[k] = float(t[k - 1] +
                     std::hypot(vertices[k].x - vertices[k - 1].x, vertices[k].y - vertices[k - 1].y) / total);
    t[N - 1] = 1;

    // Averaging list: the second and the last-but-one parameter doubled from degree 3 on.
    std::vector<float> T;
    // Doubling two entries gives the list n values, as many as there are controls, which the knot
    // count below depends on.
    if (p >= 3) {
        T.push_back(t[0]);
        T.push_back(t[1]);
        for (int k = 1; k <= N - 2; ++k) T.push_back(t[k]);
        T.push_back(t[N - 2]);
        T.push_back(t[N - 1]);
    } else {
        T = t;
    }

    std::vector<float> u(size_t(p) + 1, 0.0f);
    // Inner knots are averages of p neighbouring values. For a cubic with parameters 0, 0.3, 0.6,
    // 1 the list is 0, 0.3, 0.3, 0.6, 0.6, 1, and the inner knots are 0.4 and 0.5.
    for (int j = 1; j <= int(T.size()) - p - 1; ++j) {
        double sum = 0;
        for (int i = j; i <= j + p - 1; ++i) sum += T[i];
        u.push_back(float(sum / p));
    }
    u.insert(u.end(), size_t(p) + 1, 1.0f);
    if (int(u.size()) != n + p + 1) return false;

    const std::vector<double> ud(u.begin(), u.end());
    std::vector<double> A(size_t(n) * n, 0.0), B(size_t(n) * 3, 0.0);
    std::vector<double> N0, N1, N2;
    // The first two rows ask for a second derivative of zero at both ends; their right sides keep
    // the zeros B was created with.
    if (e == 2) {
        EvaluateBasis(ud, n, p, 0.0, N0, N1, N2);
        std::copy(N2.begin(), N2.end(), A.begin());
        EvaluateBasis(ud, n, p, 1.0, N0, N1, N2);
        std::copy(N2.begin(), N2.end(), A.begin() + n);
    }
    // One row per vertex: the curve at t[k] must equal vertex k. The third column of B stays 0, so
    // the fit is flat.
    for (int k = 0; k < N; ++k) {
        EvaluateBasis(ud, n, p, t[k], N0, N1, N2);
        std::copy(N0.begin(), N0.end(), A.begin() + size_t(k + e) * n);
        B[size_t(k + e) * 3] = vertices[k].x;
        B[size_t(k + e) * 3 + 1] = vertices[k].y;
    }
    // Equal neighbouring vertices can share a parameter and so give two equal rows, which makes
    // the system singular and the fit fail.
    if (!SolveLU(A, B, n)) return false;

    controls.reserve(size_t(n) * 3);
    for (int i = 0; i < n; ++i) AddControlPoint(float(B[size_t(i) * 3]), float(B[size_t(i) * 3 + 1]),
                                                float(B[size_t(i) * 3 + 2]));
    // The system was built from these same float values, so the stored controls belong to exactly
    // these knots.
    knots = u;
    return true;
}
