// The colour an entity is drawn in, with black and white exchanged against
// the background so that nothing vanishes into it.
#pragma once

#include <cstdint>

struct DrawColor {
    float r = 0, g = 0, b = 0;
};

// Render loop rule: white on a white background becomes black, RGB word 0 on
// a black background becomes white.
DrawColor EntityDrawColor(uint32_t rgb, double backgroundValue);

// The rule for block children and glyphs: only white on white becomes black.
DrawColor ChildDrawColor(uint32_t rgb, double backgroundValue);

// The RGB word (red in the low byte) of a true colour as files write it:
// 0xRRGGBB, red in the high byte. Bits above the 24 are ignored.
inline uint32_t TrueColorRgb(uint32_t rrggbb) {
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}
