// Placing a one-line text as a reader describes it: insertion and
// alignment points, justification, height, rotation and glyph shape. Both
// readers place their TEXT and ATTRIB entities through PlaceText.
#pragma once

class GlyphCache;
class mmText;

struct TextPlacement {
    double insertX = 0, insertY = 0;  // first point (DXF 10/20)
    double alignX = 0, alignY = 0;    // second point (DXF 11/21)
    bool hasAlignment = false;
    double height = 0;
    double rotationDegrees = 0;
    double widthFactor = 1;  // not a positive number: 1
    double obliqueDegrees = 0;
    int generation = 0;  // 2: backwards, 4: upside down
    // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit.
    int horizontal = 0;
    // 0 baseline, 1 bottom, 2 middle, 3 top.
    int vertical = 0;
};

// Sets the text's height, rotation and shape and its pen start (vertex 0)
// so that its ink stands where the justification puts it: left, centre or
// right of the alignment point (the insertion point when the text has
// none), on, above, centred on or below it; aligned and fit texts run from
// the first to the second point, aligned ones scaling their height, fit ones
// their width. Then lays the text out (its extents follow).
void PlaceText(mmText& text, const TextPlacement& placement, const GlyphCache& glyphs);
