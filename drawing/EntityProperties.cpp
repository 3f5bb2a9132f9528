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

}  // namespace

const LayerRecord& EntityLayer(const DrawingDatabase& db, const std::string& name) {
    const LayerRecord* found = name.empty() ? nullptr : db.LayerNamed(name);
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
// ResolveEntityProperties with the pattern index from `pattern(layer, index)`;
// false in `resolved` when it gives none.
template <class Pattern>
bool ResolveWith(const DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock, mmObject& out,
                 Pattern&& pattern) {
    const LayerRecord& layer = EntityLayer(db, raw.layer);
    out.layer = &layer == &kDefaultLayer ? 0 : layer.number;
    out.colorIndex = int16_t(raw.colorIndex);
    out.rgb = EntityColorRgb(raw.colorIndex, raw.trueColor, layer.rgb);
    out.visible = inBlock && raw.layer == "0" ? 1 : layer.shown;
    // The entity's own weight before the layer's.
    out.lineWidth = uint8_t(EntityLineWidth(raw.lineWeight, layer.lineWidth));
    out.linePattern = -1;
    if (!db.lineTypes.Empty()) out.linePattern = int16_t(pattern(layer));
    return !raw.invisible;
}
}  // namespace

bool ResolveEntityProperties(DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock, mmObject& out) {
    return ResolveWith(db, raw, inBlock, out, [&](const LayerRecord& layer) {
        return EntityLinePattern(db.linePatterns, db.lineTypes, raw.lineType, layer.lineTypeKey, raw.lineTypeScale);
    });
}

bool ResolveKnownEntityProperties(const DrawingDatabase& db, const RawEntityProperties& raw, bool inBlock,
                                  mmObject& out, bool& resolved) {
    resolved = true;
    return ResolveWith(db, raw, inBlock, out, [&](const LayerRecord& layer) {
        int32_t index = -1;
        resolved = KnownEntityLinePattern(db.linePatterns, db.lineTypes, raw.lineType, layer.lineTypeKey,
                                          raw.lineTypeScale, index);
        return index;
    });
}
