// The 256-entry colour-index table, the RGB word and the line-weight rule.
#pragma once

#include <cstdint>

// Entries as red, green, blue bytes, indexed by the colour index 0..255.
extern const uint8_t AciPalette[256][3];

// RGB word: red in bits 0-7, green in 8-15, blue in 16-23.
constexpr uint32_t PackRgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The palette entry of a colour index as an RGB word; 0 outside 0..255.
uint32_t PaletteRgb(int32_t colorIndex);

// Line weight in hundredths of a millimetre to a width in pixels.
uint32_t LineWeightToPixels(int32_t lineWeight);
