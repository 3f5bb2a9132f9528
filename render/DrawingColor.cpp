/*
 * Turns an RGB word into float components and swaps only the exact extremes, so a near-white such
 * as 0xFEFFFF keeps its colour even on a white background.
 */
#include "render/DrawingColor.h"

namespace {

DrawColor Components(uint32_t rgb) {
    return {float(rgb & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float((rgb >> 16) & 0xFF) / 255.0f};
}

// Exact comparison works because 255 / 255.0f is exactly 1.
bool IsWhite(const DrawColor& c) { return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f; }

}  // namespace

DrawColor EntityDrawColor(uint32_t rgb, double backgroundValue) {
    DrawColor c = Components(rgb);
    if (backgroundValue > 0.5) {
        if (IsWhite(c)) c = {0, 0, 0};
    } else if (rgb == 0) {
        c = {1, 1, 1};
    }
    return c;
}

DrawColor ChildDrawColor(uint32_t rgb, double backgroundValue) {
    DrawColor c = Components(rgb);
    if (backgroundValue > 0.5 && IsWhite(c)) c = {0, 0, 0};
    return c;
}
