/*
 * Resets the drawing's tables to a known state, fills them while a file is read and finds their
 * records again. Layers, blocks and dimension styles are kept in maps by number; lookups by name
 * mostly use indexes built at the first lookup. Methods that add records mark the matching index
 * as out of date, except AddUnlistedLayer, which extends a valid layer index in place. The indexes
 * are filled inside const methods without a lock, so two threads must not make a first lookup at
 * the same time.
 */
#include "drawing/DrawingDatabase.h"

#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"

#include <iterator>
#include <utility>

// The full reset: the glyphs and faces go too, and the glyphs are rebuilt from the main font file.
void DrawingDatabase::ResetDrawing(bool dwg, bool blackBackground) {
    glyphs.Clear();
    faces.Clear();
    ResetKeepingGlyphs(dwg, blackBackground);
    glyphs.Rebuild(fonts.mainFile);
    glyphs.LinkFaces(&faces, &glyphs);
}

uint16_t DrawingDatabase::FontFace(const TextStyleFont& font) {
    glyphs.LinkFaces(&faces, &glyphs);
    return faces.Open(ChooseFace(font, fonts.map), fonts.mainFile, glyphs);
}

TextFaceResolver DrawingDatabase::FaceResolver(uint16_t own) {
    TextFaceResolver r;
    r.own = own;
    // The function holds this database's address, so the resolver must not outlive it.
    r.choose = [this](const TextStyleFont& font) { return FontFace(font); };
    return r;
}

// Opens a style's face at its first use and keeps the number in the style; a face below 0 means
// not opened yet. An empty name stands for STANDARD, and an unknown style gives face 0.
uint16_t DrawingDatabase::StyleFace(const std::string& styleName) {
    const auto style = textStyles.find(TextStyleKey(styleName.empty() ? std::string("STANDARD") : styleName));
    if (style == textStyles.end()) return 0;
    if (style->second.face < 0) style->second.face = FontFace(style->second.font);
    return uint16_t(style->second.face);
}

// Answers as StyleFace would, but opens nothing: false only when the style exists and its face is
// still unopened. An unknown style is true with face 0.
bool DrawingDatabase::OpenedStyleFace(const std::string& styleName, uint16_t& face) const {
    face = 0;
    const auto style = textStyles.find(TextStyleKey(styleName.empty() ? std::string("STANDARD") : styleName));
    if (style == textStyles.end()) return true;
    if (style->second.face < 0) return false;
    face = uint16_t(style->second.face);
    return true;
}

// Leaves the glyphs, the faces and the font settings as they are, and puts the tables, counters
// and display settings back to their starting values.
void DrawingDatabase::ResetKeepingGlyphs(bool dwg, bool blackBackground) {
    texts.SetCodePage(0);
    textStyles.clear();
    dimStyles.clear();
    blocks.clear();
    layers.clear();
    unlistedLayers_ = 0;
    readAsBlock = false;
    entities.clear();
    linePatterns.Clear();
    lineTypes = LineTypeTable();
    TablesChanged();
    notes.Clear();
    fromMemory = false;
    externalReferences.clear();
    pointStyle = PointStyle{};
    penEnds = PenEnds{};
    layouts.clear();
    modelSpace.clear();
    shownLayout = -1;
    hasSheetFrame = false;
    paperLineTypeScale = true;
    lineWeightDisplay = true;
    lineWeightsShown = true;
    lineWeightScale = 1;
    colors = ColorPolicy::AsIs;
    cutShort.clear();
    fileBytes = 0;
    // Give a very large previous drawing's memory back rather than keeping it
    // until the end of the process.
    if (entities.capacity() > 4096) std::vector<EntityPtr>().swap(entities);

    entityCounter = 0;
    layerCounter = 0;
    dimStyleCounter = 0;
    blockCounter = 0;

    // Without dwg the drawing starts with a standard dimension style and layer 0, both numbered 0,
    // so their counters go on from 1. With dwg both tables start empty and count from 0.
    if (!dwg) {
        dimStyles.emplace(0, DimStyleRecord::Standard(0));
        dimStyleCounter = 1;

        LayerRecord zero;
        zero.number = 0;
        zero.name = L"0";
        zero.rgb = 0xFFFFFF;
        zero.colorName = L"White";
        zero.colorIndex = 7;
        zero.shown = 1;
        zero.unlocked = 1;
        zero.lineWidth = 1;
        layers.emplace(0, zero);
        layerCounter = 1;
    }

    const float c = blackBackground ? 0.0f : 1.0f;
    backgroundRed = backgroundGreen = backgroundBlue = c;
    backgroundValue = c;
    insUnits = 0;
}

void DrawingDatabase::AppendEntity(const EntityPtr& entity) {
    if (!entity) return;
    entities.push_back(entity);
}

void DrawingDatabase::AppendEntity(EntityPtr&& entity) {
    if (!entity) return;
    entities.push_back(std::move(entity));
}

void DrawingDatabase::AddBlock(const std::shared_ptr<mmBlock>& block) {
    if (!block) return;
    // Read as a signed 32-bit number; a block whose number comes out negative is not stored.
    const int32_t key = int32_t(block->number);
    if (key < 0) return;
    blocks.emplace(key, block);  // keeps an earlier block of the same number
    blockIndexValid_ = false;
}

// Stores the record under its own number and replaces one already there, unlike AddBlock.
// layerCounter does not move, so AddLayer can later write over a number at or above it.
void DrawingDatabase::InsertLayer(const LayerRecord& record) {
    layers[record.number] = record;
    layerIndexValid_ = false;
}

void DrawingDatabase::InsertDimStyle(const DimStyleRecord& record) {
    dimStyles[record.number] = record;
    dimStyleIndexValid_ = false;
}

namespace {

// The 8-bit form of a table name; false when a character lies beyond 8 bits
// (no name of a file spells it).
bool NarrowName(const std::wstring& w, std::string& name) {
    name.assign(w.size(), '\0');
    for (size_t i = 0; i < w.size(); ++i) {
        // On false the name is only partly filled, so callers must not use it as it stands.
        if (uint32_t(w[i]) >= 256) return false;
        name[i] = char(static_cast<unsigned char>(w[i]));
    }
    return true;
}

// Stores the record under the table's next number, removing the records of
// its name first; returns the number.
template <class Record>
int32_t AddNamed(std::map<int32_t, Record>& table, int32_t& counter, Record record) {
    for (auto it = table.begin(); it != table.end();)
        it = it->second.name == record.name ? table.erase(it) : std::next(it);
    // Numbers are not reused: with the counter at 3 and a record of the same name under 1, the new
    // one goes under 3 and 1 stays empty.
    record.number = counter++;
    const int32_t number = record.number;
    table[number] = std::move(record);
    return number;
}

}  // namespace

int32_t DrawingDatabase::AddLayer(LayerRecord record) {
    layerIndexValid_ = false;
    // Worked out from the line types known now; SettleLayerPatterns does it again for all layers
    // from the tables as they stand at that time.
    record.linePattern = EntityLinePattern(linePatterns, lineTypes, std::string(), record.lineTypeKey, 1.0);
    // A record for a layer made for the entities on it takes its place (a
    // table after the entities): they stay on it.
    for (auto& [number, layer] : layers)
        if (!layer.listed && layer.name == record.name) {
            record.number = number;
            // Assigned in place, so a pointer to this record from an earlier lookup stays valid
            // and shows the new contents.
            layer = std::move(record);
            return number;
        }
    return AddNamed(layers, layerCounter, std::move(record));
}

// Adds a layer marked as not listed, or returns nullptr once kMaxUnlistedLayers have been made
// since the last reset. It does not look for an existing layer of that name, so the caller has to
// do so first.
const LayerRecord* DrawingDatabase::AddUnlistedLayer(const std::string& name) {
    if (unlistedLayers_ >= kMaxUnlistedLayers) return nullptr;
    ++unlistedLayers_;
    LayerRecord record;
    // Through unsigned char, so that byte 0xE9 becomes 233 and not a negative value; NarrowName
    // turns it back.
    for (unsigned char c : name) record.name.push_back(wchar_t(c));
    record.listed = false;
    record.number = layerCounter++;
    const int32_t number = record.number;
    LayerRecord& added = layers[number] = std::move(record);
    // Extending a valid index saves a rebuild for each layer made this way. emplace keeps an
    // earlier layer of the same name, as a rebuild would, and the stored address holds because map
    // entries do not move.
    if (layerIndexValid_) {
        layerIndex_.emplace(name, &added);
        layerOrder_.push_back(name);
    }
    return &added;
}

void DrawingDatabase::SettleLayerPatterns() {
    for (auto& [number, layer] : layers)
        layer.linePattern = EntityLinePattern(linePatterns, lineTypes, std::string(), layer.lineTypeKey, 1.0);
}

int32_t DrawingDatabase::AddDimStyle(DimStyleRecord record) {
    dimStyleIndexValid_ = false;
    return AddNamed(dimStyles, dimStyleCounter, std::move(record));
}

// Rebuilds the index and the list of names if a change marked them out of date, then looks the
// name up; nullptr when it is unknown.
const LayerRecord* DrawingDatabase::LayerNamed(const std::string& name) const {
    if (!layerIndexValid_) {
        layerIndex_.clear();
        layerOrder_.clear();
        std::string key;
        for (const auto& entry : layers) {  // the first in key order stays
            if (entry.second.number == -1) continue;
            // A name beyond 8 bits cannot be looked up here, but takes an empty place in
            // layerOrder_ so that the positions after it do not shift.
            if (!NarrowName(entry.second.name, key)) key.clear();
            else layerIndex_.emplace(key, &entry.second);
            layerOrder_.push_back(key);
        }
        layerIndexValid_ = true;
    }
    const auto it = layerIndex_.find(name);
    return it == layerIndex_.end() ? nullptr : it->second;
}

const std::string* DrawingDatabase::LayerNameAt(size_t position) const {
    // Called only to bring layerOrder_ up to date; the result is dropped.
    LayerNamed(std::string());
    return position < layerOrder_.size() ? &layerOrder_[position] : nullptr;
}

// Returns 0 for an empty or unknown name, so the caller cannot tell these from the style numbered
// 0. Of several styles with one name, the lowest number is found.
int32_t DrawingDatabase::DimStyleNumber(const std::string& name) const {
    if (!dimStyleIndexValid_) {
        dimStyleIndex_.clear();
        std::string key;
        for (const auto& entry : dimStyles)
            if (entry.second.number != -1 && NarrowName(entry.second.name, key))
                dimStyleIndex_.emplace(key, entry.second.number);
        dimStyleIndexValid_ = true;
    }
    if (name.empty()) return 0;
    const auto it = dimStyleIndex_.find(name);
    return it == dimStyleIndex_.end() ? 0 : it->second;
}

// Goes through the whole table, so it also finds names beyond 8 bits and records numbered -1,
// which LayerNamed leaves out.
const LayerRecord* DrawingDatabase::FindLayer(const std::wstring& name) const {
    for (const auto& entry : layers)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

const DimStyleRecord* DrawingDatabase::FindDimStyle(const std::wstring& name) const {
    for (const auto& entry : dimStyles)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

const LayerRecord* DrawingDatabase::LayerByNumber(int32_t number) const {
    auto it = layers.find(number);
    return it == layers.end() ? nullptr : &it->second;
}

// Of several blocks with one name, the lowest number is found. The index takes the names as they
// are at the first lookup, so a block's name must be set before that.
std::shared_ptr<mmBlock> DrawingDatabase::FindBlock(const std::wstring& name) const {
    if (!blockIndexValid_) {
        blockIndex_.clear();
        for (const auto& entry : blocks)
            if (entry.second) blockIndex_.emplace(entry.second->name, entry.second);
        blockIndexValid_ = true;
    }
    const auto it = blockIndex_.find(name);
    return it == blockIndex_.end() ? nullptr : it->second;
}

