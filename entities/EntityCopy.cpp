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

}  // namespace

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
    default: return CopyEntity(src, glyphs);
    }
}
