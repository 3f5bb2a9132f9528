// The properties an entity carries as its file gives them, and the one step
// that turns them into the properties the entity keeps. Both readers fill a
// RawEntityProperties for every entity and call ResolveEntityProperties, so
// that a drawing draws alike from DXF and DWG.
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <string>

class DrawingDatabase;
struct LayerRecord;

struct RawEntityProperties {
    std::string layer;         // the layer's name as the file spells it; empty: none
    int32_t colorIndex = 256;  // 256 by layer, 0 by block, 1..255 the palette, anything else as stored
    int32_t trueColor = -1;    // 0xRRGGBB (red in the high byte); -1: none
    std::string lineType;      // empty or BYLAYER: the layer's; BYBLOCK; a line type's name
    double lineTypeScale = 1;  // the entity's own scale of its pattern
    int32_t lineWeight = -1;   // hundredths of a millimetre; -1 by layer, -2 by block, -3 default
    bool invisible = false;    // the entity is not drawn
};

// The resolved properties into `out`: layer number, colour index and RGB
// word, visibility, line width and dash pattern, against the layer of that
// name. An entity that names no layer is on layer "0"; one on a layer the
// drawing does not hold goes on a layer of that name and the default
// properties (colour 7, shown, width 1, no line type), which the drawing
// gets (DrawingDatabase::AddUnlistedLayer). A true colour or a colour word
// keeps the index kColorOwn. On layer "0" of a block (or of a drawing read
// as a block's contents, DrawingDatabase::readAsBlock) what the entity takes
// by layer (colour, lineweight, line type) keeps the marks of layer zero
// (kColorByLayerZero, kLineWidthByLayerZero, kLinePatternByLayerZero or a
// pattern of a layerZeroScale), so that inside a block it takes what the
// layer of the reference placing it gives (DrawPass::byLayer); its `rgb` is
// layer "0"'s colour. Inside a block an entity on layer "0" is shown.
// False for an invisible entity, which is not to be drawn.
bool ResolveEntityProperties(DrawingDatabase& drawing, const RawEntityProperties& raw, bool inBlock,
                             mmObject& out);
// The same without changing the drawing, for readers on several threads
// (the drawing's layer index built before they start, DrawingDatabase::
// LayerNamed): `resolved` false when the entity's dash pattern is not yet
// in the drawing's table, which only ResolveEntityProperties adds.
bool ResolveKnownEntityProperties(const DrawingDatabase& drawing, const RawEntityProperties& raw, bool inBlock,
                                  mmObject& out, bool& resolved);

// The layer an entity of that layer name resolves against: the drawing's
// record of the name (layer "0" for none), or the layer of the default
// properties.
const LayerRecord& EntityLayer(const DrawingDatabase& drawing, const std::string& name);

// The RGB word of an entity's colour against its layer's RGB word: a true
// colour; by layer the layer's; by block 0; 1 to 255 the palette; any other
// index taken as the RGB word itself.
uint32_t EntityColorRgb(int32_t colorIndex, int32_t trueColor, uint32_t layerRgb);

// The RGB word of a layer's colour: its true colour; else the palette entry
// of its index (negative for a layer that is off); an index outside 1 to 255
// (by layer, by block, or a value no palette holds) gives colour 7.
uint32_t LayerColorRgb(int32_t colorIndex, int32_t trueColor);

// The colour of a part of an entity (a multileader's leader lines or its
// content) given as a colour method and value: 0xC0 by layer gives the
// layer's RGB word, 0xC2 the true colour in `value` (0xRRGGBB), 0xC3 the
// palette entry of `value` (1 to 255); by block (0xC1) and anything else -1:
// the part takes the entity's colour.
int64_t PartColorRgb(uint32_t method, uint32_t value, uint32_t layerRgb);
