// The LWPOLYLINE record of proxy graphics: a byte count, then the bit-coded
// fields of a lightweight polyline as a DWG file (R2000 and later) stores
// them after the common entity data: flags, widths, elevation, thickness,
// normal, counts, points, bulges, vertex ids and widths.
#pragma once

#include "entities/mmPolyline2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ProxyLwPolyline {
    std::vector<PolylinePoint> points;  // in the polyline's own plane
    bool closed = false;
    double elevation = 0;
    double normal[3] = {0, 0, 1};
};

// The polyline the bits hold; false when they end before its fields do or
// its counts claim more than the bits can hold.
bool DecodeProxyLwPolyline(const uint8_t* data, size_t size, ProxyLwPolyline& out);
