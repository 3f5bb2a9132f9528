// What the entities of one drawing pass share: the drawing's blocks (found
// by name through an index), its glyphs, the blocks being drawn by the
// references above the current one, and the budget of the work done inside
// block references. The draw loop makes one for each pass over a drawing;
// nothing of it outlives the pass.
#pragma once

#include "entities/PointStyle.h"
#include "render/LinePattern.h"
#include "entities/mmObject.h"
#include "render/Canvas.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TextFaces;

// What a layer gives the entities on layer "0" of the blocks its references
// place where they take their colour, line type or lineweight by layer.
struct LayerLook {
    int64_t rgb = -1;      // the layer's RGB word; -1: the entity's own
    int32_t pattern = -1;  // its dash pattern (a LinePatternTable index; -1 solid)
    uint32_t width = 1;    // its line width in pixels
};

class DrawPass {
public:
    // The table must not change while the pass exists.
    DrawPass(const BlockTable& blocks, const GlyphCache& glyphs) : blocks(blocks), glyphs(glyphs) {}
    DrawPass(const DrawPass&) = delete;
    DrawPass& operator=(const DrawPass&) = delete;

    // The first block of that name in table order (names are compared
    // exactly), or nullptr. A drawing of many blocks and many references
    // would cost the product of the two with a walk of the table for each
    // reference: the names are indexed on first use.
    const mmBlock* FindBlock(const std::wstring& name) const;

    // Deepest nesting of references drawn inside one another; a reference
    // further down, or one whose block is already being drawn above it,
    // draws nothing.
    static constexpr int kMaxNesting = 16;
    // Most work a pass may do unless told otherwise (workLimit): one unit
    // for each entity drawn and one for each vertex it emits (more for
    // texts, dashes and stencil fills). Past the limit no reference draws
    // anything further, so a block that fans out into many nested
    // references cannot hold a conversion up, whatever its entities hold.
    // The draw loop and the measuring step set the limit from the image and
    // the file (WorkBudget, entities/WorkEstimate.h) and, for each entity
    // that fans out, from its share of it (WorkShares).
    static constexpr uint64_t kMaxWork = 16000000;
    uint64_t workLimit = kMaxWork;
    bool WorkLeft() const { return work < workLimit && !Cancelled(); }
    // The conversion's cancel flag (DrawingDatabase::cancel): once it is
    // set no work is left.
    const std::atomic<bool>* cancel = nullptr;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    const BlockTable& blocks;
    const GlyphCache& glyphs;
    // The drawing's other faces, when it has any (text styles' faces).
    const TextFaces* faces = nullptr;
    // The glyphs of a text's face index: `glyphs` for 0 or without faces.
    const GlyphCache& Glyphs(uint16_t face) const;
    // The drawing's background value (1 white, 0 black): the colour rules
    // of texts and of the entities inside blocks depend on it.
    double background = 1.0;
    // Blocks being drawn by the references above the current one, outermost first.
    std::vector<const mmBlock*> active;
    // Work done so far in this pass: counted inside references as they
    // draw, and by their estimates for the entities the draw loop draws
    // outside them.
    uint64_t work = 0;
    // Set when the budget stopped a reference from drawing all it holds;
    // the draw loop clears it before each entity to tell which were cut.
    bool cut = false;
    // The RGB word children of colour index 0 (by block) take: that of the
    // reference drawing them; -1 outside any reference.
    int64_t byBlockRgb = -1;
    // The dash pattern children of line type BYBLOCK take: that of the
    // reference drawing them; -1 (solid) outside any reference.
    int32_t byBlockPattern = -1;
    // The line width (pixels) children of lineweight by block take: that of
    // the reference drawing them; 1 outside any reference.
    uint32_t byBlockWidth = 1;
    // The looks of the drawing's layers by number, in ascending order, and
    // the number of layer "0" (-1: the drawing has none).
    std::vector<std::pair<int32_t, LayerLook>> layerLooks;
    int32_t layerZero = -1;
    // The look entities on layer "0" take by layer: layer "0"'s outside
    // references; inside one that of the layer the reference passes on (its
    // own, or for a reference itself on layer "0" the look passed on to it).
    LayerLook byLayer;
    // The look of a layer by its number; the default look for a number the
    // drawing lacks.
    LayerLook LookOf(int32_t layer) const;
    // The RGB word an entity is drawn in: by block the reference's, by
    // layer on layer "0" that of the look passed on, else its own.
    uint32_t Rgb(const mmObject& e) const {
        if (e.colorIndex == kColorByBlock && byBlockRgb >= 0) return uint32_t(byBlockRgb);
        if (e.colorIndex == kColorByLayerZero && byLayer.rgb >= 0) return uint32_t(byLayer.rgb);
        return e.rgb;
    }
    // The dash pattern index an entity is drawn in, by block and by layer
    // zero resolved as Rgb resolves its colour.
    int32_t PatternIndex(const mmObject& e) const {
        if (e.linePattern == kLinePatternByBlock) return byBlockPattern;
        if (e.linePattern == kLinePatternByLayerZero) return byLayer.pattern;
        return e.linePattern;
    }
    // What a pattern of the drawing's table stands for: itself, or for one
    // of a layerZeroScale the pattern of the look passed on times that
    // scale (made and kept by the pass); null where that draws solid.
    const LinePattern* Resolved(const LinePattern* pattern);
    // Dimensions drawing their blocks above the current entity: the points
    // of such a block mark what the dimension measures and are not drawn.
    int dimensionBlocks = 0;
    // How the drawing's points are drawn, and the view's height in pixels
    // (0 when the pass has no view yet) that relative sizes take.
    PointStyle pointStyle;
    double viewHeight = 0;
    // The ends and joins of the drawing's wide strokes ($ENDCAPS, $JOINSTYLE).
    PenEnds penEnds;
    // The drawing's dash patterns, when it has any.
    const LinePatternTable* linePatterns = nullptr;
    // The dash pattern the entity being drawn strokes its lines in, resolved
    // for it by DrawInLineType (null: solid).
    const LinePattern* dashPattern = nullptr;

    // While a layout is drawn: model space, which its viewports draw; a
    // viewport drawing it sets insideViewport (a viewport met there draws
    // no model space). paperLineTypeScale: dashes in viewports keep their
    // paper-space lengths ($PSLTSCALE).
    const std::vector<EntityPtr>* modelSpace = nullptr;
    bool insideViewport = false;
    bool paperLineTypeScale = true;
    // Lineweights: shown (else every line is drawn thin), and the factor
    // from an entity's width in pixels (ten a millimetre of its weight) to
    // the pixels drawn.
    bool lineWeights = true;
    float lineWeightScale = 1;
    // The pixels a line of this width is drawn: thin lines stay thin;
    // others as the lineweights say, at least a pixel.
    float DrawnWidth(uint32_t width) const {
        if (width == kLineWidthByLayerZero) width = byLayer.width;
        else if (width == kLineWidthByBlock) width = byBlockWidth;
        if (width <= 1) return float(width);
        if (!lineWeights) return 1.0f;
        const float w = float(width) * lineWeightScale;
        return w > 1 ? w : 1.0f;
    }

    // Points and polyline ends an entity builds a shape in, reused from one
    // entity to the next. `shape` holds one shape at a time: filled and
    // handed to the canvas before anything else is drawn or asked for
    // points. `loops` holds a hatch's boundary while its pattern's lines are
    // built in `shape`.
    struct ShapeBuffer {
        std::vector<CanvasPoint> points;
        std::vector<size_t> ends;
        void Clear() {
            points.clear();
            ends.clear();
        }
        // Ends the polyline or loop begun after the previous end; an empty
        // one is dropped.
        void Close() {
            if (points.size() > (ends.empty() ? 0 : ends.back())) ends.push_back(points.size());
        }
    };
    ShapeBuffer shape;
    ShapeBuffer loops;

private:
    std::map<std::pair<int32_t, double>, LinePattern> scaledPatterns_;
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::wstring, const mmBlock*> byName_;
};
