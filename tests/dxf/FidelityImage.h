// Helpers of the tests that read what a drawing means from its image: a DXF
// drawing inside a fixed frame, rendered at 1460 px, looked up in drawing units.
#pragma once

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "view/Renderer.h"
#include "tests/dxf/DxfTestUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace fidelity {

struct Rgb {
    int r = 255, g = 255, b = 255;
    bool White() const { return r == 255 && g == 255 && b == 255; }
};

// The frame: a square of lines from -kFrame to kFrame on a layer of its own.
constexpr double kFrame = 20;

inline std::string Frame() {
    using dxftest::Groups;
    std::string s;
    const double f = kFrame;
    const double pts[5][2] = {{-f, -f}, {f, -f}, {f, f}, {-f, f}, {-f, -f}};
    for (int i = 0; i < 4; ++i)
        s += Groups({{0, "LINE"}, {8, "FRAME"}, {10, std::to_string(pts[i][0])}, {20, std::to_string(pts[i][1])},
                     {11, std::to_string(pts[i + 1][0])}, {21, std::to_string(pts[i + 1][1])}});
    return s;
}

class Image {
public:
    // Reads `header + tables + entities` (sections given whole, entities
    // without their section) with the frame added, and renders it.
    Image(const std::string& name, const std::string& entities, const std::string& tables = "",
          const std::string& header = "") {
        using namespace dxftest;
        db_.ResetDrawing(false, false);
        const auto path = WriteFile(name, Dxf(header + tables + Section("ENTITIES", Frame() + entities)));
        read_ = ReadDxfFile(db_, path.wstring());
        if (read_) bitmap_ = RenderDrawing(db_, 1460, 0, false);
    }
    bool Ok() const { return read_ && bitmap_ && bitmap_->width == 1460; }
    DrawingDatabase& Drawing() { return db_; }
    // Pixels per drawing unit.
    double Scale() const { return 1460.0 / (2 * kFrame * 1.1); }
    // The pixel at a point of the drawing.
    Rgb At(double x, double y) const {
        const int px = int(std::floor((x + 1.1 * kFrame) * Scale()));
        const int py = int(std::floor((1.1 * kFrame - y) * Scale()));
        if (!bitmap_ || px < 0 || py < 0 || px >= bitmap_->width || py >= bitmap_->height) return {};
        const uint8_t* p = bitmap_->PixelFromTop(px, py);
        return {p[2], p[1], p[0]};
    }
    // Whether any pixel within `pixels` of the point is not white.
    bool Inked(double x, double y, int pixels = 2) const {
        for (int dy = -pixels; dy <= pixels; ++dy)
            for (int dx = -pixels; dx <= pixels; ++dx)
                if (!At(x + dx / Scale(), y + dy / Scale()).White()) return true;
        return false;
    }

private:
    DrawingDatabase db_;
    bool read_ = false;
    std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace fidelity
