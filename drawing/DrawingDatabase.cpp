#include "drawing/DrawingDatabase.h"

#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"

void DrawingDatabase::ResetDrawing(bool dwg, bool blackBackground) {
    glyphs.Clear();
    faces.Clear();
    ResetKeepingGlyphs(dwg, blackBackground);
    glyphs.Rebuild(fonts.mainFile);
}

uint16_t DrawingDatabase::StyleFace(const std::string& styleName) {
    const auto style = textStyles.find(TextStyleKey(styleName.empty() ? std::string("STANDARD") : styleName));
    if (style == textStyles.end()) return 0;
    if (style->second.face < 0)
        style->second.face = faces.Open(ChooseFace(style->second.font, fonts.map), fonts.mainFile);
    return uint16_t(style->second.face);
}

void DrawingDatabase::ResetKeepingGlyphs(bool dwg, bool blackBackground) {
    texts.SetCodePage(0);
    textStyles.clear();
    dimStyles.clear();
    blocks.clear();
    layers.clear();
    entities.clear();
    linePatterns.Clear();
    layouts.clear();
    modelSpace.clear();
    shownLayout = -1;
    hasSheetFrame = false;
    paperLineTypeScale = true;
    lineWeightDisplay = false;
    // Give a very large previous drawing's memory back rather than keeping it
    // until the end of the process.
    if (entities.capacity() > 4096) std::vector<EntityPtr>().swap(entities);

    entityCounter = 0;
    layerCounter = 0;
    dimStyleCounter = 0;
    blockCounter = 0;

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

void DrawingDatabase::AddBlock(const std::shared_ptr<mmBlock>& block) {
    if (!block) return;
    const int32_t key = int32_t(block->number);
    if (key < 0) return;
    blocks.emplace(key, block);  // keeps an earlier block of the same number
}

void DrawingDatabase::InsertLayer(const LayerRecord& record) { layers[record.number] = record; }

void DrawingDatabase::InsertDimStyle(const DimStyleRecord& record) { dimStyles[record.number] = record; }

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

std::shared_ptr<mmBlock> DrawingDatabase::FindBlock(const std::wstring& name) const {
    for (const auto& entry : blocks)
        if (entry.second && entry.second->name == name) return entry.second;
    return nullptr;
}
