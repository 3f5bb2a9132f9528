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
    // A reference drawn by the draw loop takes the extents of what it drew
    // and hides itself when that turns out empty or unbounded. Nothing is
    // drawn past the pass's nesting limit, for a block already being drawn
    // above, or once the pass's work budget is spent.
    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) override;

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
};
