// Colours given on the command line: a name or #rrggbb.
#pragma once

#include <cstdint>
#include <string>

struct Rgb {
    uint8_t r = 255, g = 255, b = 255;
};

// False when the text is neither a known name nor #rrggbb (or #rgb).
bool ParseColor(const std::string& text, Rgb& rgb);
