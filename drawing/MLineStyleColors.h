// The element colours of a multiline style, and the rule that gives a
// multiline its elements' colours from them (shared by both readers).
#pragma once

#include <cstdint>
#include <vector>

class DrawingDatabase;
class mmMLine;

// Per element of the style: its colour index (1 to 255; 256 by layer, 0 by
// block) and its true colour (0xRRGGBB, -1 none; it wins over the index).
struct MLineStyleColors {
    std::vector<int32_t> colorIndex;
    std::vector<int32_t> trueColor;
};

// Sets mline.elementRgb, one colour per element the multiline and the style
// both have: the true colour, else the palette colour of the index, else for
// by layer the colour of the multiline's layer; by block (or an index that is
// no colour) keeps the multiline's own colour.
void ApplyMLineStyleColors(const MLineStyleColors& style, mmMLine& mline, const DrawingDatabase& drawing);
