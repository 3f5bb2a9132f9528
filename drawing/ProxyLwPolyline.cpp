/*
 * Decodes a bit-packed lightweight polyline into points with widths and bulges, plus elevation,
 * normal and closed flag. A flags word says which optional fields follow, and all the counts come
 * before the lists they size. The reader keeps one bit position, so each field must be read in
 * stored order, even when its value is dropped. Running out of bits is remembered, not reported at
 * once, so the decoder tests for it after the counts and again after the lists. On failure the
 * output may be partly filled.
 */
#include "drawing/ProxyLwPolyline.h"

#include <cmath>
#include <cstring>

namespace {

// Bits read from the most significant bit of each byte on, as DWG stores
// them; reading past the end sets `over` and gives zeros.
class Bits {
public:
    Bits(const uint8_t* p, size_t n) : p_(p), bits_(uint64_t(n) * 8) {}
    bool Over() const { return over_; }
    uint64_t Left() const { return bits_ - at_; }
    uint32_t Take(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            // The position never passes the end, so Left() cannot wrap below zero.
            if (at_ >= bits_) {
                over_ = true;
                return 0;
            }
            // At bit 10 this reads byte 1 shifted right by 5, its third bit from the top.
            v = v << 1 | ((p_[at_ >> 3] >> (7 - (at_ & 7))) & 1);
            ++at_;
        }
        return v;
    }
    uint32_t RC() { return Take(8); }
    uint32_t RS() { return RC() | RC() << 8; }
    uint32_t RL() { return RS() | RS() << 16; }
    double RD() {
        uint8_t b[8];
        for (uint8_t& c : b) c = uint8_t(RC());
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }
    uint32_t BS() {
        switch (Take(2)) {
        case 0: return RS();
        case 1: return RC();
        case 2: return 0;
        default: return 256;
        }
    }
    uint32_t BL() {
        switch (Take(2)) {
        case 0: return RL();
        case 1: return RC();
        case 2: return 0;
        default: return 256;
        }
    }
    double BD() {
        switch (Take(2)) {
        case 0: return RD();
        case 1: return 1.0;
        case 2: return 0.0;
        // NaN makes the closing check refuse an elevation or normal coded this way.
        default: return NAN;
        }
    }
    // A double given as the bytes that differ from `previous`.
    double DD(double previous) {
        const uint32_t code = Take(2);
        if (code == 0) return previous;
        if (code == 3) return RD();
        uint8_t b[8];
        std::memcpy(b, &previous, 8);
        // Code 2 replaces bytes 4 and 5 first, then 0 to 3 as code 1 does; bytes 6 and 7 stay from
        // `previous`.
        if (code == 2) {
            b[4] = uint8_t(RC());
            b[5] = uint8_t(RC());
        }
        for (int i = 0; i < 4; ++i) b[i] = uint8_t(RC());
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }

private:
    const uint8_t* p_;
    uint64_t bits_, at_ = 0;
    bool over_ = false;
};

}  // namespace

bool DecodeProxyLwPolyline(const uint8_t* data, size_t size, ProxyLwPolyline& out) {
    Bits s(data, size);
    const uint32_t flags = s.BS();
    double constWidth = 0;
    if (flags & 4) constWidth = s.BD();
    if (flags & 8) out.elevation = s.BD();
    if (flags & 2) s.BD();  // thickness
    if (flags & 1)
        for (double& v : out.normal) v = s.BD();
    const uint32_t points = s.BL();
    const uint32_t bulges = flags & 16 ? s.BL() : 0;
    const uint32_t ids = flags & 1024 ? s.BL() : 0;
    const uint32_t widths = flags & 32 ? s.BL() : 0;
    // Every item takes two bits at least (a point four).
    const uint64_t least = uint64_t(points) * 4 + uint64_t(bulges) * 2 + uint64_t(ids) * 2 + uint64_t(widths) * 4;
    // Tested before the points are allocated, so a false count cannot demand huge memory: 800 bits
    // left allow at most 200 points. The 64-bit sums cannot overflow.
    if (s.Over() || least > s.Left()) return false;
    out.closed = (flags & 512) != 0;
    out.points.assign(points, PolylinePoint{});
    for (uint32_t i = 0; i < points; ++i) {
        PolylinePoint& p = out.points[i];
        if (i == 0) {
            p.x = s.RD();
            p.y = s.RD();
        } else {
            p.x = s.DD(out.points[i - 1].x);
            p.y = s.DD(out.points[i - 1].y);
        }
        // The constant width stands unless the width list below replaces it.
        p.startWidth = p.endWidth = constWidth;
    }
    for (uint32_t i = 0; i < bulges; ++i) {
        const double b = s.BD();
        // Bulges beyond the last point are still read, to keep the position right.
        if (i < points) out.points[i].bulge = b;
    }
    // Vertex ids are skipped, since the widths come after them.
    for (uint32_t i = 0; i < ids; ++i) s.BL();
    for (uint32_t i = 0; i < widths; ++i) {
        const double w0 = s.BD(), w1 = s.BD();
        if (i < points) {
            out.points[i].startWidth = w0;
            out.points[i].endWidth = w1;
        }
    }
    if (s.Over()) return false;
    for (const PolylinePoint& p : out.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return std::isfinite(out.elevation) && std::isfinite(out.normal[0]) && std::isfinite(out.normal[1]) &&
           std::isfinite(out.normal[2]);
}
