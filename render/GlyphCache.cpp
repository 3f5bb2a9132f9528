#include "render/GlyphCache.h"

// Placeholder until the glyph source exists: 255 empty records.
void GlyphCache::Rebuild() {
    records.assign(255, GlyphRecord{});
}
