#include "drawing/EntityProperties.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/LineTypeTable.h"
#include "drawing/LineWeights.h"
#include "render/AciPalette.h"
#include "render/DrawingColor.h"

#include <cstdlib>

namespace {

// The layer of an entity whose layer the drawing does not hold.
const LayerRecord kDefaultLayer{};
const std::string kLayerZero = "0";

}  // namespace

const LayerRecord& EntityLayer(const DrawingDatabase& db, const std::string& name) {
    const LayerRecord* found = db.LayerNamed(name.empty() ? kLayerZero : name);
    return found ? *found : kDefaultLayer;
}

uint32_t EntityColorRgb(int32_t colorIndex, int32_t trueColor, uint32_t layerRgb) {
    if (trueColor >= 0) return TrueColorRgb(uint32_t(trueColor));
    if (colorIndex == 256) return layerRgb;
    if (colorIndex == 0) return 0;
    if (uint32_t(colorIndex) >= 256) return uint32_t(colorIndex);  // a direct RGB value
    return PaletteRgb(colorIndex);
}

uint32_t LayerColorRgb(int32_t colorIndex, int32_t trueColor) {
    if (trueColor >= 0) return TrueColorRgb(uint32_t(trueColor));
    const int32_t index = colorIndex < 0 ? -colorIndex : colorIndex;
    return PaletteRgb(index >= 1 && index <= 255 ? index : 7);
}

int64_t PartColorRgb(uint32_t method, uint32_t value, uint32_t layerRgb) {
    switch (method) {
    case 0xC0: return layerRgb;
    case 0xC2: return TrueColorRgb(value & 0xFFFFFF);
    case 0xC3: return value >= 1 && value <= 255 ? int64_t(PaletteRgb(int32_t(value))) : -1;
    default: return -1;
    }
}

namespace {

// ResolveEntityProperties with the layer of a name from `layerOf(name)`
// (null: none to be had) and the pattern index from `pattern(layer,
// byLayerZero)`, byLayerZero telling a line type by layer on layer "0" of a
// block, which keeps the mark of layer zero.
template <class LayerOf, class Pattern>
bool ResolveWith(const DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock, mmObject& out,
                 LayerOf&& layerOf, Pattern&& pattern) {
    // An entity names no layer: layer "0".
    const std::string& name = raw.layer.empty() ? kLayerZero : raw.layer;
    const LayerRecord* found = layerOf(name);
    const LayerRecord& layer = found ? *found : kDefaultLayer;
    out.layer = found ? layer.number : 0;
    // What an entity on layer "0" of a block takes by layer is marked.
    const bool zero = name == kLayerZero && (inBlock || db.readAsBlock);
    out.rgb = EntityColorRgb(raw.colorIndex, raw.trueColor, layer.rgb);
    out.colorIndex = int16_t(raw.colorIndex);
    if (raw.trueColor >= 0 || out.colorIndex == kColorByLayerZero || out.colorIndex == kColorOwn)
        out.colorIndex = kColorOwn;
    else if (out.colorIndex == kColorByLayer && zero)
        out.colorIndex = kColorByLayerZero;
    out.visible = inBlock && name == kLayerZero ? 1 : layer.shown;
    // The entity's own weight before the layer's (marked on layer "0"); by
    // block in a block that of the reference drawing it.
    if (raw.lineWeight == -1 && zero) out.lineWidth = kLineWidthByLayerZero;
    else if (raw.lineWeight == -2 && (inBlock || db.readAsBlock)) out.lineWidth = kLineWidthByBlock;
    else out.lineWidth = uint8_t(EntityLineWidth(raw.lineWeight, layer.lineWidth));
    out.linePattern = -1;
    if (!db.lineTypes.Empty())
        out.linePattern =
            int16_t(pattern(layer, zero && (raw.lineType.empty() || LineTypeKey(raw.lineType) == "BYLAYER")));
    return !raw.invisible;
}

}  // namespace

bool ResolveEntityProperties(DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock, mmObject& out) {
    auto layerOf = [&](const std::string& name) {
        // A layer the table lacks is made.
        const LayerRecord* found = db.LayerNamed(name);
        return found ? found : db.AddUnlistedLayer(name);
    };
    return ResolveWith(db, raw, inBlock, out, layerOf, [&](const LayerRecord& layer, bool byLayerZero) {
        if (byLayerZero) return db.linePatterns.LayerZeroIndex(raw.lineTypeScale);
        return EntityLinePattern(db.linePatterns, db.lineTypes, raw.lineType, layer.lineTypeKey, raw.lineTypeScale);
    });
}

bool ResolveKnownEntityProperties(const DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock,
                                  mmObject& out, bool& resolved) {
    resolved = true;
    auto layerOf = [&](const std::string& name) {
        const LayerRecord* found = db.LayerNamed(name);
        if (!found) resolved = false;  // to be made
        return found;
    };
    return ResolveWith(db, raw, inBlock, out, layerOf, [&](const LayerRecord& layer, bool byLayerZero) {
        int32_t index = -1;
        const bool known = byLayerZero ? db.linePatterns.KnownLayerZero(raw.lineTypeScale, index)
                                       : KnownEntityLinePattern(db.linePatterns, db.lineTypes, raw.lineType,
                                                                layer.lineTypeKey, raw.lineTypeScale, index);
        resolved = resolved && known;
        return index;
    });
}
