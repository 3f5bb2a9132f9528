/*
 * Draws a list of stored parts in order, each in its own colour and line type, and computes the
 * box around them. Neighbouring parts with the same clip index form a run that is drawn through
 * one clipping canvas, which keeps the stored order while building the clip region once per run.
 */
#include "entities/mmProxy.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"
#include "render/DrawingColor.h"
#include "render/RegionClipCanvas.h"

#include <algorithm>

void mmProxy::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    std::vector<RegionClipCanvas::Point> region;
    for (size_t i = 0; i < parts.size();) {
        const int32_t clip = i < partClips.size() ? partClips[i] : -1;
        // With clips {0, 0, -1} and four parts, the runs are parts 0 to 1 and 2 to 3, because a
        // missing entry counts as -1.
        size_t end = i + 1;
        while (end < parts.size() && (end < partClips.size() ? partClips[end] : -1) == clip) ++end;
        auto draw = [&](Canvas& on) {
            for (size_t k = i; k < end; ++k) {
                const EntityPtr& part = parts[k];
                if (!part || !part->visible) continue;
                const DrawColor c = ChildDrawColor(part->rgb, pass.background);
                on.Color(c.r, c.g, c.b);
                DrawInLineType(*part, on, pass, scale, originX, originY);
            }
        };
        // An index outside `clips` draws unclipped, and so does a measuring canvas.
        if (clip < 0 || size_t(clip) >= clips.size() || canvas.Measuring()) {
            draw(canvas);
        } else {
            region.clear();
            for (const Vertex2& v : clips[size_t(clip)]) region.push_back({v.x - originX, v.y - originY});
            RegionClipCanvas clipped(canvas, region, pass.work);
            if (!clipped.Empty()) draw(clipped);
        }
        i = end;
    }
}

void mmProxy::UpdateExtents() {
    // Starts inverted, so that it stays empty when no part adds to it.
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        Extents x = parts[i]->GetExtents(0, 0);
        // A clipped part reaches no further than its clip area's box.
        const int32_t clip = i < partClips.size() ? partClips[i] : -1;
        if (clip >= 0 && size_t(clip) < clips.size() && HoldsSomething(x)) {
            Extents box{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
            for (const Vertex2& v : clips[size_t(clip)]) Grow(box, Extents{v.x, v.y, v.x, v.y});
            x = {std::max(x.minX, box.minX), std::max(x.minY, box.minY), std::min(x.maxX, box.maxX),
                 std::min(x.maxY, box.maxY)};
            // An inverted intersection means the part lies wholly outside its clip area and must
            // not widen the box.
            if (!(x.minX <= x.maxX && x.minY <= x.maxY)) continue;
        }
        if (HoldsSomething(x)) Grow(e, x);
    }
    extents = e;
}
