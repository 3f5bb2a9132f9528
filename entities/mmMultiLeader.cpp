/*
 * Draws leader lines and one content entity as a unit. Settle passes the line width down and
 * settles the content before merging the boxes, because settling may change the content's extents.
 * Content that is not visible is left out of drawing, settling and the box alike.
 */
#include "entities/mmMultiLeader.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"

#include <algorithm>

void mmMultiLeader::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
                         double originY) const {
    for (const auto& line : lines) line->Draw(canvas, pass, scale, originX, originY);
    if (content && content->visible) content->Draw(canvas, pass, scale, originX, originY);
}

void mmMultiLeader::Settle(DrawPass& pass, float scale) {
    for (const auto& line : lines) line->lineWidth = lineWidth;
    if (content && content->visible) {
        content->lineWidth = lineWidth;
        content->Settle(pass, scale);
    }
    UpdateExtents();
}

void mmMultiLeader::UpdateExtents() {
    // Stays empty when no part holds anything.
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    auto add = [&](const Extents& x) {
        if (HoldsSomething(x)) Grow(e, x);
    };
    for (const auto& line : lines) add(line->extents);
    if (content && content->visible) add(content->extents);
    extents = e;
}
