// A multileader: leader lines (each with its arrowhead and its landing) and
// one content entity, a multi-line text or a block reference.
#pragma once

#include "entities/mmLeader.h"
#include "entities/mmObject.h"

#include <memory>
#include <vector>

class mmMultiLeader : public mmObject {
public:
    mmMultiLeader() { type = TypeCode::MultiLeader; }

    // Draws the leader lines, then the content.
    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) const override;
    // The leaders and the content take the multileader's line width, the
    // content settles, and the multileader takes the extents of both.
    void Settle(DrawPass& pass, float scale) override;
    // The box of the leaders and the content's extents.
    void UpdateExtents() override;

    // Most leader lines kept.
    static constexpr size_t kMaxLines = 4096;

    std::vector<std::shared_ptr<mmLeader>> lines;
    EntityPtr content;
};
