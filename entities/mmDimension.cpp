#include "entities/mmDimension.h"

#include "entities/DimStyleRecord.h"
#include "entities/DrawPass.h"
#include "entities/ReaderText.h"
#include "render/AciPalette.h"
#include "render/Canvas.h"
#include "render/Cp1252.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct V2 {
    float x = 0, y = 0;
};

V2 Sub(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 Add(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 Mul(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Length(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// A zero vector comes back as it is instead of dividing by zero, so callers can test the result
// for zero and pick another direction.
V2 Unit(V2 a) {
    const float l = Length(a);
    return l > 0 ? V2{a.x / l, a.y / l} : a;
}
V2 Rot(V2 v, double radians) {
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
V2 F(const Vertex2& p) { return {float(p.x), float(p.y)}; }
Vertex2 D(V2 p) { return Vertex2{double(p.x), double(p.y)}; }
bool IsZero(V2 v) { return v.x == 0 && v.y == 0; }

constexpr double kDeg = kPi / 180;

// Extents follow the new points at once. A part whose shape also depends on a radius or angles
// needs another UpdateExtents after those are set.
void SetPoints(mmObject& part, std::initializer_list<Vertex2> points) {
    part.vertices.assign(points.begin(), points.end());
    part.UpdateExtents();
}

bool Finite(const Vertex2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }


// Double precision points for the curve kinds.
struct P2 {
    double x = 0, y = 0;
};
P2 P(const Vertex2& v) { return {v.x, v.y}; }
Vertex2 V(P2 p) { return Vertex2{p.x, p.y}; }
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, double k) { return {a.x * k, a.y * k}; }
double Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
double Len(P2 a) { return std::hypot(a.x, a.y); }
P2 Polar(double radians) { return {std::cos(radians), std::sin(radians)}; }
constexpr double kTwoPi = 2 * kPi;

// The angle brought into [0, 2 pi).
double Turn(double a) {
    // fmod keeps the sign of its argument, so a negative remainder gets one turn added: -90
    // degrees becomes 270.
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Lengths below this share of the dimension's size count as zero.
constexpr double kTiny = 1e-9;

// A length as the linear kinds show it: whole numbers without decimals.
std::string LengthText(double v) {
    char buffer[64];
    double whole = 0;
    const double fraction = std::modf(v, &whole);
    // 12.004 shows as "12" and 12.5 as "12.50". The 2e9 bound keeps the conversion to int in
    // range; larger values take the two-decimal form.
    if (fraction < 0.01 && std::fabs(whole) < 2e9)
        std::snprintf(buffer, sizeof buffer, "%d", int(whole));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

}  // namespace

// Formats an angle given in radians. The result is Windows-1252 bytes (0xB0 is the degree sign),
// which SetShownText converts, so it must not be passed on as UTF-8.
std::string AngleText(double radians, int decimals, int unit) {
    const int d = std::max(0, std::min(8, decimals));
    char buffer[96];
    const double degrees = radians * 180 / kPi;
    if (unit == 1) {
        const int wanted = d == 0 ? 0 : d <= 2 ? 1 : 2;  // what follows the degrees
        double total = degrees * (wanted == 0 ? 1 : wanted == 1 ? 60 : 3600);
        // Rounding happens once, in the smallest unit shown, so that carries come out right:
        // 29.9999 degrees in minutes is 1799.994, rounds to 1800 and prints 30 degrees 0 minutes,
        // not 29 degrees 60 minutes.
        total = std::floor(total + 0.5);
        const long long t = (long long)std::min(total, 1e12);
        if (wanted == 0) std::snprintf(buffer, sizeof buffer, "%lld\xB0", t);
        else if (wanted == 1) std::snprintf(buffer, sizeof buffer, "%lld\xB0%lld'", t / 60, t % 60);
        else std::snprintf(buffer, sizeof buffer, "%lld\xB0%lld'%lld\"", t / 3600, (t / 60) % 60, t % 60);
    } else if (unit == 2) {
        std::snprintf(buffer, sizeof buffer, "%.*fg", d, radians * 200 / kPi);
    } else if (unit == 3) {
        std::snprintf(buffer, sizeof buffer, "%.*fr", d, radians);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f\xB0", d, degrees);
    }
    return buffer;
}

// Meant to run once per dimension, because AddVertex appends. Later code indexes into the parts,
// as with leaderTail.vertices[0] or dimArc.vertices[0], and relies on these counts.
void mmDimension::InitParts() {
    for (int i = 0; i < 5; ++i) AddVertex(0, 0);
    for (mmPolyline* arrow : {&arrow1, &arrow2})
        for (int i = 0; i < 3; ++i) arrow->AddVertex(0, 0);
    for (mmPolyline* line : {&extLine1, &extLine2, &dimLine, &leaderTail})
        for (int i = 0; i < 2; ++i) line->AddVertex(0, 0);
    defPoint1.AddVertex(0, 0);
    defPoint2.AddVertex(0, 0);
    dimArc.AddVertex(0, 0);
    for (mmSolid* fill : {&arrowFill1, &arrowFill2})
        for (int i = 0; i < 4; ++i) fill->AddVertex(0, 0);
    for (mmObject* part : AllParts()) {
        part->layer = 0;
        part->colorIndex = 256;
    }
    defPoint1.displayMode = 2;
    defPoint2.displayMode = 2;
}

// The measured stretch of a linear, aligned or ordinate dimension and the
// directions it is drawn in (the definition points as the file gave them).
struct mmDimension::LinearLine {
    V2 eo1, eo2, dlp, tm;
    // dir: along the extension lines, towards the dimension line; perp: the
    // measured stretch of the dimension line, from its start to its end dle.
    V2 dir, perp, dle;
    float L = 0;
};

bool mmDimension::Generate(const GlyphCache& glyphs) {
    for (const Vertex2* p : {&extOrigin1, &extOrigin2, &dimLinePoint, &textMidpoint})
        if (!Finite(*p)) return false;
    partsMade = 0;
    if (dimType == 2 || dimType == 5) {
        if (!Finite(curvePoint) || (dimType == 2 && !Finite(arcPoint))) return false;
        partsMade = GenerateAngle(glyphs) ? 1 : 0;
        return true;
    }
    if (dimType == 3 || dimType == 4) {
        if (!Finite(curvePoint)) return false;
        partsMade = GenerateRadial(glyphs) ? 1 : 0;
        return true;
    }
    if (dimType != 0 && dimType != 1 && dimType != 6) return true;
    partsMade = 1;
    const LinearLine line = MeasureLinear();
    PlaceLinearText(line, glyphs);
    SetLinearArrows(line);
    SetLinearLines(line);
    return true;
}

mmDimension::LinearLine mmDimension::MeasureLinear() {
    LinearLine l;
    const V2 eo1 = F(extOrigin1), eo2 = F(extOrigin2), dlp = F(dimLinePoint), tm = F(textMidpoint);
    l.eo1 = eo1;
    l.eo2 = eo2;
    l.dlp = dlp;
    l.tm = tm;
    const V2 A = Sub(dlp, eo2), B = Sub(eo2, eo1);
    V2 dir, perp, dle = dlp;
    float L = 0;
    if (dimType == 0 && std::isfinite(rotationAngle)) {
        // The dimension line runs through the definition point in the
        // direction of the rotation angle; the measured points project onto it.
        const V2 u = {float(std::cos(rotationAngle * kDeg)), float(std::sin(rotationAngle * kDeg))};
        const V2 p1 = Add(dlp, Mul(u, Dot(u, Sub(eo1, dlp))));
        dle = Add(dlp, Mul(u, Dot(u, Sub(eo2, dlp))));
        perp = Sub(dle, p1);
        dir = Unit(Sub(dle, eo2));
        if (IsZero(dir)) dir = Unit(Sub(p1, eo1));
        if (IsZero(dir)) dir = Rot(u, 90 * kDeg);
        dimLineStart = D(p1);
        L = Length(perp);
    } else if (dimType == 1 && !IsZero(B)) {
        // Aligned: the dimension line runs through the definition point
        // parallel to the measured points, the extension lines square to it,
        // wherever along the line the point lies.
        const V2 n = Unit(V2{-B.y, B.x});
        const float offset = Dot(n, Sub(dlp, eo2));
        dle = Add(eo2, Mul(n, offset));
        dimLineStart = D(Add(eo1, Mul(n, offset)));
        perp = B;
        dir = offset < 0 ? Mul(n, -1) : n;
        L = Length(B);
    } else if (dimType == 6) {
        L = ordinateAxis ? std::fabs(eo1.x - dlp.x) : std::fabs(eo1.y - dlp.y);
        perp = ordinateAxis ? V2{L, 0} : V2{0, L};
    } else {
        auto across = [&]() {
            const V2 n = Unit(Rot(dir, 90 * kDeg));
            perp = Mul(n, Dot(n, B));
        };
        if (!IsZero(A)) {
            dir = Unit(A);
            if (dimType == 0)
                across();
            else
                perp = B;
        } else if (dimType == 0) {
            if (B.x == 0) {
                dir = {0, 1};
                perp = B;
            } else if (B.y == 0) {
                dir = {-1, 0};
                perp = B;
            } else {
                if (Length(B) * 0.5f <= std::fabs(dlp.x - tm.x))
                    dir = Unit(V2{0, dlp.y - eo1.y});
                else
                    dir = Unit(V2{dlp.x - eo1.x, 0});
                across();
            }
        } else {
            perp = B;
            dir = Unit(Rot(perp, 90 * kDeg));
        }
        if (Length(dir) == 0) {
            perp = B;
            dir = Unit(Rot(perp, 90 * kDeg));
        }
        dimLineStart = D(Sub(dlp, perp));
        L = Length(perp);
    }
    l.dir = dir;
    l.perp = perp;
    l.dle = dle;
    l.L = L;
    return l;
}

// The measurement as the text, placed along the dimension line (above it,
// turned with it) or, for an ordinate, beside the leader's end.
void mmDimension::PlaceLinearText(const LinearLine& l, const GlyphCache& glyphs) {
    const V2 eo2 = l.eo2, tm = l.tm, dir = l.dir, perp = l.perp, dle = l.dle;
    char buffer[64];
    double whole = 0;
    const double fraction = std::modf(double(l.L), &whole);
    if (fraction < 0.01 && std::fabs(whole) < 2e9)
        std::snprintf(buffer, sizeof buffer, "%d", int(whole));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", double(l.L));
    const double W = dimText.width;  // from the latest layout
    SetShownText(buffer, glyphs);
    if (dimText.vertices.empty()) dimText.SetInsertionPoint(0, 0);

    const V2 dls = F(dimLineStart);
    if (dimType == 6) {
        const V2 P = eo2;
        const float H = float(textHeight);
        if (ordinateAxis) {
            dimText.rotation = 90;
            const float sx = P.x > tm.x ? 1.f : -1.f, sy = tm.y > P.y ? 1.f : -1.f;
            dimText.SetInsertionPoint(tm.x + sx * H / 2, tm.y - sy * float(W) / 2);
        } else {
            dimText.rotation = 0;
            const float sx = tm.x > P.x ? 1.f : -1.f, sy = tm.y > P.y ? 1.f : -1.f;
            dimText.SetInsertionPoint(tm.x - sx * float(W) / 2, tm.y - sy * H / 2);
        }
    } else {
        const bool forward = perp.x > 0 || (perp.x == 0 && perp.y >= 0);
        const V2 S = forward ? dls : dle, E = forward ? dle : dls;
        const V2 v = Sub(E, S);
        const float a = float(std::atan2(v.y, v.x) / kDeg);
        const float s = (a > -90 && a < 0) ? -1.f : 1.f;
        const V2 u = Unit(v);
        const float h = float(textHeight * 0.5), g = float(textGap);
        textMidpoint = D({S.x + v.x / 2 - s * std::fabs(dir.x) * (g + h), S.y + v.y / 2 + std::fabs(dir.y) * (g + h)});
        dimText.SetInsertionPoint(S.x + v.x / 2 - u.x * float(W) / 2 - s * std::fabs(dir.x) * g,
                                  S.y + v.y / 2 - u.y * float(W) / 2 + std::fabs(dir.y) * g);
        dimText.rotation = a;
    }
    dimText.Layout(glyphs);
}

// Arrowheads (15 degrees each side) or ticks (45 degrees) at both ends.
void mmDimension::SetLinearArrows(const LinearLine& l) {
    const V2 perp = l.perp, dle = l.dle, dls = F(dimLineStart);
    const float k = float(arrowSize / std::cos(0.2617993877991494));
    if (arrowKind == 0) {
        const V2 a = Mul(Unit(Rot(perp, 15 * kDeg)), k), b = Mul(Unit(Rot(perp, -15 * kDeg)), k);
        SetPoints(arrow1, {D(Add(dls, a)), D(dls), D(Add(dls, b))});
        SetPoints(arrow2, {D(Sub(dle, a)), D(dle), D(Sub(dle, b))});
    } else {
        const V2 t = Mul(Unit(Rot(perp, 45 * kDeg)), k);
        SetPoints(arrow1, {D(Add(dls, t)), D(dls), D(Sub(dls, t))});
        SetPoints(arrow2, {D(Sub(dle, t)), D(dle), D(Add(dle, t))});
    }
}

// The dimension and extension lines (for an ordinate: the leader, its bend
// and its tail under the text) and the definition points.
void mmDimension::SetLinearLines(const LinearLine& l) {
    const V2 eo1 = l.eo1, eo2 = l.eo2, dir = l.dir, dle = l.dle, dls = F(dimLineStart);
    if (dimType == 6) {
        const Vertex2 Fp = extOrigin1, P = extOrigin2;
        const double H = textHeight, Wn = dimText.width;
        if (ordinateAxis) {
            SetPoints(dimLine, {Fp, {Fp.x, P.y - 4 * H}});
            SetPoints(extLine1, {{Fp.x, P.y - 4 * H}, {P.x, P.y - 2 * H}});
            SetPoints(leaderTail, {{P.x, P.y + Wn}, {P.x, P.y - 2 * H}});
        } else {
            SetPoints(dimLine, {Fp, {P.x - 4 * H, Fp.y}});
            SetPoints(extLine1, {{P.x - 4 * H, Fp.y}, {P.x - 2 * H, P.y}});
            SetPoints(leaderTail, {{P.x + Wn, P.y}, {P.x - 2 * H, P.y}});
        }
        SetPoints(defPoint1, {Fp});
        extLineEnd1 = extLineEnd2 = leaderTail.vertices[0];
        vertices = {extOrigin1, extOrigin2, dimLinePoint, textMidpoint, extOrigin1};
    } else {
        const V2 e1 = Mul(dir, float(extOffset)), e2 = Mul(dir, float(extBeyond));
        extLineEnd1 = D(Add(dls, e2));
        extLineEnd2 = D(Add(dle, e2));
        SetPoints(extLine1, {D(Add(eo1, e1)), extLineEnd1});
        SetPoints(extLine2, {D(Add(eo2, e1)), extLineEnd2});
        SetPoints(defPoint1, {extOrigin1});
        SetPoints(defPoint2, {extOrigin2});
        SetPoints(dimLine, {D(dle), dimLineStart});
        vertices = {extOrigin1, extOrigin2, dimLinePoint, dimLineStart, textMidpoint};
    }
}

std::vector<mmObject*> mmDimension::DrawnParts() {
    std::vector<mmObject*> parts;
    for (const mmObject* part : static_cast<const mmDimension&>(*this).DrawnParts())
        parts.push_back(const_cast<mmObject*>(part));  // a part of this dimension, which is not const here
    return parts;
}

std::vector<const mmObject*> mmDimension::DrawnParts() const {
    if (CurveKind(dimType)) {
        if (!partsMade) return {};
        std::vector<const mmObject*> parts;
        if (dimType == 2 || dimType == 5) parts = {&dimArc, &extLine1, &extLine2};
        else parts = {&dimLine};
        if (arrowKind == 0) {
            parts.push_back(&arrowFill1);
            if (dimType != 4) parts.push_back(&arrowFill2);
        } else {
            parts.push_back(&arrow1);
            if (dimType != 4) parts.push_back(&arrow2);
        }
        parts.push_back(&dimText);
        return parts;
    }
    if (dimType == 6) return {&dimLine, &leaderTail, &extLine1, &defPoint1, &dimText};
    return {&dimLine, &leaderTail, &extLine1, &extLine2, &arrow1, &arrow2, &defPoint2, &defPoint1, &dimText};
}

// Parts belong here whether or not the current kind draws them, because InitParts and
// TransformPoints work through this list. A part left out would miss its layer, its colour and
// every move. The block reference is not in it and is transformed separately.
std::vector<mmObject*> mmDimension::AllParts() {
    return {&dimText, &arrow1, &arrow2, &extLine1, &extLine2, &dimLine, &leaderTail, &defPoint1, &defPoint2,
            &dimArc, &arrowFill1, &arrowFill2};
}

// Places one head. Despite its type, back is not a point but a unit direction from the tip into
// the body; another length would stretch the head.
void mmDimension::SetArrow(int which, Vertex2 tip, Vertex2 back) {
    mmPolyline& arrow = which == 1 ? arrow1 : arrow2;
    mmSolid& fill = which == 1 ? arrowFill1 : arrowFill2;
    const P2 t = P(tip), b = P(back);
    const P2 n = {-b.y, b.x};
    if (arrowKind == 0) {
        // Fifteen degrees either side of the body, as the linear kinds open theirs.
        const double len = arrowSize, half = arrowSize * std::tan(15 * kDeg);
        const P2 w1 = t + b * len + n * half, w2 = t + b * len - n * half;
        SetPoints(arrow, {V(w1), tip, V(w2)});
        // The tip is given twice so that the four corners of the solid describe a triangle.
        SetPoints(fill, {tip, V(w1), tip, V(w2)});
    } else {
        // An oblique stroke through the tip, at 45 degrees to the line.
        const double k = arrowSize / std::cos(15 * kDeg);
        // The sum b + n has length sqrt(2), so dividing by it leaves a stroke that reaches exactly
        // k to each side of the tip.
        const P2 d = (b + n) * (k / std::sqrt(2.0));
        SetPoints(arrow, {V(t + d), tip, V(t - d)});
    }
}

// Centres the measured text on a point at a given angle. It lays the text out twice: once to learn
// its width, then again at the insertion point that follows from that width.
void mmDimension::PlaceCurveText(const std::string& measured, Vertex2 at, double degrees, const GlyphCache& glyphs) {
    // Read from below or from the right: a direction pointing left is turned round.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360;
    // Directions of 180 and 270 degrees become 0 and 90. The extra half degree keeps text that
    // rounding puts slightly past vertical from being turned upside down.
    if (a > 90.5 && a <= 270.5) a -= 180;
    SetShownText(measured, glyphs);
    dimText.rotation = a;
    dimText.SetInsertionPoint(0, 0);
    dimText.Layout(glyphs);
    const P2 u = Polar(a * kDeg), n = {-u.y, u.x};
    const double W = std::isfinite(dimText.width) ? dimText.width : 0;
    // A position chosen by the user wins over the computed one. Either way the centre used is
    // written back to textMidpoint below.
    const P2 c = userTextPosition ? P(textMidpoint) : P(at);
    // From the centre, half a width back along the baseline and half a height down gives the lower
    // left corner of the text.
    const P2 ins = c - u * (W / 2) - n * (textHeight / 2);
    dimText.SetInsertionPoint(ins.x, ins.y);
    dimText.Layout(glyphs);
    textMidpoint = V(c);
}

// The angle a dimension measures: its vertex, the two rays from it, the
// point the arc passes, the arc's radius and the sector it sweeps.
struct mmDimension::AngleSector {
    P2 center, ray1, ray2, through;
    double radius = 0, start = 0, sweep = -1;
    P2 e1, e2;  // the arc's ends
};

bool mmDimension::MeasureAngle(AngleSector& g) const {
    P2 center, ray1, ray2, through;
    double sweepLimit = kTwoPi;  // three points measure any angle, two lines one below 180 degrees
    if (dimType == 5) {
        center = P(curvePoint);
        ray1 = P(extOrigin1) - center;
        ray2 = P(extOrigin2) - center;
        through = P(dimLinePoint);
    } else {
        const P2 a = P(extOrigin1), b = P(extOrigin2), c = P(curvePoint), d = P(dimLinePoint);
        const P2 u = b - a, v = d - c;
        const double denom = Cross(u, v);
        const double size = Len(u) * Len(v);
        if (!(size > 0) || std::fabs(denom) <= kTiny * size) return false;  // parallel or points
        center = a + u * (Cross(c - a, v) / denom);
        ray1 = u;
        ray2 = v;
        through = P(arcPoint);
        sweepLimit = kPi;
    }
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) return false;
    const double radius = Len(through - center);
    const double size = std::max({Len(ray1), Len(ray2), radius});
    if (!(size > 0) || !std::isfinite(size) || !std::isfinite(radius) || Len(ray1) <= kTiny * size ||
        Len(ray2) <= kTiny * size || radius <= kTiny * size)
        return false;
    const double at = Turn(std::atan2(through.y - center.y, through.x - center.x));
    // The sector bounded by one direction of each line (both ways along a
    // line for two lines, the rays themselves for three points) that holds
    // the arc's point.
    double start = 0, sweep = -1;
    const int ways = dimType == 2 ? 2 : 1;
    for (int i = 0; i < ways && sweep < 0; ++i)
        for (int j = 0; j < ways && sweep < 0; ++j) {
            const double a1 = Turn(std::atan2(ray1.y, ray1.x) + i * kPi);
            const double a2 = Turn(std::atan2(ray2.y, ray2.x) + j * kPi);
            for (int order = 0; order < 2 && sweep < 0; ++order) {
                const double s0 = order ? a2 : a1, s1 = order ? a1 : a2;
                const double w = Turn(s1 - s0);
                if (w <= 0 || w >= sweepLimit) continue;
                if (Turn(at - s0) <= w) {
                    start = s0;
                    sweep = w;
                }
            }
        }
    if (sweep <= 0) return false;
    g.center = center;
    g.ray1 = ray1;
    g.ray2 = ray2;
    g.through = through;
    g.radius = radius;
    g.start = start;
    g.sweep = sweep;
    return true;
}

// Extension lines from the nearer end of each line's definition to the
// arc's ends, leaving the offset and passing by the extension; none where
// the arc ends on the definition itself.
void mmDimension::SetAngleExtensions(const AngleSector& g) {
    const P2 center = g.center, ray1 = g.ray1, ray2 = g.ray2, e1 = g.e1, e2 = g.e2;
    const double radius = g.radius, start = g.start, end = g.start + g.sweep;
    auto extension = [&](mmPolyline& line, P2 p, P2 q, P2 arcEnd, double angle) {
        const P2 dir = Polar(angle);
        const double tp = (p.x - center.x) * dir.x + (p.y - center.y) * dir.y;
        const double tq = (q.x - center.x) * dir.x + (q.y - center.y) * dir.y;
        const double lo = std::min(tp, tq), hi = std::max(tp, tq);
        if (radius >= lo && radius <= hi) {
            SetPoints(line, {V(arcEnd), V(arcEnd)});
            return;
        }
        const double from = radius > hi ? hi + extOffset : lo - extOffset;
        const double to = radius > hi ? radius + extBeyond : radius - extBeyond;
        if ((radius > hi && from >= to) || (radius < lo && from <= to)) {
            SetPoints(line, {V(arcEnd), V(arcEnd)});
            return;
        }
        SetPoints(line, {V(center + dir * from), V(center + dir * to)});
    };
    if (dimType == 5) {
        // The arc starts on the ray through the first point or the second.
        const bool firstStarts = std::fabs(Turn(std::atan2(ray1.y, ray1.x)) - Turn(start)) < 1e-9;
        extension(extLine1, center, firstStarts ? P(extOrigin1) : P(extOrigin2), e1, start);
        extension(extLine2, center, firstStarts ? P(extOrigin2) : P(extOrigin1), e2, end);
    } else {
        // Each end lies on one of the lines: the one whose direction it takes.
        auto onLine1 = [&](double angle) {
            const P2 d = Polar(angle);
            return std::fabs(Cross(d, ray1)) / Len(ray1) < std::fabs(Cross(d, ray2)) / Len(ray2);
        };
        const P2 a = P(extOrigin1), b = P(extOrigin2), c = P(curvePoint), d = P(dimLinePoint);
        if (onLine1(start)) {
            extension(extLine1, a, b, e1, start);
            extension(extLine2, c, d, e2, end);
        } else {
            extension(extLine1, c, d, e1, start);
            extension(extLine2, a, b, e2, end);
        }
    }
}

bool mmDimension::GenerateAngle(const GlyphCache& glyphs) {
    AngleSector g;
    if (!MeasureAngle(g)) return false;
    const P2 center = g.center, through = g.through;
    const double radius = g.radius, start = g.start, sweep = g.sweep;
    const double end = start + sweep;

    SetPoints(dimArc, {V(center)});
    dimArc.radius = radius;
    dimArc.startAngle = start / kDeg;
    dimArc.endAngle = end / kDeg;
    dimArc.UpdateExtents();
    const P2 e1 = center + Polar(start) * radius, e2 = center + Polar(end) * radius;
    g.e1 = e1;
    g.e2 = e2;
    SetAngleExtensions(g);

    // Arrowheads at the ends inside the arc, along its tangents; when the
    // arc is too short for both, outside.
    const bool inside = radius * sweep >= 2 * arrowSize;
    const P2 t1 = Polar(start + kPi / 2), t2 = Polar(end - kPi / 2);  // into the arc from each end
    SetArrow(1, V(e1), V(inside ? t1 : t1 * -1));
    SetArrow(2, V(e2), V(inside ? t2 : t2 * -1));

    const double mid = start + sweep / 2;
    const P2 textAt = center + Polar(mid) * (radius + textGap + textHeight / 2);
    PlaceCurveText(AngleText(sweep, angularDecimals, angularUnit), V(textAt), mid / kDeg - 90, glyphs);
    extOrigin1 = V(e1);
    extOrigin2 = V(e2);
    extLineEnd1 = extLine1.vertices[1];
    extLineEnd2 = extLine2.vertices[1];
    SetPoints(defPoint1, {V(center)});
    SetPoints(defPoint2, {V(through)});
    return true;
}

// Builds the line through the curve point, its heads and the text. The length is the radius for
// kind 4 and the diameter for kind 3; coinciding or unbounded points return false.
bool mmDimension::GenerateRadial(const GlyphCache& glyphs) {
    // Radius: the centre (10) and the point on the curve (15). Diameter: the
    // two opposite points on the curve (15 and 10).
    const P2 far = P(curvePoint), other = P(dimLinePoint);
    const P2 span = far - other;
    const double length = Len(span);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const P2 u = span * (1 / length);  // from the centre or the opposite point out through `far`
    // A missing, negative or non-finite leader counts as none, and the cap of 1000 lengths stops a
    // stray value from blowing up the extents.
    const double leader = std::isfinite(leaderLength) && leaderLength > 0 ? std::min(leaderLength, 1e3 * length) : 0;
    // Text the file placed beyond the curve is reached by the line going on
    // from the point on the curve; the arrowhead then points back inwards.
    const P2 middle = dimType == 4 ? other : (far + other) * 0.5;
    // The reach is the circle's radius for both kinds, measured from the centre in middle.
    const double reach = dimType == 4 ? length : length / 2;
    const P2 T = P(textMidpoint);
    const bool outside = userTextPosition && Len(T - middle) > reach;

    const std::string measured = (dimType == 4 ? "R" : "\xD8") + LengthText(length);
    SetShownText(measured, glyphs);
    dimText.SetInsertionPoint(0, 0);
    // Laid out ahead of PlaceCurveText because the width is needed to end the line short of the
    // text.
    dimText.Layout(glyphs);
    const double W = std::isfinite(dimText.width) ? dimText.width : 0;

    P2 outer = far + u * leader;
    if (outside) {
        // The room from the curve to the near edge of the text, less the gap: a centre 20 beyond
        // the curve, width 8 and gap 1 leave 15. If nothing is left, the line keeps its leader
        // end.
        const double along = (T.x - far.x) * u.x + (T.y - far.y) * u.y - W / 2 - textGap;
        if (along > 0) outer = far + u * std::min(along, 1e3 * length);
    }
    SetPoints(dimLine, {V(other), V(outer)});
    SetArrow(1, V(far), V(outside ? u : u * -1));
    if (dimType == 3) SetArrow(2, V(other), V(u));

    const double angle = std::atan2(u.y, u.x) / kDeg;
    // Above the line: in its middle, or beyond the leader's end when it has one.
    P2 at;
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360;
    // These limits must match the ones in PlaceCurveText. If one changed alone, the text could be
    // turned but offset to the wrong side, and so end up below the line.
    const bool turned = a > 90.5 && a <= 270.5;
    const P2 n = turned ? P2{u.y, -u.x} : P2{-u.y, u.x};  // the side above the text
    if (leader > 0)
        at = outer + u * (textGap + W / 2);
    else
        at = (dimType == 4 ? (far + other) * 0.5 : (far + other) * 0.5 + u * (length / 4)) +
             n * (textGap + textHeight / 2);
    // The point passed here is a default: with a user position set, PlaceCurveText centres the
    // text there instead.
    PlaceCurveText(measured, V(at), angle, glyphs);
    extOrigin1 = V(other);
    extOrigin2 = V(far);
    extLineEnd1 = V(outer);
    extLineEnd2 = V(far);
    SetPoints(defPoint1, {V(other)});
    SetPoints(defPoint2, {V(far)});
    return true;
}

// Takes the head kind and the angle format from a style, and has to run before Generate to affect
// it. Negative angular decimals fall back to the linear ones, and places are clamped to 0 to 8
// before they narrow to 16 bits.
void mmDimension::SetStyleFormat(const DimStyleRecord& style) {
    arrowKind = style.tickSize > 0 ? 1 : 0;
    const int32_t places = style.angularDecimals >= 0 ? style.angularDecimals : style.decimals;
    angularDecimals = int16_t(std::max(0, std::min(8, places)));
    angularUnit = int16_t(style.angularUnit >= 0 && style.angularUnit <= 3 ? style.angularUnit : 0);
}

void mmDimension::SetBlock(const std::wstring& name, double x, double y) {
    blockRef.CopyCommonProperties(*this);
    blockRef.vertices.clear();
    blockRef.vertices.push_back(Vertex2{x, y});
    blockRef.SetBlockName(name);
    // Without compose these store plain values, which drops whatever earlier transforms had left
    // on the reference.
    blockRef.Scale(1, 1, false);
    blockRef.Rotate(0, false);
}

void mmDimension::Settle(DrawPass& pass, float scale) {
    if (HasBlock() && pass.FindBlock(blockRef.blockName)) {
        // What the block draws is the dimension: a block that draws nothing
        // (or refers to itself) hides the dimension.
        blockRef.visible = 1;
        ++pass.dimensionBlocks;
        blockRef.Settle(pass, scale);
        --pass.dimensionBlocks;
        extents = blockRef.extents;
        if (!blockRef.visible) visible = 0;
        return;
    }
    if (!Generated(dimType)) {
        // Without its block this kind has nothing to show.
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        visible = 0;
        return;
    }
    // The parts draw in the dimension's line width.
    for (mmObject* part : DrawnParts()) {
        part->lineWidth = lineWidth;
        part->Settle(pass, scale);
    }
    UpdateExtents();
}

void mmDimension::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (HasBlock() && pass.FindBlock(blockRef.blockName)) {
        ++pass.dimensionBlocks;
        blockRef.Draw(canvas, pass, scale, originX, originY);
        --pass.dimensionBlocks;
        return;
    }
    if (!Generated(dimType)) return;
    for (const mmObject* part : DrawnParts()) part->Draw(canvas, pass, scale, originX, originY);
}

void mmDimension::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    if (CurveKind(dimType)) {
        // What the kind draws, or nothing.
        if (!partsMade) {
            extents = e;
            return;
        }
        for (mmObject* part : DrawnParts()) {
            if (part == &dimText) continue;
            const Extents& x = part->extents;
            if (HoldsSomething(x)) Grow(e, x);
        }
    }
    for (const Vertex2* p : {&extOrigin1, &extOrigin2, &extLineEnd2, &extLineEnd1}) {
        if (CurveKind(dimType)) break;
        e.minX = std::min(e.minX, p->x);
        e.minY = std::min(e.minY, p->y);
        e.maxX = std::max(e.maxX, p->x);
        e.maxY = std::max(e.maxY, p->y);
    }
    if (!dimText.text.empty() && HoldsSomething(dimText.extents)) Grow(e, dimText.extents);
    extents = e;
}

void mmDimension::SetColor(uint32_t newRgb, int32_t index) {
    mmObject::SetColor(newRgb, index);
    dimText.rgb = newRgb;
}

// Maps x to a*x + b*y + e and y to c*x + d*y + f. The turn and the height factor come separately
// and are not derived from the matrix, so the caller has to pass values that agree with it.
void mmDimension::TransformPoints(double a, double b, double c, double d, double e, double f, double degrees,
                                  double heightFactor, const GlyphCache* glyphs) {
    auto map = [&](Vertex2& p) { p = Vertex2{a * p.x + b * p.y + e, c * p.x + d * p.y + f}; };
    for (Vertex2* p : {&extOrigin1, &extOrigin2, &dimLinePoint, &dimLineStart, &extLineEnd1, &extLineEnd2,
                       &textMidpoint, &curvePoint, &arcPoint})
        map(*p);
    for (Vertex2& v : vertices) map(v);
    // The arc through the images of its ends (a mirror runs it the other way).
    if (!dimArc.vertices.empty()) {
        const Vertex2 center = dimArc.vertices[0];
        // Both arc ends are computed from the old centre, radius and angles, so this must come
        // before any of them is overwritten.
        Vertex2 s0{center.x + dimArc.radius * std::cos(dimArc.startAngle * kDeg),
                   center.y + dimArc.radius * std::sin(dimArc.startAngle * kDeg)};
        Vertex2 s1{center.x + dimArc.radius * std::cos(dimArc.endAngle * kDeg),
                   center.y + dimArc.radius * std::sin(dimArc.endAngle * kDeg)};
        Vertex2 mc = center;
        map(mc);
        map(s0);
        map(s1);
        // Arcs run counterclockwise from start to end, and a negative determinant means a mirror.
        // Mirroring x turns the ends 0 and 90 into 180 and 90; swapped, the arc runs from 90 to
        // 180.
        if (a * d - b * c < 0) std::swap(s0, s1);
        dimArc.radius = std::hypot(s0.x - mc.x, s0.y - mc.y);
        dimArc.startAngle = std::atan2(s0.y - mc.y, s0.x - mc.x) / kDeg;
        dimArc.endAngle = std::atan2(s1.y - mc.y, s1.x - mc.x) / kDeg;
        dimArc.vertices[0] = mc;
    }
    for (mmObject* part : AllParts()) {
        // The arc's centre was already mapped above and would otherwise move twice.
        if (part != &dimArc)
            for (Vertex2& v : part->vertices) map(v);
        part->UpdateExtents();
    }
    if (!blockRef.vertices.empty()) map(blockRef.vertices[0]);
    if (b == 0 && c == 0) blockRef.Scale(a, d, true);
    blockRef.Rotate(degrees, true);
    // The measurement text grows and turns like any text of the block.
    dimText.rotation += degrees;
    if (heightFactor != 1) dimText.height *= heightFactor;
    // Without a glyph cache the text cannot be measured, so its layout stays as it was while
    // height and rotation already hold the new values.
    if (glyphs) {
        dimText.SetHeight(dimText.height, *glyphs);
        dimText.Layout(*glyphs);
    }
    UpdateExtents();
}

void mmDimension::SetShownText(const std::string& measured, const GlyphCache& glyphs) {
    // The text a dimension shows for its override and its measurement (in
    // Windows-1252: the degree sign and the diameter sign of curve kinds).
    const std::u32string m = Cp1252ToCodePoints(measured);
    dimText.paragraphs = true;
    // An empty override shows the measurement, a single space shows nothing, and other text is
    // shown with its first "<>" replaced: "<> typ." with a measured 12 becomes "12 typ.".
    if (textOverride.empty()) {
        dimText.SetText(m, glyphs);
        return;
    }
    if (textOverride == " ") {
        dimText.SetText(std::u32string(), glyphs);
        return;
    }
    // The text SetUpText decoded is reused while the override is still the string it came from. A
    // changed override is decoded afresh as Windows-1252, without the decoder SetUpText may have
    // been given.
    std::u32string s = textOverride == drawnFrom
                           ? drawnOverride
                           : DrawnText(Cp1252ToCodePoints(textOverride), TextKind::Dimension);
    const size_t at = s.find(U"<>");
    if (at != std::u32string::npos) {
        // A radius's "R" or a diameter's sign that the override already
        // writes before "<>" (as "R<>" or "%%c<>") is not written twice.
        const bool curveSign = (dimType == 3 || dimType == 4) && !m.empty() && (m[0] == U'R' || m[0] == U'\u00D8');
        // With "R<>" and a measured "R5", the R before the marker matches, so just "5" goes in and
        // the result is "R5".
        const bool written = curveSign && at > 0 && s[at - 1] == m[0];
        s.replace(at, 2, written ? m.substr(1) : m);
    }
    dimText.SetText(s, glyphs);
}

// Prepares the text ahead of Generate. The raw string and its decoded form are stored as a pair,
// since SetShownText compares the first to decide whether the second still applies.
void mmDimension::SetUpText(const std::string& s, double rotationDegrees, const GlyphCache& glyphs,
                            TextDecoder* decoder) {
    drawnFrom = s;
    drawnOverride = DrawnText(decoder ? decoder->Decode(s) : Cp1252ToCodePoints(s), TextKind::Dimension, decoder);
    dimText.paragraphs = true;
    // An empty string is laid out as "0.0" for now; SetShownText puts the measured text in its
    // place.
    dimText.SetText(s.empty() ? std::u32string(U"0.0") : drawnOverride, glyphs);
    dimText.SetInsertionPoint(0, 0);
    dimText.SetHeight(textHeight, glyphs);
    dimText.rotation = rotationDegrees;
    // Indices 1 to 254 give the text a colour of its own; other values let it take the
    // dimension's.
    if (textColorIndex >= 1 && textColorIndex <= 254)
        dimText.ApplyTextColor(PaletteRgb(int32_t(textColorIndex)), int32_t(textColorIndex));
    else
        dimText.ApplyTextColor(rgb, colorIndex);
    dimText.Layout(glyphs);
}
