#include "entities/EntityTransform.h"

#include "entities/mmDimension.h"
#include "entities/mmSpline.h"

namespace {

// The entity as its class, by its type code (each class sets its own).
template <class T>
T* As(mmObject& e, uint32_t code) {
    return e.type == code ? static_cast<T*>(&e) : nullptr;
}

}  // namespace

void TranslateEntity(mmObject& e, double dx, double dy) {
    if (auto* dim = As<mmDimension>(e, TypeCode::Dimension)) {
        dim->TransformPoints(1, 0, 0, 1, dx, dy, 0);
        return;
    }
    for (Vertex2& v : e.vertices) v = Vertex2{v.x + dx, v.y + dy};
    if (auto* spline = As<mmSpline>(e, TypeCode::Spline)) spline->TransformControls(1, 0, 0, 1, dx, dy);
}
