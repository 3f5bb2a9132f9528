// A block reference (insert): draws its block's entities scaled, rotated and
// moved to the insertion point (vertex 0).
#pragma once

#include "entities/mmObject.h"

#include <string>
#include <unordered_map>
#include <vector>

class mmBlock;

// While one exists, the references drawn against its block table find their
// blocks by name through an index made once, instead of a walk over the
// table for every reference (a drawing of many blocks and many references
// would take their product). The table must not change while it exists; the
// draw passes do not change it. The draw loop makes one for each pass.
class BlockNameIndex {
public:
    explicit BlockNameIndex(const BlockTable& blocks);
    ~BlockNameIndex();
    BlockNameIndex(const BlockNameIndex&) = delete;
    BlockNameIndex& operator=(const BlockNameIndex&) = delete;

    // The block of that name (exact match, first in table order), or nullptr.
    const mmBlock* Find(const std::wstring& name) const;
    // The index of this table in force now, or nullptr.
    static const BlockNameIndex* Of(const BlockTable& blocks);

private:
    const BlockTable& table_;
    std::unordered_map<std::wstring, const mmBlock*> byName_;
    const BlockNameIndex* previous_;
};

class mmBlockRef : public mmObject {
public:
    mmBlockRef() { type = TypeCode::BlockRef; }

    // Builds a temporary reference with fresh copies of the block's entities,
    // transforms and draws them, takes their extents and hides the reference
    // when it turns out empty.
    void Draw(Canvas& canvas, const BlockTable& blocks, const GlyphCache& glyphs, int mode, float scale,
              unsigned primitive, double originX, double originY) override;
    bool HitTest(double px, double py, double tolerance) override;
    void SetSelected(uint8_t flag) override;
    void UpdateGrips() override { GenericUpdateGrips(); }
    // Union of the bounded children's extents, offset by the insertion point.
    void UpdateExtents() override;

    void SetBlockName(const std::wstring& name) { blockName = name; }
    // Stores (or, with compose, multiplies in) the scale and scales every child.
    void Scale(double fx, double fy, bool compose);
    // Stores (or, with compose, adds) the rotation and rotates every child.
    void Rotate(double degrees, bool compose);
    // Appends copies of the entities of the block of that name (exact match,
    // first in table order). False when there is none.
    bool Expand(const BlockTable& blocks, const GlyphCache& glyphs);
    void CopyFrom(const mmBlockRef& src, const GlyphCache& glyphs);

    // Deepest nesting of references drawn inside one another; a reference
    // further down, or one whose block is already being drawn above it,
    // draws nothing.
    static constexpr int kMaxNesting = 16;
    // Most work (CopyCost, about one unit per vertex) the copies made by the
    // references of one drawing may cost, over all its drawing passes; a
    // block whose expansion would go beyond it is not expanded, so a block
    // that fans out into many nested copies, or holds a few large entities
    // placed many times, cannot hold a conversion up.
    static constexpr size_t kMaxCopyCostPerDrawing = 64000000;
    // Starts the count of copies afresh and lets the kept copies go; called
    // when the drawing is reset.
    static void ResetDrawing();

    std::vector<EntityPtr> children;
    uint32_t blockNumber = 0;
    std::wstring blockName;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;

private:
    void ExpandFrom(const mmBlock& block, const GlyphCache& glyphs);

    const GlyphCache* glyphs_ = nullptr;  // set while the reference is being drawn
    int reuseDepth_ = -1;                 // copies go into this depth's reuse list
};
