#include "entities/mmDimension.h"

#include "drawing/AciPalette.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"

#include <cmath>
#include <cstdio>

namespace {

struct V2 {
    float x = 0, y = 0;
};

V2 Sub(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 Add(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 Mul(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Length(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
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

constexpr double kDeg = 3.141592653589793 / 180;

void SetPoints(mmObject& part, std::initializer_list<Vertex2> points) {
    part.vertices.assign(points.begin(), points.end());
    part.UpdateExtents();
}

bool Finite(const Vertex2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The text a dimension shows for its override and its measurement.
std::string ShownText(const std::string& override, const std::string& measured) {
    if (override.empty()) return measured;
    if (override == " ") return std::string();
    std::string s = override;
    const size_t at = s.find("<>");
    if (at != std::string::npos) s.replace(at, 2, measured);
    return s;
}

}  // namespace

void mmDimension::InitParts() {
    for (int i = 0; i < 5; ++i) AddVertex(0, 0);
    for (mmPolyline* arrow : {&arrow1, &arrow2})
        for (int i = 0; i < 3; ++i) arrow->AddVertex(0, 0);
    for (mmPolyline* line : {&extLine1, &extLine2, &dimLine, &leaderTail})
        for (int i = 0; i < 2; ++i) line->AddVertex(0, 0);
    defPoint1.AddVertex(0, 0);
    defPoint2.AddVertex(0, 0);
    for (mmObject* part : std::initializer_list<mmObject*>{&dimText, &arrow1, &arrow2, &extLine1, &extLine2,
                                                          &dimLine, &leaderTail, &defPoint1, &defPoint2}) {
        part->layer = 0;
        part->colorIndex = 256;
    }
    defPoint1.displayMode = 2;
    defPoint2.displayMode = 2;
}

bool mmDimension::Generate(const GlyphCache& glyphs) {
    for (const Vertex2* p : {&extOrigin1, &extOrigin2, &dimLinePoint, &textMidpoint})
        if (!Finite(*p)) return false;
    if (dimType != 0 && dimType != 1 && dimType != 6) return true;

    const V2 eo1 = F(extOrigin1), eo2 = F(extOrigin2), dlp = F(dimLinePoint), tm = F(textMidpoint);
    const V2 A = Sub(dlp, eo2), B = Sub(eo2, eo1);
    // dir: along the extension lines, towards the dimension line; perp: the
    // measured stretch of the dimension line, from its start to its end dle.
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

    // Measurement text.
    char buffer[64];
    double whole = 0;
    const double fraction = std::modf(double(L), &whole);
    if (fraction < 0.01 && std::fabs(whole) < 2e9)
        std::snprintf(buffer, sizeof buffer, "%d", int(whole));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", double(L));
    const double W = dimText.width;  // from the latest layout
    dimText.SetText(ShownText(textOverride, buffer), glyphs);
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

    // Arrowheads or ticks.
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
    return true;
}

std::vector<mmObject*> mmDimension::DrawnParts() {
    if (dimType == 6) return {&dimLine, &leaderTail, &extLine1, &defPoint1, &dimText};
    return {&dimLine, &leaderTail, &extLine1, &extLine2, &arrow1, &arrow2, &defPoint2, &defPoint1, &dimText};
}

void mmDimension::SetBlock(const std::wstring& name, double x, double y) {
    blockRef.CopyCommonProperties(*this);
    blockRef.vertices.clear();
    blockRef.vertices.push_back(Vertex2{x, y});
    blockRef.SetBlockName(name);
    blockRef.Scale(1, 1, false);
    blockRef.Rotate(0, false);
}

void mmDimension::Draw(Canvas& canvas, DrawPass& pass, float scale, unsigned primitive, double originX, double originY) {
    if (HasBlock() && pass.FindBlock(blockRef.blockName)) {
        // What the block draws is the dimension; the reference the draw loop
        // draws measures it, and a block that draws nothing (or refers to
        // itself) hides the dimension.
        const bool outermost = pass.active.empty();
        blockRef.visible = 1;
        blockRef.Draw(canvas, pass, scale, primitive, originX, originY);
        if (outermost) {
            extents = blockRef.extents;
            if (!blockRef.visible) visible = 0;
        }
        return;
    }
    if (!Generated(dimType)) {
        // Without its block this kind has nothing to show.
        if (pass.active.empty()) {
            extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
            visible = 0;
        }
        return;
    }
    // The parts draw in the dimension's line width.
    for (mmObject* part : DrawnParts()) {
        part->lineWidth = lineWidth;
        part->Draw(canvas, pass, scale, primitive, originX, originY);
    }
    // The text measures its glyphs as it draws.
    if (pass.active.empty()) UpdateExtents();
}

void mmDimension::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const Vertex2* p : {&extOrigin1, &extOrigin2, &extLineEnd2, &extLineEnd1}) {
        e.minX = std::min(e.minX, p->x);
        e.minY = std::min(e.minY, p->y);
        e.maxX = std::max(e.maxX, p->x);
        e.maxY = std::max(e.maxY, p->y);
    }
    if (!dimText.text.empty() && dimText.extents.minX <= dimText.extents.maxX &&
        dimText.extents.minY <= dimText.extents.maxY) {
        e.minX = std::min(e.minX, dimText.extents.minX);
        e.minY = std::min(e.minY, dimText.extents.minY);
        e.maxX = std::max(e.maxX, dimText.extents.maxX);
        e.maxY = std::max(e.maxY, dimText.extents.maxY);
    }
    extents = e;
}

void mmDimension::SetColor(uint32_t newRgb, int32_t index) {
    mmObject::SetColor(newRgb, index);
    dimText.rgb = newRgb;
}

void mmDimension::TransformPoints(double a, double b, double c, double d, double e, double f, double degrees,
                                  double heightFactor, const GlyphCache* glyphs) {
    auto map = [&](Vertex2& p) { p = Vertex2{a * p.x + b * p.y + e, c * p.x + d * p.y + f}; };
    for (Vertex2* p : {&extOrigin1, &extOrigin2, &dimLinePoint, &dimLineStart, &extLineEnd1, &extLineEnd2,
                       &textMidpoint})
        map(*p);
    for (Vertex2& v : vertices) map(v);
    for (mmObject* part : std::initializer_list<mmObject*>{&dimText, &arrow1, &arrow2, &extLine1, &extLine2,
                                                          &dimLine, &leaderTail, &defPoint1, &defPoint2}) {
        for (Vertex2& v : part->vertices) map(v);
        part->UpdateExtents();
    }
    if (!blockRef.vertices.empty()) map(blockRef.vertices[0]);
    if (b == 0 && c == 0) blockRef.Scale(a, d, true);
    blockRef.Rotate(degrees, true);
    // The measurement text grows and turns like any text of the block.
    dimText.rotation += degrees;
    if (heightFactor != 1) dimText.height *= heightFactor;
    if (glyphs) {
        dimText.SetHeight(dimText.height, *glyphs);
        dimText.Layout(*glyphs);
    }
    UpdateExtents();
}

void mmDimension::SetUpText(const std::string& s, double rotationDegrees, const GlyphCache& glyphs) {
    dimText.SetText(s.empty() ? std::string("0.0") : s, glyphs);
    dimText.SetInsertionPoint(0, 0);
    dimText.SetHeight(textHeight, glyphs);
    dimText.rotation = rotationDegrees;
    if (textColorIndex >= 1 && textColorIndex <= 254)
        dimText.ApplyTextColor(PaletteRgb(int32_t(textColorIndex)), int32_t(textColorIndex));
    else
        dimText.ApplyTextColor(rgb, colorIndex);
    dimText.Layout(glyphs);
}
