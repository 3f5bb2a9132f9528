#include "entities/mmBlockRef.h"

#include "render/DrawingColor.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmBlock.h"
#include "entities/mmSpline.h"
#include "entities/WorkEstimate.h"
#include "render/Canvas.h"
#include "render/MeasuringCanvas.h"

#include <algorithm>
#include <cmath>

void mmBlockRef::Scale(double fx, double fy, bool compose) {
    if (compose) {
        scaleX *= fx;
        scaleY *= fy;
    } else {
        scaleX = fx;
        scaleY = fy;
    }
}

void mmBlockRef::Rotate(double degrees, bool compose) { rotation = compose ? rotation + degrees : degrees; }

void mmBlockRef::SetArray(int32_t columnCount, int32_t rowCount, double columnStep, double rowStep) {
    auto count = [](int32_t n) { return uint16_t(std::clamp<int32_t>(n, 1, 32767)); };
    columns = count(columnCount);
    rows = count(rowCount);
    columnSpacing = std::isfinite(columnStep) ? columnStep : 0;
    rowSpacing = std::isfinite(rowStep) ? rowStep : 0;
}


bool mmBlockRef::DrawnInBlocks(const mmObject& e) {
    switch (e.type) {
    case TypeCode::Polyline:
    case TypeCode::Line:
    case TypeCode::Circle:
    case TypeCode::Arc:
    case TypeCode::Spline:
    case TypeCode::Ellipse:
    case TypeCode::Solid:
    case TypeCode::Hatch:
    case TypeCode::BlockRef:
    case TypeCode::Text:
    case TypeCode::MText:
    case TypeCode::Dimension:
    case TypeCode::Leader:
    case TypeCode::Wipeout:
    case TypeCode::MultiLeader:
    case TypeCode::MLine:
    case TypeCode::Point:
    case TypeCode::Mesh:
    case TypeCode::Proxy:
    case TypeCode::Image:
        return true;
    default:
        return false;
    }
}

bool mmBlockRef::DrawBlock(Canvas& target, DrawPass& pass, float scale, double originX, double originY) const {
    const mmBlock* block = pass.FindBlock(blockName);
    const bool finite = std::isfinite(scaleX) && std::isfinite(scaleY) && std::isfinite(rotation) &&
                        !vertices.empty() && std::isfinite(vertices[0].x) && std::isfinite(vertices[0].y);
    const bool cycle = block && std::find(pass.active.begin(), pass.active.end(), block) != pass.active.end();
    if (!block || !finite || cycle || int(pass.active.size()) >= DrawPass::kMaxNesting || !pass.WorkLeft()) {
        if (block && finite && !cycle && !pass.WorkLeft()) pass.cut = true;
        return false;
    }

    const double ix = vertices[0].x, iy = vertices[0].y;
    target.PushMatrix();
    target.Translate(float(ix - originX), float(iy - originY));
    // Turning by 0 and scaling by 1 change nothing: skipped.
    if (rotation != 0) target.Rotate(float(rotation));
    // Pixels per block unit, for the detail of curves and texts.
    const double s = std::sqrt(std::fabs(scaleX * scaleY));
    const float childScale = std::isfinite(s) ? float(scale * s) : scale;
    const bool array = columns > 1 || rows > 1;
    if (!array && (scaleX != 1 || scaleY != 1)) target.Scale(float(scaleX), float(scaleY));

    // Children coloured by block take this reference's colour, which is
    // itself that of the reference above when it is coloured by block (or
    // by layer on layer "0": the look passed on to it).
    const int64_t outerByBlock = pass.byBlockRgb;
    const uint32_t ownRgb = pass.Rgb(*this);
    pass.byBlockRgb = ownRgb;
    // So do children of line type BYBLOCK with its dash pattern.
    const int32_t outerPattern = pass.byBlockPattern;
    pass.byBlockPattern = pass.PatternIndex(*this);
    // Children on layer "0" take by layer what this reference's layer gives;
    // a reference itself on layer "0" passes on the look it was given.
    // And children of lineweight by block with its width.
    const uint32_t outerWidth = pass.byBlockWidth;
    pass.byBlockWidth = lineWidth == kLineWidthByLayerZero ? pass.byLayer.width
                        : lineWidth == kLineWidthByBlock   ? outerWidth
                                                           : lineWidth;
    const LayerLook outerLook = pass.byLayer;
    if (layer != pass.layerZero) pass.byLayer = pass.LookOf(layer);
    pass.active.push_back(block);
    auto drawChildren = [&] {
        for (const EntityPtr& child : block->entities) {
            if (!pass.WorkLeft()) {
                pass.cut = true;
                break;
            }
            if (!child || !child->visible || !DrawnInBlocks(*child) || child->IsUnbounded()) continue;
            if (child->type == TypeCode::Point && pass.dimensionBlocks > 0) continue;
            pass.work += 1 + LayoutWork(*child);
            const DrawColor c = ChildDrawColor(pass.Rgb(*child), pass.background);
            target.Color(c.r, c.g, c.b);
            const uint64_t before = pass.work;
            DrawInLineType(*child, target, pass, childScale, 0, 0);
            if (child->type == TypeCode::Spline) {
                // Each point of a spline costs its order squared to evaluate.
                const uint64_t order = uint64_t(std::max(1, static_cast<const mmSpline&>(*child).DrawOrder()));
                pass.work += (pass.work - before) * (order * order - 1);
            }
        }
    };
    if (!array) {
        drawChildren();
    } else {
        uint32_t r = 0;
        for (; r < rows && pass.WorkLeft(); ++r) {
            uint32_t c = 0;
            for (; c < columns && pass.WorkLeft(); ++c) {
                ++pass.work;  // each copy costs, however empty its block
                target.PushMatrix();
                target.Translate(float(c * columnSpacing), float(r * rowSpacing));
                if (scaleX != 1 || scaleY != 1) target.Scale(float(scaleX), float(scaleY));
                drawChildren();
                target.PopMatrix();
            }
            if (c < columns) break;
        }
        if (r < rows) pass.cut = true;
    }
    pass.active.pop_back();
    pass.byBlockRgb = outerByBlock;
    pass.byBlockPattern = outerPattern;
    pass.byLayer = outerLook;
    pass.byBlockWidth = outerWidth;
    target.PopMatrix();
    return true;
}

void mmBlockRef::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (!pass.active.empty()) {
        DrawBlock(canvas, pass, scale, originX, originY);
        return;
    }
    // The outermost reference counts the points of what it draws, as the
    // measuring step did.
    MeasuringCanvas counted(canvas.Measuring() ? nullptr : &canvas, pass.work);
    DrawBlock(counted, pass, scale, originX, originY);
}

void mmBlockRef::Settle(DrawPass& pass, float scale) {
    // Measured relative to the drawing's zero, as the first releases did.
    MeasuringCanvas measure(nullptr, pass.work);
    if (!DrawBlock(measure, pass, scale, 0, 0)) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        visible = 0;
        return;
    }
    extents = measure.Bounds();
    const bool bounded = !measure.Empty() && std::isfinite(extents.minX) && std::isfinite(extents.minY) &&
                         std::isfinite(extents.maxX) && std::isfinite(extents.maxY) &&
                         extents.maxX - extents.minX <= kUnboundedSize &&
                         extents.maxY - extents.minY <= kUnboundedSize;
    if (!bounded) visible = 0;
}
