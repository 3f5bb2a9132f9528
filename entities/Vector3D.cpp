/*
 * Computes length and scales to unit length, leaving a zero vector as it is.
 */
#include "entities/Vector3D.h"

#include <cmath>

float Vector3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3D::Normalize() {
    float len = Length();
    if (len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
}
