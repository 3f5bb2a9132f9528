#include "entities/DrawPass.h"

#include "render/TextFaces.h"

#include "entities/mmBlock.h"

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
