#include "entities/EntityCopy.h"

#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmHatch.h"
#include "entities/mmLine.h"
#include "entities/mmPolyline.h"
#include "entities/mmSpline.h"

#include <memory>

namespace {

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
    case TypeCode::BlockRef: {
        const auto* ref = dynamic_cast<const mmBlockRef*>(&src);
        if (!ref) return nullptr;
        auto copy = std::make_shared<mmBlockRef>();
        copy->CopyFrom(*ref, glyphs);
        return copy;
    }
    default: return CopyEdge(src);
    }
}
