/*
 * Predicts drawing cost by walking entities the way the draw code does, without a canvas. Of
 * enters at depth 0, Entity picks a formula by type, and references pass through Reference to
 * Block, which calls Entity again for the children one level deeper. Finished blocks and the model
 * space are remembered, so a WorkEstimate holds good only while the pass's blocks and entities
 * stay unchanged. WorkShares then weighs such estimates, with the flags from FansOut, against a
 * budget.
 */
#include "entities/WorkEstimate.h"

#include "entities/DrawPass.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmMText.h"
#include "entities/mmMultiLeader.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"
#include "render/MeasuringCanvas.h"

#include <algorithm>

namespace {

// Operands of at most 2^62 sum to at most 2^63, which fits 64 bits, so nothing wraps before the
// cut.
uint64_t Add(uint64_t a, uint64_t b) { return std::min(WorkEstimate::kMaxEstimate, a + b); }

// The test divides because a * b itself could wrap; the zero check comes first to keep that
// division valid. With a = 2^61 and b = 4 the limit is 2^60, so the result is kMaxEstimate.
uint64_t Times(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > WorkEstimate::kMaxEstimate / b ? WorkEstimate::kMaxEstimate : a * b;
}

// Points a curve is drawn with at most, about.
constexpr uint64_t kCurvePoints = 32;

}  // namespace

uint64_t LayoutWork(const mmObject& e) {
    switch (e.type) {
    case TypeCode::Text: return kWorkPerCharacter * static_cast<const mmText&>(e).text.size();
    case TypeCode::MText: return kWorkPerCharacter * static_cast<const mmMText&>(e).text.size();
    case TypeCode::Dimension: return kWorkPerCharacter * static_cast<const mmDimension&>(e).dimText.text.size();
    default: return 0;
    }
}

WorkEstimate::WorkEstimate(const DrawPass& pass) : pass_(pass) {}

// Has to match the cases in Entity that lead to Reference or ModelSpace: an entity not marked here
// keeps its full estimate in WorkShares, however large.
bool WorkEstimate::FansOut(const mmObject& e) {
    switch (e.type) {
    case TypeCode::BlockRef:
    case TypeCode::Viewport: return true;
    case TypeCode::Dimension: return static_cast<const mmDimension&>(e).HasBlock();
    case TypeCode::MultiLeader: {
        const EntityPtr& content = static_cast<const mmMultiLeader&>(e).content;
        return content && content->type == TypeCode::BlockRef;
    }
    default: return false;
    }
}

uint64_t WorkEstimate::Of(const mmObject& e) { return Entity(e, 0); }

uint64_t WorkEstimate::Entity(const mmObject& e, int depth) {
    const uint64_t own = Add(1 + e.vertices.size(), LayoutWork(e));
    switch (e.type) {
    // The reference's own vertices are left out; it costs one unit plus its copies.
    case TypeCode::BlockRef: return Add(1, Reference(e, depth));
    case TypeCode::Dimension: {
        const auto& d = static_cast<const mmDimension&>(e);
        return d.HasBlock() ? Add(1, Reference(d.blockRef, depth)) : Add(own, kCurvePoints);
    }
    case TypeCode::MultiLeader: {
        const EntityPtr& content = static_cast<const mmMultiLeader&>(e).content;
        // Leader content is not a nesting level, so depth is passed on unchanged.
        return content ? Add(own, Entity(*content, depth)) : own;
    }
    // Model space is worked out at depth 1, so a viewport inside it adds only its own cost and
    // does not start the sum again.
    case TypeCode::Viewport: return depth == 0 ? Add(own, ModelSpace()) : own;
    case TypeCode::Circle:
    case TypeCode::Arc:
    case TypeCode::Ellipse: return Add(own, kCurvePoints);
    case TypeCode::Spline: {
        // Evaluating a point costs the order squared, as DrawBlock charges it. Seven vertices of
        // order 4 give 8 * 8 * 16 + 1 = 1025.
        const uint64_t order = uint64_t(std::max(1, static_cast<const mmSpline&>(e).DrawOrder()));
        return Add(1, Times(Times(e.vertices.size() + 1, kCurvePoints / 4), order * order));
    }
    case TypeCode::Hatch: {
        uint64_t work = Add(own, MeasuringCanvas::kStencilWork);
        for (const mmHatch::Loop& loop : static_cast<const mmHatch&>(e).loops)
            for (const EntityPtr& edge : loop)
                if (edge) work = Add(work, Add(edge->vertices.size(), edge->type == TypeCode::Polyline ? 0 : kCurvePoints));
        return work;
    }
    default: return own;
    }
}

uint64_t WorkEstimate::Reference(const mmObject& e, int depth) {
    // The cast is unchecked: callers must pass a block reference, or the one a dimension holds.
    const auto& ref = static_cast<const mmBlockRef&>(e);
    if (depth >= DrawPass::kMaxNesting) return 0;
    const mmBlock* block = pass_.FindBlock(ref.blockName);
    if (!block) return 0;
    // A 10 x 5 array of a block worth 7 costs 50 * (1 + 7) = 400.
    const uint64_t copies = uint64_t(ref.columns) * ref.rows;
    // Each copy of an array costs a unit, however empty its block.
    return Times(copies, Add(copies > 1 ? 1 : 0, Block(*block, depth + 1)));
}

uint64_t WorkEstimate::Block(const mmBlock& block, int depth) {
    const auto known = blocks_.find(&block);
    if (known != blocks_.end()) return known->second;
    // A block enters blocks_ only once its sum is complete, so one met again while still in open_
    // contains itself. Returning 0 ends the recursion.
    if (std::find(open_.begin(), open_.end(), &block) != open_.end()) return 0;
    open_.push_back(&block);
    uint64_t work = 0;
    for (const EntityPtr& child : block.entities)
        if (child && child->visible && mmBlockRef::DrawnInBlocks(*child)) work = Add(work, Entity(*child, depth));
    open_.pop_back();
    blocks_.emplace(&block, work);
    return work;
}

uint64_t WorkEstimate::ModelSpace() {
    // modelSpace_ stays 0 until a sum is stored, so this also answers 0 when the pass has no model
    // space.
    if (modelSpaceKnown_ || inModelSpace_ || !pass_.modelSpace) return modelSpace_;
    inModelSpace_ = true;
    uint64_t work = 0;
    for (const EntityPtr& e : *pass_.modelSpace)
        if (e && e->visible) work = Add(work, Entity(*e, 1));
    inModelSpace_ = false;
    modelSpaceKnown_ = true;
    modelSpace_ = work;
    return work;
}

// For 1,000,000 pixels and 100,000 bytes: 8,000,000 + 4,000,000 + 6,400,000 = 18,400,000.
uint64_t WorkBudget(uint64_t imagePixels, uint64_t fileBytes) {
    return Add(Add(kBaseWork, Times(kWorkPerPixel, imagePixels)), Times(kWorkPerFileByte, fileBytes));
}

// Example: one plain entity of 5, fanning ones of 10, 100 and 200, budget 125. That leaves 120; 10
// is within 120 / 3 and is taken whole, then 100 exceeds 110 / 2, so the level is 55. The shares
// are 5, 55, 55, 55, of which the entity of 10 needs only 10.
std::vector<uint64_t> WorkShares(const std::vector<uint64_t>& estimates, const std::vector<bool>& fansOut,
                                 uint64_t budget) {
    uint64_t all = 0, own = 0;
    std::vector<uint64_t> fans;
    for (size_t i = 0; i < estimates.size(); ++i) {
        all = Add(all, estimates[i]);
        // An entity without a flag counts as drawing only itself.
        if (i < fansOut.size() && fansOut[i])
            fans.push_back(estimates[i]);
        else
            own = Add(own, estimates[i]);
    }
    if (all <= budget) return {};
    // What is left for the entities that fan out, shared out as water
    // fills vessels: the smaller estimates whole, the rest to one level.
    uint64_t left = budget > own ? budget - own : 0;
    std::sort(fans.begin(), fans.end());
    uint64_t level = left;
    for (size_t k = 0; k < fans.size(); ++k) {
        const uint64_t rest = fans.size() - k;
        // Because fans is sorted, once one estimate exceeds the even share of what is left, so do
        // those after it.
        if (fans[k] > left / rest) {
            level = left / rest;
            break;
        }
        left -= fans[k];
    }
    std::vector<uint64_t> shares(estimates.size());
    for (size_t i = 0; i < estimates.size(); ++i)
        shares[i] = i < fansOut.size() && fansOut[i] ? level : estimates[i];
    return shares;
}
