/*
 * Fills a multiline's element colours from its style, resolving each element on its own against
 * the drawing's layers.
 */
#include "drawing/MLineStyleColors.h"

#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "entities/mmMLine.h"

#include <algorithm>

namespace {

uint32_t ElementRgb(const MLineStyleColors& style, size_t k, const mmMLine& m, const DrawingDatabase& db) {
    // 0 is black and counts as a true colour; only negative values fall through to the index.
    if (k < style.trueColor.size() && style.trueColor[k] >= 0) return TrueColorRgb(uint32_t(style.trueColor[k]));
    const int32_t index = k < style.colorIndex.size() ? style.colorIndex[k] : 0;
    if (index >= 1 && index <= 255) return PaletteRgb(index);
    if (index == 256) {
        // A layer the drawing does not hold leaves the multiline's own colour.
        const auto layer = db.layers.find(m.layer);
        return layer != db.layers.end() ? layer->second.rgb : m.rgb;
    }
    return m.rgb;  // by block, or not a colour: the multiline's own
}

}  // namespace

void ApplyMLineStyleColors(const MLineStyleColors& style, mmMLine& mline, const DrawingDatabase& drawing) {
    // Cleared first, so applying a style again replaces the colours.
    mline.elementRgb.clear();
    const size_t n = std::min(style.colorIndex.size(), mline.elementEnds.size());
    for (size_t k = 0; k < n; ++k) mline.elementRgb.push_back(ElementRgb(style, k, mline, drawing));
}
