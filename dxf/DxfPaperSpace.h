// What the DXF reader gathers of paper space while it reads, joined into the
// drawing's layouts once the file is read: the entities of each paper-space
// block, those of the ENTITIES section marked as paper space, the LAYOUT
// objects, the viewports waiting for their clipping entity and frozen
// layers, and the layers by handle.
#pragma once

#include "drawing/Layout.h"
#include "entities/mmObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DrawingDatabase;
class mmViewport;

struct DxfPendingViewport {
    std::shared_ptr<mmViewport> viewport;
    uint64_t clipHandle = 0;
    std::vector<uint64_t> frozenLayers;
};

struct DxfPaperSpace {
    // Entities of the paper-space blocks by the block's upper-case name
    // ("*PAPER_SPACE", "*PAPER_SPACE0", ...), and of the ENTITIES section
    // with group 67 (those of the active layout, "*PAPER_SPACE").
    std::map<std::string, std::vector<EntityPtr>> blocks;
    // Paper-space entities by handle, for the entities that clip viewports.
    std::unordered_map<uint64_t, EntityPtr> byHandle;
    std::vector<DxfPendingViewport> viewports;
    // The LAYOUT objects in file order, with the upper-case handle of each
    // one's block record.
    std::vector<Layout> layouts;
    std::vector<std::string> layoutRecords;
    // Layer numbers by the handle of their LAYER record.
    std::unordered_map<uint64_t, int32_t> layersByHandle;
    // $PSLTSCALE and $LWDISPLAY as the header gives them (-1: not given).
    int32_t psLtScale = -1;
    int32_t lwDisplay = -1;
};

// "*Paper_Space", "*Paper_Space0"... and "$PAPER_SPACE" in any case.
bool IsPaperSpaceBlockName(const std::string& name);
// The upper-case form of a name or handle.
std::string DxfUpper(const std::string& text);

// Makes the drawing's layouts from what was gathered: one per LAYOUT object
// (the model tab included), with the entities of its block; without LAYOUT
// objects, one sheet "Layout1" when there is any paper-space entity. Gives
// the viewports their clipping entities and frozen layers.
void AssembleDxfLayouts(DxfPaperSpace& paper, const std::unordered_map<std::string, std::string>& blockNamesByRecord,
                        DrawingDatabase& drawing);
