// A multi-line text: drawn like mmText, placed by its attachment point, with
// "\P" starting a new line in the drawing passes.
#pragma once

#include "entities/mmObject.h"

#include <memory>
#include <string>
#include <vector>

class GlyphCache;
struct TextFrame;

class mmMText : public mmObject {
public:
    mmMText();
    mmMText(const std::u32string& text, const GlyphCache& glyphs);
    // The same from 8-bit text read as Windows-1252.
    mmMText(const std::string& text, const GlyphCache& glyphs);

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
    void SetInsertionPoint(double x, double y);

    double InsertionX() const { return vertices.empty() ? 0.0 : vertices[0].x; }
    double InsertionY() const { return vertices.empty() ? 0.0 : vertices[0].y; }

    // Move from the insertion point to the pen start for an attachment point,
    // a height and a width (1 top left ... 9 bottom right; others: none).
    static void AttachmentOffset(int attachment, double height, double width, double& dx, double& dy);

    std::u32string text;  // Unicode code points; '\n' breaks the line
    double height = 1.0;
    // The face its glyphs come from (DrawPass::Glyphs): 0 the main face.
    uint16_t face = 0;
    double rotation = 0;  // degrees, counterclockwise
    double firstOffsetX = 0, firstOffsetY = 0;
    double width = 0;  // Layout: the whole text; Settle: the last line (placing uses the widest line)
    int16_t attachment = 7;  // bottom left: the insertion point is the pen start
    double lineSpacing = 1.0;  // factor of the line distance (0.25 to 4)
    // Mirrored along its lines (seen from below its plane): the glyphs and
    // the attachment move run the other way.
    bool backwards = false;
    // A text flowed into columns: this text is the first column, these the
    // others, each placed where it starts; drawn, settled and laid out with
    // it, their extents in its own.
    std::vector<std::shared_ptr<mmMText>> columns;

private:
    TextFrame Frame(const GlyphCache& glyphs, bool lineBreaks) const;
    // The text's own lines, without its other columns.
    void SettleOwn(DrawPass& pass, float scale);
    void DrawOwn(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const;
    void GrowByColumns();
};
