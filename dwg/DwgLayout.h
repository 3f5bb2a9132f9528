// The LAYOUT object of a DWG file (type 82, or the class of that name): the
// plot settings of a layout, its name, tab order, limits and extents, and
// the block record of its paper space.
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <cstdint>
#include <string>

struct DwgLayout : DwgTypeData {
    std::string pageSetupName;
    double marginLeft = 0, marginBottom = 0, marginRight = 0, marginTop = 0;  // millimetres
    double paperWidth = 0, paperHeight = 0;                                  // millimetres
    double originX = 0, originY = 0;                                         // millimetres
    uint16_t paperUnits = 1;  // 0 inches, 1 millimetres, 2 pixels
    uint16_t rotation = 0;    // quarter turns counterclockwise
    double scaleNumerator = 1, scaleDenominator = 1;
    std::string name;
    uint32_t tabOrder = 0;
    double limitsMin[2] = {0, 0}, limitsMax[2] = {0, 0};
    double extentsMin[3] = {0, 0, 0}, extentsMax[3] = {0, 0, 0};
    // False when the object ran out before its references: it names no block.
    bool read = false;
    DwgHandleRef* blockRecord = nullptr;
};

void DecodeDwgLayout(DwgBitStream& stream, DwgObject& object);
