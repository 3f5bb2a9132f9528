// A 2D affine transform with OpenGL's matrix-stack rules: each call
// multiplies the current matrix on the right, so it applies to what is drawn
// after it first.
#pragma once

#include <cmath>
#include "render/Angles.h"

struct Affine2D {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f

    static Affine2D Translation(double x, double y) {
        Affine2D m;
        m.e = x;
        m.f = y;
        return m;
    }

    void Translate(double x, double y) {
        e += a * x + c * y;
        f += b * x + d * y;
    }
    // Counterclockwise, in degrees.
    void Rotate(double degrees) {
        const double r = degrees * kPi / 180.0, cs = std::cos(r), sn = std::sin(r);
        const Affine2D o = *this;
        a = o.a * cs + o.c * sn;
        b = o.b * cs + o.d * sn;
        c = -o.a * sn + o.c * cs;
        d = -o.b * sn + o.d * cs;
    }
    void Scale(double x, double y) {
        a *= x;
        b *= x;
        c *= y;
        d *= y;
    }
    double X(double x, double y) const { return a * x + c * y + e; }
    double Y(double x, double y) const { return b * x + d * y + f; }
};
