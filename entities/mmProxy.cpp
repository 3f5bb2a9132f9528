#include "entities/mmProxy.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"
#include "render/DrawingColor.h"

#include <algorithm>

void mmProxy::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    for (const EntityPtr& part : parts) {
        if (!part || !part->visible) continue;
        const DrawColor c = ChildDrawColor(part->rgb, pass.background);
        canvas.Color(c.r, c.g, c.b);
        DrawInLineType(*part, canvas, pass, scale, originX, originY);
    }
}

void mmProxy::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const EntityPtr& part : parts) {
        if (!part) continue;
        const Extents x = part->GetExtents(0, 0);
        if (HoldsSomething(x)) Grow(e, x);
    }
    extents = e;
}
