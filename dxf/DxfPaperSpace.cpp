/*
 * Joins what the sections left apart once the file is read. Viewports get their frozen layers and
 * clip outline through handles, and each layout gets the entities of the block its record names.
 * The layouts then replace those of the drawing. The entity lists are moved out of the paper
 * space, so the joining can be done only once per read.
 */
#include "dxf/DxfPaperSpace.h"

#include "drawing/DrawingDatabase.h"
#include "entities/mmViewport.h"

#include <algorithm>
#include <cctype>

std::string DxfUpper(const std::string& text) {
    std::string u = text;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsPaperSpaceBlockName(const std::string& name) {
    if (name.size() < 2 || (name[0] != '*' && name[0] != '$')) return false;
    // Compares only the start, so numbered blocks count too: "*Paper_Space0" is accepted,
    // "*Model_Space" is not.
    return DxfUpper(name.substr(1)).rfind("PAPER_SPACE", 0) == 0;
}


void AssembleDxfLayouts(DxfPaperSpace& paper, const std::unordered_map<std::string, std::string>& blockNamesByRecord,
                        DrawingDatabase& db) {
    for (DxfPendingViewport& p : paper.viewports) {
        if (!p.viewport) continue;
        ViewportView& view = p.viewport->view;
        for (uint64_t h : p.frozenLayers) {
            auto found = paper.layersByHandle.find(h);
            // A handle that names no known layer is passed over.
            if (found != paper.layersByHandle.end()) view.frozenLayers.push_back(found->second);
        }
        // Sorting first brings equal layers together, which unique needs to remove duplicates.
        std::sort(view.frozenLayers.begin(), view.frozenLayers.end());
        view.frozenLayers.erase(std::unique(view.frozenLayers.begin(), view.frozenLayers.end()),
                                view.frozenLayers.end());
        if (p.clipHandle) {
            auto found = paper.byHandle.find(p.clipHandle);
            // A viewport may not clip by itself or by another viewport.
            if (found != paper.byHandle.end() && found->second && found->second->type != TypeCode::Viewport) {
                view.clip = found->second;
                p.viewport->outlineShown = false;
            }
        }
    }

    std::vector<Layout> layouts;
    for (size_t i = 0; i < paper.layouts.size(); ++i) {
        Layout layout = paper.layouts[i];
        // The name is the file's bytes: decoded in the drawing's code page.
        std::string bytes;
        // Each wide character holds one byte of the file, so its low 8 bits give that byte back.
        for (wchar_t c : layout.name) bytes.push_back(char(static_cast<unsigned char>(uint32_t(c) & 0xFF)));
        layout.name = LayoutName(db.texts.Decode(bytes));
        const std::string record = i < paper.layoutRecords.size() ? paper.layoutRecords[i] : std::string();
        auto name = blockNamesByRecord.find(record);
        std::string block = name == blockNamesByRecord.end() ? std::string() : DxfUpper(name->second);
        // The name decides only when the record led to no block.
        if (block.empty() && DxfUpper(std::string(layout.name.begin(), layout.name.end())) == "MODEL")
            block = "*MODEL_SPACE";
        if (block.rfind("*MODEL_SPACE", 0) == 0 || block.rfind("$MODEL_SPACE", 0) == 0) {
            layout.model = true;
        } else {
            auto found = paper.blocks.find(block);
            if (found != paper.blocks.end()) {
                // The block is used up: a second layout naming the same one finds it gone and is
                // marked blockMissing.
                layout.entities = std::move(found->second);
                paper.blocks.erase(found);
                DropOverallViewport(layout.entities);
            } else {
                layout.blockMissing = true;
            }
        }
        CountViewports(layout);
        layouts.push_back(std::move(layout));
    }
    // Without layouts: paper space as one sheet.
    if (layouts.empty()) {
        // This needs a block with entities; otherwise the drawing ends up with no layouts.
        auto found = paper.blocks.find("*PAPER_SPACE");
        if (found == paper.blocks.end()) found = paper.blocks.find("$PAPER_SPACE");
        if (found != paper.blocks.end() && !found->second.empty()) {
            Layout model;
            model.name = L"Model";
            model.model = true;
            layouts.push_back(model);
            Layout sheet;
            sheet.name = L"Layout1";
            sheet.tabOrder = 1;
            sheet.entities = std::move(found->second);
            DropOverallViewport(sheet.entities);
            CountViewports(sheet);
            layouts.push_back(std::move(sheet));
        }
    }
    SortLayouts(layouts);
    db.layouts = std::move(layouts);
    // ReadHeader stores 0 or 1; a negative value leaves the drawing's own setting alone.
    if (paper.psLtScale >= 0) db.paperLineTypeScale = paper.psLtScale != 0;
    if (paper.lwDisplay >= 0) db.lineWeightDisplay = paper.lwDisplay != 0;
}
