// The drawing of one conversion: what a reader fills and the renderer draws.
// Each conversion owns one; nothing of it is shared between conversions.
#pragma once

#include "drawing/ConversionNotes.h"
#include "drawing/ExternalReference.h"
#include "drawing/Layout.h"
#include "render/ColorPolicy.h"
#include "render/LinePattern.h"
#include "entities/DimStyleRecord.h"
#include "entities/PointStyle.h"
#include "entities/mmObject.h"
#include "entities/ReaderText.h"
#include "drawing/LineTypeTable.h"
#include "drawing/TextStyle.h"
#include "render/FontMap.h"
#include "render/GlyphCache.h"
#include "render/TextFaces.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

struct LayerRecord {
    int32_t number = 0;
    std::wstring name;
    uint32_t rgb = 0xFFFFFF;
    std::wstring colorName;
    int32_t colorIndex = 7;
    uint8_t shown = 1;      // entities take it as their visible flag
    uint8_t unlocked = 1;   // not used for drawing
    uint32_t lineWidth = 1;
    // The key (LineTypeKey) of the layer's line type; empty: none.
    std::string lineTypeKey;
    // The dash pattern (a LinePatternTable index, -1 solid) of that line
    // type at the drawing's scale: what the entities on layer "0" of the
    // blocks the layer's references place draw in by layer.
    int32_t linePattern = -1;
    // False for a layer the drawing's table lacks, made for the entities
    // on it (AddUnlistedLayer).
    bool listed = true;
};

class DrawingDatabase {
public:
    void ResetDrawing(bool dwg, bool blackBackground);
    // The same reset with the glyph outlines kept as they are (they depend on
    // the face only): for callers that convert many drawings in a row.
    void ResetKeepingGlyphs(bool dwg, bool blackBackground);
    void AppendEntity(const EntityPtr& entity);
    void AppendEntity(EntityPtr&& entity);
    // Keeps an earlier block of the same number; a negative number is not stored.
    void AddBlock(const std::shared_ptr<mmBlock>& block);
    // Stores the record under its number (replacing a record of that number).
    void InsertLayer(const LayerRecord& record);
    void InsertDimStyle(const DimStyleRecord& record);
    // Stores the record under the next number of its table (the counter
    // advances); an earlier record of the same name goes, so that a name
    // finds the last record the file gave it. Returns the number. A layer
    // added gets the dash pattern of its line type (SettleLayerPatterns).
    int32_t AddLayer(LayerRecord record);
    // Gives every layer the dash pattern of its line type, for a table of
    // line types read after the layers.
    void SettleLayerPatterns();
    // A layer of that name (as the file spells it, not yet in the table)
    // and the default properties (colour 7, shown, width 1, no line type)
    // under the next number, for the entities on a layer the drawing's
    // table lacks; the name index stays built. Null once kMaxUnlistedLayers
    // were made.
    static constexpr size_t kMaxUnlistedLayers = 65536;
    const LayerRecord* AddUnlistedLayer(const std::string& name);
    int32_t AddDimStyle(DimStyleRecord record);

    // First record of that name in key order, or nullptr.
    const LayerRecord* FindLayer(const std::wstring& name) const;
    const DimStyleRecord* FindDimStyle(const std::wstring& name) const;
    const LayerRecord* LayerByNumber(int32_t number) const;
    // First block of that name in key order, or nullptr.
    std::shared_ptr<mmBlock> FindBlock(const std::wstring& name) const;

    // The same lookups by the name as the file spells it (each byte one
    // character), through indexes built on first use after a change: an
    // entity finds its layer or style without a walk through the table.
    // A record numbered -1 is never found.
    const LayerRecord* LayerNamed(const std::string& name) const;
    // The name (as the file spells it) of the layer at that place of the
    // table, counted from 0 in the order the records were added; null past
    // the end.
    const std::string* LayerNameAt(size_t position) const;
    // The number of the style of that name, 0 (the standard style) for none.
    int32_t DimStyleNumber(const std::string& name) const;

    // The tables: change them only through the calls above, which keep the
    // name indexes in step.
    std::map<int32_t, LayerRecord> layers;
    std::map<int32_t, DimStyleRecord> dimStyles;
    BlockTable blocks;
    std::vector<EntityPtr> entities;

    int32_t entityCounter = 0;
    int32_t layerCounter = 0;
    int32_t dimStyleCounter = 0;
    int32_t blockCounter = 0;

    float backgroundRed = 1, backgroundGreen = 1, backgroundBlue = 1;
    double backgroundValue = 1.0;
    // The length unit ($INSUNITS code, DrawingUnits.h); 0 when the file names none.
    int32_t insUnits = 0;

    // The text styles by TextStyleKey of their names.
    TextStyleTable textStyles;

    // The main face: the user's file (fonts.mainFile), else the platform's.
    GlyphCache glyphs;
    // What the user chooses for the faces; kept by the resets.
    FontChoices fonts;
    // The other faces the text styles choose; cleared with the glyphs.
    TextFaces faces;
    // The face index of a style's texts (empty: STANDARD), chosen and opened
    // on first use; 0, the main face, for a style the table lacks.
    uint16_t StyleFace(const std::string& styleName);
    const GlyphCache& FaceGlyphs(uint16_t face) const { return faces.Glyphs(face, glyphs); }
    // StyleFace without opening a face: false when the style's face is not
    // opened yet.
    bool OpenedStyleFace(const std::string& styleName, uint16_t& face) const;
    // The face index of a font (an MTEXT font code's), opened on first use.
    uint16_t FontFace(const TextStyleFont& font);
    // What the readers give DrawnText for an MTEXT text of face `own`; it
    // refers to this drawing.
    TextFaceResolver FaceResolver(uint16_t own);
    // How the reader's text bytes decode: the code page the file names
    // (DrawnTextFromBytes takes it); reset to "unnamed" by every reset.
    TextDecoder texts;
    // Dash patterns of the line types entities are drawn in.
    LinePatternTable linePatterns;
    // The drawing's dashed line types by name and its line type scale, as
    // the reader found them in its table.
    LineTypeTable lineTypes;
    // $PDMODE and $PDSIZE.
    PointStyle pointStyle;
    // $ENDCAPS and $JOINSTYLE.
    PenEnds penEnds;
    // What the conversion refused or adjusted (--info lists them).
    ConversionNotes notes;
    // The drawing is read from memory (a copy of it in a temporary file):
    // the files it refers to are looked for at their absolute stored paths
    // only. Set by the caller after the reset, before the read.
    bool fromMemory = false;
    // The blocks that are external references, in the order the file gives
    // them, then those of the drawings they load (ResolveExternalReferences).
    std::vector<ExternalReference> externalReferences;
    // Read as the contents of another drawing's block (an external
    // reference): entities on layer "0" of its model space resolve as those
    // of a block do (ResolveEntityProperties). Set after the reset.
    bool readAsBlock = false;

    // The layouts in tab order, the model tab first (none when the file
    // names none and has no paper space).
    std::vector<Layout> layouts;
    // While a layout is shown (view/LayoutView.h): its index, model space
    // moved out of `entities` (which holds the layout's entities then) and
    // the frame of its sheet; -1 and empty while model space is shown.
    int32_t shownLayout = -1;
    std::vector<EntityPtr> modelSpace;
    bool hasSheetFrame = false;
    Extents sheetFrame;
    // $PSLTSCALE: line types in viewports dashed at paper-space lengths;
    // $LWDISPLAY: lineweights shown in model space (true when the file does
    // not say).
    bool paperLineTypeScale = true;
    bool lineWeightDisplay = true;
    // How it is plotted (the command's options; as read by default):
    // lineweights shown and their factor (DrawPass::lineWeightScale), and
    // the colour policy.
    bool lineWeightsShown = true;
    double lineWeightScale = 1;
    ColorPolicy colors = ColorPolicy::AsIs;
    // The entities (indexes into `entities`) the work budget of the last
    // draw loop stopped before they had drawn all they hold.
    std::vector<size_t> cutShort;
    // The size of the file the drawing was read from (0: not known): the
    // work a drawing may take to draw grows with it (WorkBudget).
    uint64_t fileBytes = 0;
    // Set by another thread to stop this conversion: the readers and the
    // draw loop look at it at short intervals and end early, the drawing
    // unfinished. Null: the conversion cannot be cancelled.
    const std::atomic<bool>* cancel = nullptr;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

private:
    void TablesChanged() { layerIndexValid_ = dimStyleIndexValid_ = blockIndexValid_ = false; }

    mutable std::unordered_map<std::string, const LayerRecord*> layerIndex_;
    mutable std::vector<std::string> layerOrder_;
    mutable std::unordered_map<std::string, int32_t> dimStyleIndex_;
    mutable std::unordered_map<std::wstring, std::shared_ptr<mmBlock>> blockIndex_;
    mutable bool layerIndexValid_ = false, dimStyleIndexValid_ = false, blockIndexValid_ = false;
    size_t unlistedLayers_ = 0;
};

