// The objects behind raster images: IMAGEDEF (the picture's file) and
// RASTERVARIABLES (whether image frames are shown, IMAGEFRAME).
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <cstdint>
#include <string>

// Type numbers the decoder gives objects of the classes.
constexpr uint32_t kDwgTypeImageDef = 0x7F06;
constexpr uint32_t kDwgTypeRasterVariables = 0x7F07;

struct DwgImageDefData : DwgTypeData {
    double width = 0, height = 0;  // pixels
    std::string path;              // as stored
};

struct DwgRasterVariablesData : DwgTypeData {
    int16_t frame = 1;  // 0 frames hidden, 1 shown, 2 shown but not plotted
};

// Decoders (the form of DwgTypeDecoder); an object whose fields run past it
// keeps none.
void DecodeDwgImageDef(DwgBitStream& stream, DwgObject& object);
void DecodeDwgRasterVariables(DwgBitStream& stream, DwgObject& object);
