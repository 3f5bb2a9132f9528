#include "entities/TextPlacement.h"

#include "entities/TextGlyphRun.h"
#include "entities/mmText.h"
#include "render/GlyphCache.h"
#include "render/Angles.h"

#include <cmath>

namespace {

double Finite(double v, double otherwise = 0) { return std::isfinite(v) ? v : otherwise; }

// How far the text's descenders reach below the base line, for a height.
double Descent(const GlyphCache& glyphs, double height) {
    const GlyphRecord* p = glyphs.Find('p');
    const double s = TextGlyphScale(glyphs, height);
    return p && p->hasInk ? -p->inkMinY * s : 0.0;
}

}  // namespace

void PlaceText(mmText& t, const TextPlacement& p, const GlyphCache& glyphs) {
    const int h = (p.horizontal >= 0 && p.horizontal <= 5) ? p.horizontal : 0;
    const int v = (p.vertical >= 0 && p.vertical <= 3) ? p.vertical : 0;
    double height = Finite(p.height);
    double rotation = Finite(p.rotationDegrees);
    double widthFactor = (std::isfinite(p.widthFactor) && p.widthFactor > 0) ? p.widthFactor : 1.0;
    t.oblique = Finite(p.obliqueDegrees);
    t.generation = int16_t(p.generation & 6);
    t.widthFactor = widthFactor;
    if (h == 0 && v == 0) {
        // Left on the base line: the pen starts at the insertion point; one
        // layout does.
        t.rotation = rotation;
        t.SetInsertionPoint(Finite(p.insertX), Finite(p.insertY));
        t.SetHeight(height, glyphs);
        t.Layout(glyphs);
        return;
    }
    // The ink of the text unturned at the origin, in its own frame.
    t.rotation = 0;
    t.SetInsertionPoint(0, 0);
    t.SetHeight(height, glyphs);
    t.Layout(glyphs);
    const bool inked = AllFinite(t.extents) && t.extents.minX <= t.extents.maxX;
    const double inkMinX = inked ? t.extents.minX : 0, inkMaxX = inked ? t.extents.maxX : 0;
    t.rotation = rotation;

    const double ix = Finite(p.insertX), iy = Finite(p.insertY);
    const double ax = p.hasAlignment ? Finite(p.alignX) : ix, ay = p.hasAlignment ? Finite(p.alignY) : iy;
    double penX = ix, penY = iy;
    const double dx = ax - ix, dy = ay - iy, d = std::hypot(dx, dy);
    const double inkWidth = inkMaxX - inkMinX;
    if ((h == 3 || h == 5) && p.hasAlignment && d > 0 && inkWidth > 0 && std::isfinite(d)) {
        // The ink from the first point to the second, along their direction.
        t.rotation = std::atan2(dy, dx) * 180.0 / kPi;
        if (h == 3)
            height *= d / inkWidth;
        else
            t.widthFactor = widthFactor * d / inkWidth;
        t.SetHeight(height, glyphs);
        const double th = t.rotation * kPi / 180.0;
        const double back = -inkMinX * d / inkWidth;  // the ink starts at the first point
        penX = ix + std::cos(th) * back;
        penY = iy + std::sin(th) * back;
    } else if (h != 0 || v != 0) {
        const double up = (t.generation & 4) ? -1.0 : 1.0;
        double sx = 0, sy = 0;
        if (h == 1 || h == 4 || h == 3 || h == 5) sx = -(inkMinX + inkMaxX) / 2;
        // A backwards text is the mirror of the forward one about the
        // justification point: right justified, its ink runs on from it.
        if (h == 2) sx = (t.generation & 2) ? -inkMinX : -inkMaxX;
        if (h == 0 && (t.generation & 2)) sx = 0;
        if (v == 1) sy = Descent(glyphs, height);
        if (v == 2 || (v == 0 && h == 4)) sy = -height / 2;
        if (v == 3) sy = -height;
        sy *= up;
        const double th = rotation * kPi / 180.0;
        penX = ax + std::cos(th) * sx - std::sin(th) * sy;
        penY = ay + std::sin(th) * sx + std::cos(th) * sy;
    }
    t.SetInsertionPoint(penX, penY);
    t.Layout(glyphs);
}
