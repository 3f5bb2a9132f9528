#include "entities/EntityCopy.h"

#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmLine.h"
#include "entities/mmMText.h"
#include "entities/mmPolyline.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

template <class T>
EntityPtr CopyWithGlyphs(const mmObject& src, const GlyphCache& glyphs) {
    // Called for the class that the type code names.
    auto copy = std::make_shared<T>();
    copy->CopyFrom(static_cast<const T&>(src), glyphs);
    return copy;
}

template <class T>
EntityPtr Copy(const mmObject& src) {
    auto copy = std::make_shared<T>();
    copy->CopyFrom(src);
    return copy;
}

// The costs of CopyCost, in units of about one vertex copied or drawn.
// Making an entity, moving it into place and drawing it:
constexpr size_t kCostPerEntity = 40;
// The points of a circle or an arc, as a strip of quads at the most:
constexpr size_t kCostOfRound = 2 * 61;
// A character: its outline (some 40 points in the usual faces, up to 160)
// is walked by every layout and draw, several times an expansion:
constexpr size_t kCostPerCharacter = 256;

size_t VertexCost(const mmObject& e) { return e.vertices.size() + e.grips.size(); }

}  // namespace

size_t CopyCost(const mmObject& e) {
    size_t cost = kCostPerEntity + VertexCost(e);
    switch (e.type) {
    case TypeCode::Circle:
    case TypeCode::Arc: cost += kCostOfRound; break;
    case TypeCode::Spline: {
        // Up to kMaxSpanSegments points a control point, each evaluated in
        // about order² steps.
        const auto& s = static_cast<const mmSpline&>(e);
        const size_t order = size_t(s.DrawOrder());
        cost += s.knots.size() + s.controls.size() / 3 * size_t(mmSpline::kMaxSpanSegments) *
                                     std::max<size_t>(1, order * order / 4);
        break;
    }
    case TypeCode::Text: cost += static_cast<const mmText&>(e).text.size() * kCostPerCharacter; break;
    case TypeCode::MText: cost += static_cast<const mmMText&>(e).text.size() * kCostPerCharacter; break;
    case TypeCode::Hatch:
        for (const mmHatch::Loop& loop : static_cast<const mmHatch&>(e).loops)
            for (const EntityPtr& edge : loop)
                // The boundary is rebuilt by every move, scale and turn.
                if (edge) cost += CopyCost(*edge) + kCostPerEntity;
        break;
    case TypeCode::Dimension: {
        const auto& d = static_cast<const mmDimension&>(e);
        for (const mmObject* part : std::initializer_list<const mmObject*>{
                 &d.dimText, &d.arrow1, &d.arrow2, &d.extLine1, &d.extLine2, &d.dimLine, &d.leaderTail,
                 &d.defPoint1, &d.defPoint2})
            cost += kCostPerEntity + VertexCost(*part);
        cost += d.dimText.text.size() * kCostPerCharacter;
        break;
    }
    case TypeCode::BlockRef: cost += static_cast<const mmBlockRef&>(e).children.size(); break;
    default: break;
    }
    return cost;
}

EntityPtr CopyEdge(const mmObject& src) {
    switch (src.type) {
    case TypeCode::Polyline: return Copy<mmPolyline>(src);
    case TypeCode::Line: return Copy<mmLine>(src);
    case TypeCode::Circle: return Copy<mmCircle>(src);
    case TypeCode::Arc: return Copy<mmArc>(src);
    case TypeCode::Spline: return Copy<mmSpline>(src);
    default: return nullptr;
    }
}

EntityPtr CopyEntity(const mmObject& src, const GlyphCache& glyphs) {
    switch (src.type) {
    case TypeCode::Hatch: return Copy<mmHatch>(src);
    case TypeCode::BlockRef: return CopyWithGlyphs<mmBlockRef>(src, glyphs);
    case TypeCode::Text: return CopyWithGlyphs<mmText>(src, glyphs);
    case TypeCode::Dimension: return CopyWithGlyphs<mmDimension>(src, glyphs);
    case TypeCode::MText: return CopyWithGlyphs<mmMText>(src, glyphs);
    default: return CopyEdge(src);
    }
}

EntityPtr CopyEntityInto(const mmObject& src, const GlyphCache& glyphs, EntityPtr& reuse) {
    switch (src.type) {
    case TypeCode::Polyline:
    case TypeCode::Line:
    case TypeCode::Circle:
    case TypeCode::Arc:
        if (reuse && reuse->type == src.type && reuse.use_count() == 1) {
            reuse->vertices.clear();
            reuse->grips.clear();
            switch (src.type) {
            case TypeCode::Polyline: static_cast<mmPolyline&>(*reuse).CopyFrom(src); break;
            case TypeCode::Line: static_cast<mmLine&>(*reuse).CopyFrom(src); break;
            case TypeCode::Circle: static_cast<mmCircle&>(*reuse).CopyFrom(src); break;
            default: static_cast<mmArc&>(*reuse).CopyFrom(src); break;
            }
            return reuse;
        }
        reuse = CopyEdge(src);
        return reuse;
    case TypeCode::BlockRef:
        if (reuse && reuse->type == src.type && reuse.use_count() == 1) {
            auto& ref = static_cast<mmBlockRef&>(*reuse);
            ref.vertices.clear();
            ref.grips.clear();
            ref.children.clear();
            ref.CopyFrom(static_cast<const mmBlockRef&>(src), glyphs);
            return reuse;
        }
        reuse = CopyEntity(src, glyphs);
        return reuse;
    default: return CopyEntity(src, glyphs);
    }
}
