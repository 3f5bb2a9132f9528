#include "entities/mmBlockRef.h"

#include "entities/EntityCopy.h"
#include "entities/EntityTransform.h"
#include "entities/mmBlock.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Blocks being drawn by the references above the current one, outermost first.
std::vector<const mmBlock*> gActiveBlocks;
// The cost of the entity copies made by references since the drawing was reset.
size_t gCopyCost = 0;
// Copies of simple entities kept for reuse, one list per nesting depth: a
// reference drawn at depth d copies its block into list d, which is free
// again once that reference is drawn.
std::vector<std::vector<EntityPtr>> gReuse;
// Lists longer than this are not kept.
constexpr size_t kMaxReusedPerDepth = 65536;
// The temporary reference of each nesting depth, reused from draw to draw.
std::vector<std::unique_ptr<mmBlockRef>> gTemporaries;

// The temporary reference for a draw at this depth, emptied.
mmBlockRef& Temporary(size_t depth) {
    while (gTemporaries.size() <= depth) gTemporaries.push_back(std::make_unique<mmBlockRef>());
    mmBlockRef& t = *gTemporaries[depth];
    t.vertices.clear();
    t.grips.clear();
    t.children.clear();
    return t;
}

// The innermost name index in force.
const BlockNameIndex* gNameIndex = nullptr;

const mmBlock* FindBlock(const BlockTable& blocks, const std::wstring& name) {
    if (const BlockNameIndex* index = BlockNameIndex::Of(blocks)) return index->Find(name);
    for (const auto& entry : blocks)
        if (entry.second && entry.second->name == name) return entry.second.get();
    return nullptr;
}

bool WithinRange(const Extents& e) {
    auto ok = [](double v) { return v >= -9999999999.0 && v <= 9999999999.0; };
    return ok(e.minX) && ok(e.minY) && ok(e.maxX) && ok(e.maxY);
}

}  // namespace

BlockNameIndex::BlockNameIndex(const BlockTable& blocks) : table_(blocks), previous_(gNameIndex) {
    byName_.reserve(blocks.size());
    for (const auto& entry : blocks)
        if (entry.second) byName_.emplace(entry.second->name, entry.second.get());  // the first stays
    gNameIndex = this;
}

BlockNameIndex::~BlockNameIndex() { gNameIndex = previous_; }

const mmBlock* BlockNameIndex::Find(const std::wstring& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const BlockNameIndex* BlockNameIndex::Of(const BlockTable& blocks) {
    for (const BlockNameIndex* i = gNameIndex; i; i = i->previous_)
        if (&i->table_ == &blocks) return i;
    return nullptr;
}

void mmBlockRef::ResetDrawing() {
    gCopyCost = 0;
    gReuse.clear();
    gReuse.shrink_to_fit();
    gTemporaries.clear();
    gTemporaries.shrink_to_fit();
}

bool mmBlockRef::Expand(const BlockTable& blocks, const GlyphCache& glyphs) {
    const mmBlock* block = FindBlock(blocks, blockName);
    if (!block) return false;
    ExpandFrom(*block, glyphs);
    return true;
}

void mmBlockRef::ExpandFrom(const mmBlock& blockRef, const GlyphCache& glyphs) {
    const mmBlock* block = &blockRef;
    blockNumber = block->number;
    blockName = block->name;
    children.reserve(children.size() + block->entities.size());
    std::vector<EntityPtr>* reuse = nullptr;
    if (reuseDepth_ >= 0 && block->entities.size() <= kMaxReusedPerDepth) {
        if (gReuse.size() <= size_t(reuseDepth_)) gReuse.resize(size_t(reuseDepth_) + 1);
        reuse = &gReuse[size_t(reuseDepth_)];
        if (reuse->size() < block->entities.size()) reuse->resize(block->entities.size());
    }
    for (size_t i = 0; i < block->entities.size(); ++i) {
        const EntityPtr& e = block->entities[i];
        if (!e) continue;
        EntityPtr copy = reuse ? CopyEntityInto(*e, glyphs, (*reuse)[i]) : CopyEntity(*e, glyphs);
        if (copy) children.push_back(std::move(copy));
    }
}

void mmBlockRef::CopyFrom(const mmBlockRef& src, const GlyphCache& glyphs) {
    CopyCommonProperties(src);
    scaleX = src.scaleX;
    scaleY = src.scaleY;
    rotation = src.rotation;
    blockNumber = src.blockNumber;
    blockName = src.blockName;
    if (!src.vertices.empty()) vertices.push_back(src.vertices[0]);
    if (!src.grips.empty()) grips.push_back(src.grips[0]);
    for (const EntityPtr& child : src.children)
        if (child)
            if (EntityPtr copy = CopyEntity(*child, glyphs)) children.push_back(std::move(copy));
    UpdateExtents();
}

void mmBlockRef::Scale(double fx, double fy, bool compose) {
    if (compose) {
        scaleX *= fx;
        scaleY *= fy;
    } else {
        scaleX = fx;
        scaleY = fy;
    }
    for (EntityPtr& child : children) ScaleEntity(*child, fx, fy, glyphs_);
}

void mmBlockRef::Rotate(double degrees, bool compose) {
    rotation = compose ? rotation + degrees : degrees;
    for (EntityPtr& child : children) RotateEntity(*child, degrees, glyphs_);
}

void mmBlockRef::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const EntityPtr& child : children) {
        const Extents x = child->GetExtents();
        if (!WithinRange(x)) continue;
        e.minX = std::min(e.minX, x.minX);
        e.minY = std::min(e.minY, x.minY);
        e.maxX = std::max(e.maxX, x.maxX);
        e.maxY = std::max(e.maxY, x.maxY);
    }
    const double ix = vertices.empty() ? 0 : vertices[0].x;
    const double iy = vertices.empty() ? 0 : vertices[0].y;
    extents = {e.minX + ix, e.minY + iy, e.maxX + ix, e.maxY + iy};
}

void mmBlockRef::Draw(Canvas& canvas, const BlockTable& blocks, const GlyphCache& glyphs, int, float scale,
                      unsigned, double originX, double originY) {
    mmBlockRef& temp = Temporary(gActiveBlocks.size());
    temp.glyphs_ = &glyphs;
    temp.reuseDepth_ = -1;
    temp.CopyFrom(*this, glyphs);

    const mmBlock* block = FindBlock(blocks, blockName);
    const bool finiteTransform = std::isfinite(scaleX) && std::isfinite(scaleY) && std::isfinite(rotation) &&
                                 !vertices.empty() && std::isfinite(vertices[0].x) &&
                                 std::isfinite(vertices[0].y);
    const bool cycle =
        block && std::find(gActiveBlocks.begin(), gActiveBlocks.end(), block) != gActiveBlocks.end();
    const size_t cost = block ? block->CopyCost() : 0;
    if (block && finiteTransform && !cycle && int(gActiveBlocks.size()) < kMaxNesting &&
        cost <= kMaxCopyCostPerDrawing - gCopyCost) {
        gCopyCost += cost;
        temp.reuseDepth_ = int(gActiveBlocks.size());
        temp.ExpandFrom(*block, glyphs);
    }

    if (!temp.children.empty()) {
        // Scaling by 1 and turning by 0 change nothing: skipped.
        if (temp.scaleX != 1 || temp.scaleY != 1) temp.Scale(temp.scaleX, temp.scaleY, false);
        if (temp.rotation != 0) temp.Rotate(temp.rotation, false);
        temp.UpdateGrips();
        temp.UpdateExtents();

        canvas.PushMatrix();
        canvas.Translate(float(temp.vertices[0].x - originX), float(temp.vertices[0].y - originY));
        gActiveBlocks.push_back(block);
        for (const EntityPtr& child : temp.children) {
            float r = float(child->rgb & 0xFF) / 255.0f;
            float g = float((child->rgb >> 8) & 0xFF) / 255.0f;
            float b = float((child->rgb >> 16) & 0xFF) / 255.0f;
            if (r == 1.0f && g == 1.0f && b == 1.0f && background > 0.5) r = g = b = 0.0f;
            canvas.Color(r, g, b);
            canvas.LineWidth(float(child->lineWidth));
            child->Draw(canvas, blocks, glyphs, 0, scale, prim::LineStrip, 0, 0);
        }
        gActiveBlocks.pop_back();
        canvas.PopMatrix();
        // Nested references (and texts) know their extents only once drawn:
        // take them in, so a block made of other blocks has extents too.
        temp.UpdateExtents();
    }

    extents = temp.extents;
    const bool bounded = std::isfinite(extents.minX) && std::isfinite(extents.minY) &&
                         std::isfinite(extents.maxX) && std::isfinite(extents.maxY) &&
                         std::fabs(extents.maxX - extents.minX) <= kUnboundedSize &&
                         std::fabs(extents.maxY - extents.minY) <= kUnboundedSize;
    if (temp.children.empty() || !bounded) visible = 0;
    temp.children.clear();  // the copies go back to the reuse lists
}

bool mmBlockRef::HitTest(double px, double py, double tolerance) {
    for (EntityPtr& child : children)
        if (child->HitTest(px, py, tolerance)) return true;
    return false;
}

void mmBlockRef::SetSelected(uint8_t flag) {
    selected = flag;
    for (EntityPtr& child : children) child->SetSelected(flag);
}
