// A block reference (insert): draws its block's entities under its
// transform: scaled, rotated and moved to the insertion point (vertex 0).
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <string>

class mmBlockRef : public mmObject {
public:
    mmBlockRef() { type = TypeCode::BlockRef; }

    // Pushes the reference's transform and draws the entities of its block
    // (the first of the name in table order) under it; nothing is copied.
    // Nothing is drawn past the pass's nesting limit, for a block already
    // being drawn above, or once the pass's work budget is spent. The
    // reference the draw loop draws counts a work unit for every point its
    // entities emit.
    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) const override;
    // Takes the extents of what it draws (measured at this scale, relative
    // to the drawing's origin) and hides itself when that is nothing or
    // unbounded.
    void Settle(DrawPass& pass, float scale) override;

    void SetBlockName(const std::wstring& name) { blockName = name; }
    // Stores (or, with compose, multiplies in) the scale.
    void Scale(double fx, double fy, bool compose);
    // Stores (or, with compose, adds) the rotation, in degrees.
    void Rotate(double degrees, bool compose);

    // Entity kinds a block's entities are drawn of; points and viewports of
    // a block are not drawn.
    static bool DrawnInBlocks(const mmObject& e);

    // An array (MINSERT): the block drawn columns x rows times, copy (c, r)
    // moved by (c * columnSpacing, r * rowSpacing) in the reference's turned,
    // unscaled frame. Counts below 1 count as 1; every copy shares the
    // pass's work budget.
    void SetArray(int32_t columnCount, int32_t rowCount, double columnStep, double rowStep);

    std::wstring blockName;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;
    uint16_t columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;

private:
    // Draws the block into `target` under the reference's transform; false
    // when nothing could be drawn (no block, a cycle, the nesting limit, no
    // work left, a transform that is not finite).
    bool DrawBlock(Canvas& target, DrawPass& pass, float scale, double originX, double originY) const;
};
