// What a text or binary DXF file stores that the drawing does not keep,
// gathered by the reader on its one pass through the file when asked
// (ReadDxfFile with a DxfFileFacts): the release and units of the header,
// the LAYER records as the file holds them, and the entity records of the
// ENTITIES and BLOCKS sections that the conversion draws nothing of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One LAYER table record as stored: a negative colour index is an off
// layer, flag 1 frozen, flag 4 locked, group 420 a true colour.
struct DxfStoredLayer {
    std::string name;
    int32_t colorIndex = 7;  // as stored, 7 when the record gives none
    bool hasTrueColor = false;
    uint32_t trueColor = 0;  // 0xRRGGBB
    int32_t flags = 0;
};

struct DxfFileFacts {
    std::string release;  // $ACADVER; "" when the header gives none
    int32_t insUnits = -1;  // $INSUNITS from 0 to 999; -1 when absent or outside
    std::vector<DxfStoredLayer> layers;
    // Entity records by name that no reader knows or that convert to nothing.
    std::map<std::string, size_t> kindsNotDrawn;

    // Counts one record the conversion draws nothing of; at most
    // kMaxKindNames names are kept, so a hostile file cannot grow the map.
    static constexpr size_t kMaxKindNames = 1000;
    // The names of the sections' structure are not records and are not counted.
    void CountNotDrawn(const char* name, size_t length) {
        static const char* const kStructure[] = {"SECTION", "ENDSEC", "BLOCK", "ENDBLK",
                                                 "SEQEND",  "VERTEX", "ATTRIB", "EOF"};
        std::string key(name, length);
        for (const char* s : kStructure)
            if (key == s) return;
        auto it = kindsNotDrawn.find(key);
        if (it != kindsNotDrawn.end()) ++it->second;
        else if (kindsNotDrawn.size() < kMaxKindNames) kindsNotDrawn.emplace(std::move(key), 1);
    }
};
