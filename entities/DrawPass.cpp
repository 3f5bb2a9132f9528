/*
 * Answers the lookups entities repeat during a pass: blocks by name, glyphs by face, layer looks
 * by number and dash patterns scaled for layer "0". The block index and scaled patterns are made
 * on first need and kept.
 */
#include "entities/DrawPass.h"

#include "render/TextFaces.h"

#include "entities/mmBlock.h"

#include <algorithm>

const mmBlock* DrawPass::FindBlock(const std::wstring& name) const {
    if (!indexed_) {
        byName_.reserve(blocks.size());
        for (const auto& entry : blocks)
            if (entry.second) byName_.emplace(entry.second->name, entry.second.get());  // the first stays
        indexed_ = true;
    }
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const GlyphCache& DrawPass::Glyphs(uint16_t face) const { return faces ? faces->Glyphs(face, glyphs) : glyphs; }

LayerLook DrawPass::LookOf(int32_t layer) const {
    // The binary search needs layerLooks in ascending order of number.
    const auto it = std::lower_bound(layerLooks.begin(), layerLooks.end(), layer,
                                     [](const std::pair<int32_t, LayerLook>& entry, int32_t n) { return entry.first < n; });
    return it != layerLooks.end() && it->first == layer ? it->second : LayerLook{};
}

const LinePattern* DrawPass::Resolved(const LinePattern* pattern) {
    if (!pattern || !(pattern->layerZeroScale > 0)) return pattern;
    const LinePattern* base = linePatterns ? linePatterns->At(byLayer.pattern) : nullptr;
    // A base that is itself only a scale has no dashes to multiply, so the line draws solid.
    if (!base || base->layerZeroScale > 0) return nullptr;
    const double scale = pattern->layerZeroScale;
    const auto key = std::make_pair(byLayer.pattern, scale);
    // byLayer changes between references, so the key holds both base and scale. Map entries never
    // move, so pointers returned earlier stay valid.
    auto it = scaledPatterns_.find(key);
    if (it == scaledPatterns_.end()) {
        LinePattern scaled;
        scaled.elements.reserve(base->elements.size());
        for (double e : base->elements) scaled.elements.push_back(e * scale);
        scaled.period = base->period * scale;
        it = scaledPatterns_.emplace(key, std::move(scaled)).first;
    }
    return &it->second;
}
