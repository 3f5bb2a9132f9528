// A dimension: drawn from the block the writing program made for it when the
// drawing has that block, otherwise generated from its definition points:
// lines, arrowheads or ticks, definition points and the measured text, held
// as embedded parts.
#pragma once

#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmObject.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmSolid.h"
#include "entities/mmText.h"

#include <vector>

#include <string>

struct DimStyleRecord;
class TextDecoder;

// An angle (radians) as a dimension shows it, in Windows-1252: decimal
// degrees with the degree sign, degrees-minutes-seconds (up to minutes for
// one or two decimals, with seconds from three), gradians ("g") or radians
// ("r"); `decimals` of them (0 to 8).
std::string AngleText(double radians, int decimals, int unit);

class mmDimension : public mmObject {
public:
    mmDimension() { type = TypeCode::Dimension; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    // The parts take the dimension's line width and settle (the text its
    // glyphs); a dimension drawn from its block takes the box of what the
    // block draws, and hides when that is nothing.
    void Settle(DrawPass& pass, float scale) override;
    // Box of the two extension line origins, the two extension line ends and
    // the text.
    void UpdateExtents() override;
    // Also gives the text the same colour.
    void SetColor(uint32_t rgb, int32_t colorIndex) override;

    // Gives every part its vertices at (0, 0), layer 0 and colour by layer;
    // the definition points show as dots only.
    void InitParts();
    // Computes every part from the definition points: linear (0) and aligned
    // (1) dimensions, ordinates (6), angular dimensions from two lines (2) or
    // three points (5), diameters (3) and radii (4). False only when a
    // definition point is not a finite number. A curve kind whose points
    // give no geometry (coincident points, parallel lines) generates
    // nothing: PartsMade() stays false and it draws nothing of its own.
    bool Generate(const GlyphCache& glyphs);
    bool PartsMade() const { return partsMade != 0; }
    // Gives the measurement text its string ("0.0" when empty), height and
    // rotation at the origin, takes its colour from the text colour index
    // (1..254) or else from the dimension, and lays it out. The string is
    // the text as the file gives it (bytes in the decoder's code page;
    // without a decoder Windows-1252), drawn as an MTEXT text is: its
    // formatting codes, "\P" line breaks (the lines stacked upwards from the
    // last), stacks, "%%" codes and "\U+" escapes resolved. It is kept as the
    // override that the measurement replaces "<>" in.
    void SetUpText(const std::string& s, double rotation, const GlyphCache& glyphs, TextDecoder* decoder = nullptr);
    // Gives the text what the dimension shows for a measurement: the override
    // as SetUpText resolved it (textOverride read as Windows-1252 when it is
    // not the string SetUpText was given), with "<>" replaced.
    void SetShownText(const std::string& measured, const GlyphCache& glyphs);

    // Applies x' = a·x + b·y + e, y' = c·x + d·y + f to the definition points,
    // the vertices and every part, turns the text by `degrees` and multiplies
    // its height by `heightFactor` (laid out again when the glyph cache is
    // given); used when a dimension is moved, scaled or rotated inside a block.
    void TransformPoints(double a, double b, double c, double d, double e, double f, double degrees,
                         double heightFactor = 1, const GlyphCache* glyphs = nullptr);

    // The parts in drawing order that this dimension's type draws.
    std::vector<const mmObject*> DrawnParts() const;
    std::vector<mmObject*> DrawnParts();
    // Every part, drawn or not.
    std::vector<mmObject*> AllParts();

    // Takes the arrowhead kind and the format of angles from the style.
    void SetStyleFormat(const DimStyleRecord& style);

    // Draws the block `name`, inserted at (x, y) unscaled and unturned, in
    // place of the generated parts wherever the pass finds that block.
    void SetBlock(const std::wstring& name, double x, double y);
    bool HasBlock() const { return !blockRef.blockName.empty(); }
    // Types whose parts Generate computes.
    static bool Generated(int type) { return type >= 0 && type <= 6; }
    // Types drawn with a dimension arc (2, 5) or a line through a centre (3, 4).
    static bool CurveKind(int type) { return type >= 2 && type <= 5; }

    Vertex2 extOrigin1, extOrigin2, dimLinePoint, dimLineStart, extLineEnd1, extLineEnd2, textMidpoint;
    int16_t dimType = 0;
    int16_t ordinateAxis = 0;  // ordinates: nonzero measures x
    double arrowSize = 0;
    double extOffset = 0;
    double extBeyond = 0;
    double textGap = 0;
    double textHeight = 0;
    int16_t arrowKind = 0;  // 0 arrowheads, else oblique ticks
    // Angles: decimals shown and the unit (0 decimal degrees, 1 degrees,
    // minutes and seconds, 2 gradians, 3 radians).
    int16_t angularDecimals = 0;
    int16_t angularUnit = 0;
    // The text stands where the file put it (textMidpoint) rather than
    // where the kind places it.
    bool userTextPosition = false;
    // Curve kinds: the vertex of an angle from three points and the start of
    // the second line of an angle from two lines (DXF 15), or the point on
    // the curve of a radius or diameter (DXF 15); the point the arc of an
    // angle from two lines passes (DXF 16); the leader length of a radius or
    // diameter (DXF 40).
    Vertex2 curvePoint, arcPoint;
    double leaderLength = 0;
    uint32_t textColorIndex = 0;
    // Direction of the dimension line of a rotated linear dimension (type 0), in degrees.
    double rotationAngle = 0;
    // The text as the file gives it: empty or "<>" stands for the
    // measurement, "<>" inside a text is replaced by it, a single space
    // means no text; anything else is shown instead of the measurement.
    std::string textOverride;
    // What SetUpText made of its string, and that string.
    std::u32string drawnOverride;
    std::string drawnFrom;

    mmText dimText;
    mmPolyline arrow1, arrow2, extLine1, extLine2, dimLine, leaderTail;
    mmPointObj defPoint1, defPoint2;
    // The dimension arc of an angle and the filled arrowheads of curve kinds.
    mmArc dimArc;
    mmSolid arrowFill1, arrowFill2;
    // The dimension's block, drawn through the path of block references.
    mmBlockRef blockRef;

private:
    bool GenerateAngle(const GlyphCache& glyphs);
    bool GenerateRadial(const GlyphCache& glyphs);
    // The stages of a linear, aligned or ordinate dimension.
    struct LinearLine;
    LinearLine MeasureLinear();
    void PlaceLinearText(const LinearLine& line, const GlyphCache& glyphs);
    void SetLinearArrows(const LinearLine& line);
    void SetLinearLines(const LinearLine& line);
    // The stages of an angle.
    struct AngleSector;
    bool MeasureAngle(AngleSector& sector) const;
    void SetAngleExtensions(const AngleSector& sector);
    // Arrowhead (or tick) at `tip` whose body lies along the unit `back`.
    void SetArrow(int which, Vertex2 tip, Vertex2 back);
    // Lays out the shown text for `measured` and centres it on `at`, along
    // the direction of `degrees` (turned to read from below or the right).
    void PlaceCurveText(const std::string& measured, Vertex2 at, double degrees, const GlyphCache& glyphs);
    uint8_t partsMade = 0;
};
