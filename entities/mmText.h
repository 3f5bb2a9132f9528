// A single-line text drawn from the glyph outlines of the GlyphCache.
#pragma once

#include "entities/mmObject.h"

#include <string>

class GlyphCache;

class mmText : public mmObject {
public:
    mmText();
    mmText(const std::string& text, const GlyphCache& glyphs);

    void Draw(Canvas& canvas, DrawPass& pass, float scale, unsigned primitive, double originX, double originY) override;
    void UpdateExtents() override {}  // set by Layout and by Draw

    // Slot 7: width and extents from the glyphs.
    virtual void Layout(const GlyphCache& glyphs);
    // Slot 8: the text's colour.
    virtual void ApplyTextColor(uint32_t rgb, int32_t colorIndex);

    void SetText(const std::string& text, const GlyphCache& glyphs);
    void SetHeight(double height, const GlyphCache& glyphs);
    void SetInsertionPoint(double x, double y);

    double InsertionX() const { return vertices.empty() ? 0.0 : vertices[0].x; }
    double InsertionY() const { return vertices.empty() ? 0.0 : vertices[0].y; }

    std::string text;  // each byte indexes the GlyphCache; held whole, however long
    double height = 1.0;
    double rotation = 0;  // degrees, counterclockwise
    double firstOffsetX = 0, firstOffsetY = 0;
    double width = 0;
};
