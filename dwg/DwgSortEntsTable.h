// The draw order table of a block (class SORTENTSTABLE): for entities of
// the block it owns, the handle they are sorted by in place of their own.
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <cstdint>
#include <vector>

// Type number the decoder gives objects of the class.
constexpr uint32_t kDwgTypeSortEntsTable = 0x7F05;

struct DwgSortEntsTableData : DwgTypeData {
    std::vector<uint32_t> sortHandles;       // one per entity, in its order
    DwgHandleRef* block = nullptr;           // the block record it orders
    std::vector<DwgHandleRef*> entities;     // as many as sortHandles when complete
};

// Decoder (the form of DwgTypeDecoder). A count the object cannot hold, or
// references past its end, leave the table empty; the object still decodes.
void DecodeDwgSortEntsTable(DwgBitStream& stream, DwgObject& object);
