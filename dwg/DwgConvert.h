// Conversion of a decoded DWG drawing into the process-wide drawing.
#pragma once

#include "dwg/DwgFile.h"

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

// The text of an MTEXT without its formatting codes: a backslash code runs
// to the next semicolon (or is the backslash and one character); paragraph
// breaks (backslash P) stay.
std::string StripMTextCodes(const std::string& text);
