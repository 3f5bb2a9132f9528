// A block reference (insert): draws its block's entities scaled, rotated and
// moved to the insertion point (vertex 0).
#pragma once

#include "entities/mmObject.h"

#include <cstdint>

#include <string>
#include <vector>

class mmBlock;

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
    // Most copied data the references of one drawing may make in one pass
    // over its entities: each entity copy counts one, and more for each
    // vertex, control point, knot, character and hatch edge it holds. Beyond
    // it nothing further is expanded, so a block that fans out into many
    // nested copies cannot hold a conversion up, whatever its entities hold.
    // Every pass has the whole budget, so each pass expands the same
    // references.
    static constexpr size_t kMaxCopiesPerPass = 16000000;
    // Most vertices the entities drawn by references may emit in one pass;
    // past it no reference expands further. A copy of a spline of many spans
    // or of a long text is small but draws thousands of vertices.
    static constexpr uint64_t kMaxVerticesPerPass = 16000000;
    // Starts the counts of copies and vertices afresh; called by the draw
    // loop before it draws the entities.
    static void BeginPass();
    // Starts the counts afresh and lets the kept copies go; called when the
    // drawing is reset.
    static void ResetDrawing();

    // While one exists, references drawn against `blocks` find their block
    // through an index of the names instead of a walk through the table (the
    // same block: the first of the name in table order). A drawing of many
    // blocks and many references would otherwise cost the product of the
    // two on every pass. The table must not change while the index exists;
    // the draw loop holds one over each pass. An index made while another
    // exists does nothing.
    class BlockIndex {
    public:
        explicit BlockIndex(const BlockTable& blocks);
        ~BlockIndex();
        BlockIndex(const BlockIndex&) = delete;
        BlockIndex& operator=(const BlockIndex&) = delete;

    private:
        bool owner_ = false;
    };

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
