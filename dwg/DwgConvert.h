// Conversion of a decoded DWG drawing into the process-wide drawing.
#pragma once

#include "dwg/DwgFile.h"

#include <cstddef>
#include <memory>
#include <string>

class GlyphCache;
class mmBlock;

// Converts one object into an entity appended to `block`, or to model space
// when `block` is null. Objects of types that are not drawn are passed over.
void ConvertDwgEntity(const DwgObject& object, const GlyphCache& glyphs,
                      const std::shared_ptr<mmBlock>& block);

// Dimension styles, layers, blocks and model space, in this order.
void ConvertDwgDrawing(const DwgFile& file);

// Steps the walks through a drawing's object array (block entities from
// first to last, polyline vertices) may take together. A sound drawing needs
// about one step per object; the bound keeps a hostile one, whose blocks or
// polylines all point at the same long run of objects, linear in its size.
size_t DwgWalkBudget(const DwgFile& file);

// The text of an MTEXT without its formatting codes: a backslash code runs
// to the next semicolon (or is the backslash and one character); paragraph
// breaks (backslash P) stay.
std::string StripMTextCodes(const std::string& text);
