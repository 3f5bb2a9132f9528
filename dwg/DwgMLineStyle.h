// The multiline style object (type 73) of a DWG file: its name and, per
// element, the offset, colour and line type a multiline draws it with.
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

struct MLineStyleColors;

struct DwgMLineStyleElement {
    double offset = 0;
    DwgColor color;
    // Before R2018 the line type is an index; from R2018 on a reference,
    // read with the object's references.
    int16_t lineTypeIndex = 0;
    DwgHandleRef* lineType = nullptr;
};

struct DwgMLineStyle : DwgTypeData {
    std::string name, description;
    uint16_t flags = 0;
    DwgColor fillColor;
    double startAngle = 0, endAngle = 0;
    // False when the elements could not be read (their count does not fit
    // in the object, or they run past it): the style then colours nothing.
    bool elementsRead = false;
    std::vector<DwgMLineStyleElement> elements;  // at most 255: the count is a byte
    DwgHandleRef* owner = nullptr;
    std::vector<DwgHandleRef*> reactors;
    DwgHandleRef* extensionDictionary = nullptr;
};

void DecodeDwgMLineStyle(DwgBitStream& stream, DwgObject& object);

// The elements' colours as colour indexes (256 by layer, 0 by block) and
// true colours, for ApplyMLineStyleColors; nothing when the elements were
// not read.
void DwgMLineStyleColors(const DwgMLineStyle& style, int32_t release, MLineStyleColors& out);
