// A single-line text drawn from the glyph outlines of the GlyphCache.
#pragma once

#include "entities/TextGlyphRun.h"
#include "entities/mmObject.h"

#include <string>

class GlyphCache;

class mmText : public mmObject {
public:
    mmText();
    mmText(const std::u32string& text, const GlyphCache& glyphs);
    // The same from 8-bit text read as Windows-1252.
    mmText(const std::string& text, const GlyphCache& glyphs);

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const override;
    // The extents and width of the glyphs as drawn at this scale.
    void Settle(DrawPass& pass, float scale) override;
    void UpdateExtents() override {}  // set by Layout and by Settle

    // Width and extents from the glyphs, when the text is read.
    virtual void Layout(const GlyphCache& glyphs);
    // Takes the text's colour.
    virtual void ApplyTextColor(uint32_t rgb, int32_t colorIndex);

    void SetText(const std::u32string& text, const GlyphCache& glyphs);
    void SetText(const std::string& text, const GlyphCache& glyphs);  // Windows-1252
    void SetHeight(double height, const GlyphCache& glyphs);
    void SetInsertionPoint(double x, double y);

    double InsertionX() const { return vertices.empty() ? 0.0 : vertices[0].x; }
    double InsertionY() const { return vertices.empty() ? 0.0 : vertices[0].y; }

    std::u32string text;  // Unicode code points; held whole, however long
    double height = 1.0;
    // The face its glyphs come from (DrawPass::Glyphs): 0 the main face.
    uint16_t face = 0;
    double rotation = 0;  // degrees, counterclockwise
    double firstOffsetX = 0, firstOffsetY = 0;
    double width = 0;
    // Shape of the glyphs: width factor, slant in degrees, generation flags
    // (2: backwards, 4: upside down).
    double widthFactor = 1.0;
    double oblique = 0;
    int16_t generation = 0;
    // Laid out as a dimension's text: line breaks ('\n') start new lines
    // upwards (the last line stands on the pen start, the others above it),
    // each line centred on the widest, and colour switches paint.
    bool paragraphs = false;

    // The frame of this text's glyphs (scale, rotation, shape).
    TextFrame Frame(const GlyphCache& glyphs) const;

private:
    // The width of a laid out text: the sum of its advances, or with
    // paragraphs its widest line.
    double Width(const TextRun& run, const GlyphCache& glyphs, const TextFrame& f) const;
};
