#include "entities/mmBlockRef.h"

#include "drawing/DrawingColor.h"
#include "entities/EntityCopy.h"
#include "entities/EntityTransform.h"
#include "entities/mmBlock.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmMText.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// Blocks being drawn by the references above the current one, outermost first.
std::vector<const mmBlock*> gActiveBlocks;
// Copied data (see CopyWeight) of the references in the current drawing pass.
size_t gCopies = 0;
// Vertices the children of references emitted in the current drawing pass.
uint64_t gVertices = 0;

// The canvas the outermost reference hands its children: every call goes on
// to the canvas it was given, and the vertices are counted.
class CountingCanvas final : public Canvas {
public:
    explicit CountingCanvas(Canvas& inner) : inner_(inner) {}
    void Begin(unsigned primitive) override { inner_.Begin(primitive); }
    void Vertex(float x, float y) override {
        ++gVertices;
        inner_.Vertex(x, y);
    }
    void End() override { inner_.End(); }
    void Color(float r, float g, float b) override { inner_.Color(r, g, b); }
    void LineWidth(float width) override { inner_.LineWidth(width); }
    void PointSize(float size) override { inner_.PointSize(size); }
    void PushMatrix() override { inner_.PushMatrix(); }
    void PopMatrix() override { inner_.PopMatrix(); }
    void Translate(float x, float y) override { inner_.Translate(x, y); }
    void Rotate(float degrees) override { inner_.Rotate(degrees); }
    void Scale(float sx, float sy) override { inner_.Scale(sx, sy); }
    void ClearStencil(int value) override { inner_.ClearStencil(value); }
    void EnableStencil(bool on) override { inner_.EnableStencil(on); }
    void ColorMask(bool on) override { inner_.ColorMask(on); }
    void StencilFunc(unsigned func, int ref, unsigned mask) override { inner_.StencilFunc(func, ref, mask); }
    void StencilOp(unsigned op) override { inner_.StencilOp(op); }

private:
    Canvas& inner_;
};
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

// What copying an entity into a reference costs: one for the entity, one for
// each vertex, control point, knot and hatch edge it holds, and
// kWeightPerCharacter for each character of its text. A character costs a
// copy the layout of its outline (some 40 points) on every move, scale and
// turn, and the measuring pass emits no vertices for it: it weighs more than
// a vertex.
constexpr size_t kWeightPerCharacter = 32;

size_t CopyWeight(const mmObject& e) {
    size_t w = 1 + e.vertices.size();
    switch (e.type) {
    case TypeCode::Spline: {
        const auto& s = static_cast<const mmSpline&>(e);
        w += s.controls.size() / 3 + s.knots.size();
        break;
    }
    case TypeCode::Text: w += kWeightPerCharacter * static_cast<const mmText&>(e).text.size(); break;
    case TypeCode::MText: w += kWeightPerCharacter * static_cast<const mmMText&>(e).text.size(); break;
    case TypeCode::Dimension:
        w += kWeightPerCharacter * static_cast<const mmDimension&>(e).dimText.text.size();
        break;
    case TypeCode::Hatch:
        for (const mmHatch::Loop& loop : static_cast<const mmHatch&>(e).loops)
            for (const EntityPtr& edge : loop)
                if (edge) w += CopyWeight(*edge);
        break;
    default: break;
    }
    return w;
}

// The table that the live BlockIndex covers, its names, and the copy
// weights of its blocks as far as they were needed.
const BlockTable* gIndexedTable = nullptr;
std::unordered_map<std::wstring, const mmBlock*> gBlocksByName;
std::unordered_map<const mmBlock*, size_t> gBlockWeights;

// Copy weight of a block of `blocks`; worked out once per block of the
// indexed table while its index lives, so that many references to a heavy
// block cost no walk of it each.
size_t BlockWeight(const BlockTable& blocks, const mmBlock& block) {
    const bool memo = &blocks == gIndexedTable;
    if (memo) {
        const auto it = gBlockWeights.find(&block);
        if (it != gBlockWeights.end()) return it->second;
    }
    size_t w = 0;
    for (const EntityPtr& e : block.entities)
        if (e) w += CopyWeight(*e);
    if (memo) gBlockWeights.emplace(&block, w);
    return w;
}

const mmBlock* FindBlock(const BlockTable& blocks, const std::wstring& name) {
    if (&blocks == gIndexedTable) {
        const auto it = gBlocksByName.find(name);
        return it == gBlocksByName.end() ? nullptr : it->second;
    }
    for (const auto& entry : blocks)
        if (entry.second && entry.second->name == name) return entry.second.get();
    return nullptr;
}

bool WithinRange(const Extents& e) {
    auto ok = [](double v) { return v >= -9999999999.0 && v <= 9999999999.0; };
    return ok(e.minX) && ok(e.minY) && ok(e.maxX) && ok(e.maxY);
}

}  // namespace

void mmBlockRef::BeginPass() {
    gCopies = 0;
    gVertices = 0;
}

mmBlockRef::BlockIndex::BlockIndex(const BlockTable& blocks) {
    if (gIndexedTable) return;
    owner_ = true;
    gBlocksByName.clear();
    gBlocksByName.reserve(blocks.size());
    for (const auto& entry : blocks)
        if (entry.second) gBlocksByName.emplace(entry.second->name, entry.second.get());
    gIndexedTable = &blocks;
}

mmBlockRef::BlockIndex::~BlockIndex() {
    if (!owner_) return;
    gIndexedTable = nullptr;
    gBlocksByName.clear();
    gBlockWeights.clear();
}

void mmBlockRef::ResetDrawing() {
    gCopies = 0;
    gVertices = 0;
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
    const bool expand = block && finiteTransform && !cycle && int(gActiveBlocks.size()) < kMaxNesting &&
                        gVertices < kMaxVerticesPerPass;
    const size_t weight = expand ? BlockWeight(blocks, *block) : 0;
    if (expand && weight <= kMaxCopiesPerPass - gCopies) {
        gCopies += weight;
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
        // Nested references draw on the counting canvas of the outermost one.
        CountingCanvas counting(canvas);
        Canvas& target = gActiveBlocks.empty() ? static_cast<Canvas&>(counting) : canvas;
        gActiveBlocks.push_back(block);
        for (const EntityPtr& child : temp.children) {
            const DrawColor c = ChildDrawColor(child->rgb, background);
            target.Color(c.r, c.g, c.b);
            target.LineWidth(float(child->lineWidth));
            child->Draw(target, blocks, glyphs, 0, scale, prim::LineStrip, 0, 0);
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
