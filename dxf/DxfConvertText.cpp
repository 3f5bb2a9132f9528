// Conversion of TEXT and MTEXT records into mmText and mmMText.
#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ObjectCoordinates.h"
#include "entities/TextGlyphRun.h"
#include "entities/TextPlacement.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "entities/ReaderText.h"

#include <cmath>

namespace {
// A TEXT record as an mmText of that face and drawn text; reads the drawing.
EntityPtr MakeDxfText(const DxfEntityRecord& rec, const mmObject& properties, const DrawingDatabase& drawing,
                      uint16_t face, const std::u32string& drawn) {
    const DxfTextRecord& r = rec.text;
    const GlyphCache& glyphs = drawing.FaceGlyphs(face);
    auto t = std::make_shared<mmText>(drawn, glyphs);
    t->face = face;
    t->CopyCommonProperties(properties);
    TextPlacement p;
    p.insertX = r.insertion.x;
    p.insertY = r.insertion.y;
    p.alignX = r.alignment.x;
    p.alignY = r.alignment.y;
    p.hasAlignment = r.hasAlignment;
    p.height = r.height;
    p.rotationDegrees = r.rotation;
    p.widthFactor = r.widthFactor;
    p.obliqueDegrees = r.oblique;
    // What the text leaves unsaid comes from its style.
    ApplyTextStyle(drawing.textStyles, r.style, r.hasWidthFactor, r.hasOblique, p.height, p.widthFactor,
                   p.obliqueDegrees);
    p.generation = r.generation;
    p.horizontal = r.horizontalJustification;
    p.vertical = r.verticalJustification;
    ObjectCoordinates ocs;
    ocs.Set(r.extrusion.x, r.extrusion.y, r.extrusion.z);
    ocs.ToPlan(p, r.insertion.z);
    PlaceText(*t, p, glyphs);
    return t;
}
}  // namespace

EntityPtr ConvertDxfText(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    DrawingDatabase& drawing = destination.drawing;
    const uint16_t face = drawing.StyleFace(rec.text.style);
    return MakeDxfText(rec, properties, drawing, face,
                       ResolveCaretCodes(DrawnTextFromBytes(rec.text.text, TextKind::Line, drawing.texts)));
}

bool ConvertDxfTextApart(const DxfEntityRecord& rec, const mmObject& properties, const DrawingDatabase& drawing,
                         EntityPtr& entity) {
    // Printable ASCII without the bytes that start codes ("%%", "\\U+", "^")
    // is the same characters in these pages, and drawn as it is.
    const unsigned page = drawing.texts.CodePage();
    if (page != 0 && page != 1252 && page != 65001) return false;
    for (const char c : rec.text.text)
        if (c < 0x20 || c > 0x7E || c == '%' || c == '\\' || c == '^') return false;
    uint16_t face = 0;
    if (!drawing.OpenedStyleFace(rec.text.style, face) || !drawing.FaceGlyphs(face).HoldsLowRecords()) return false;
    entity = MakeDxfText(rec, properties, drawing, face, std::u32string(rec.text.text.begin(), rec.text.text.end()));
    return true;
}

EntityPtr ConvertDxfMText(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    const DxfMTextRecord& r = rec.mtext;
    const uint16_t face = destination.drawing.StyleFace(r.style);
    const GlyphCache& glyphs = destination.drawing.FaceGlyphs(face);
    // Wrapped at the reference width, at spaces (a text in columns that
    // gives no width of its own at its columns' width); font codes switch
    // faces.
    double wrapWidth = r.referenceWidth;
    if (!(wrapWidth > 0) && r.columns.type != 0 && std::isfinite(r.columns.width) && r.columns.width > 0)
        wrapWidth = r.columns.width;
    const TextFaceResolver faces = destination.drawing.FaceResolver(face);
    auto t = std::make_shared<mmMText>(
        WrapText(ResolveCaretCodes(DrawnTextFromBytes(r.text, TextKind::Paragraphs, destination.drawing.texts, &faces)),
                 glyphs, r.height, 1.0, wrapWidth),
        glyphs);
    t->face = face;
    t->CopyCommonProperties(properties);
    t->SetInsertionPoint(r.insertion.x, r.insertion.y);
    t->height = r.height;
    t->lineSpacing = r.lineSpacing;
    t->SetText(t->text, glyphs);
    // The rotation is group 50 (in the text's object coordinates); a text
    // that gives only its direction (groups 11 and 21, in world coordinates)
    // is turned by that. The insertion point is in world coordinates.
    ObjectCoordinates ocs;
    ocs.Set(r.extrusion.x, r.extrusion.y, r.extrusion.z);
    bool backwards = false;
    t->rotation = r.rotation == 0 ? ocs.MTextRotation(r.direction.x, r.direction.y, 0, backwards)
                                  : ocs.MTextRotation(0, 0, r.rotation, backwards);
    t->backwards = backwards;
    t->attachment = r.attachment;
    // Laid out with its rotation and attachment, so its extents are right
    // before the first draw; then flowed into its columns.
    t->Layout(glyphs);
    if (r.columns.present) FlowMTextColumns(*t, r.columns, glyphs);
    return t;
}

EntityPtr ConvertDxfAttrib(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    // The attributes that follow an INSERT are drawn as the texts they are,
    // unless invisible; attribute definitions (ATTDEF) are not read at all.
    if (rec.text.attributeFlags & 1) return nullptr;
    return ConvertDxfText(rec, properties, destination);
}
