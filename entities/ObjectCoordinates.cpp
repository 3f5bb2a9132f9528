#include "entities/ObjectCoordinates.h"

#include "entities/mmEllipse.h"

#include <cmath>

bool ObjectCoordinates::Set(double nx, double ny, double nz) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!std::isfinite(len) || !(len > 0)) {
        *this = ObjectCoordinates();
        return false;
    }
    nx /= len;
    ny /= len;
    nz /= len;
    n_[0] = nx, n_[1] = ny, n_[2] = nz;
    plain_ = nx == 0 && ny == 0 && nz > 0;
    // The arbitrary axis rule: x is the world's y (near the poles) or z
    // crossed with the extrusion; y completes the frame.
    double x[3];
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        x[0] = nz, x[1] = 0, x[2] = -nx;
    } else {
        x[0] = -ny, x[1] = nx, x[2] = 0;
    }
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x) v /= xl;
    const double y[3] = {ny * x[2] - nz * x[1], nz * x[0] - nx * x[2], nx * x[1] - ny * x[0]};
    for (int i = 0; i < 3; ++i) {
        ax_[i] = x[i];
        ay_[i] = y[i];
    }
    return true;
}

Vertex2 ObjectCoordinates::ToPlan(double x, double y, double z) const {
    return Vertex2{x * ax_[0] + y * ay_[0] + z * n_[0], x * ax_[1] + y * ay_[1] + z * n_[1]};
}

std::shared_ptr<mmEllipse> ObjectCoordinates::Circle(double cx, double cy, double cz, double radius, double start,
                                                     double end) const {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cz) || !std::isfinite(radius) ||
        !(radius > 0) || !std::isfinite(start) || !std::isfinite(end))
        return nullptr;
    auto e = std::make_shared<mmEllipse>();
    const Vertex2 c = ToPlan(cx, cy, cz);
    e->AddVertex(c.x, c.y);
    e->majorX = radius * ax_[0];
    e->majorY = radius * ax_[1];
    e->minorX = radius * ay_[0];
    e->minorY = radius * ay_[1];
    e->startParam = start;
    e->endParam = end;
    e->UpdateExtents();
    return e;
}
