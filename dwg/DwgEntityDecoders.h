// Decoders of the entity types: each has the form of DwgTypeDecoder
// (dwg/DwgObjectDecoder.h) and is found by its type number.
#pragma once

#include "dwg/DwgObjectDecoder.h"

// ENDBLK (5) and SEQEND (6) carry no fields of their own.
struct DwgNoFields : DwgTypeData {};

void DecodeDwgEndBlockOrSequenceEnd(DwgBitStream& stream, DwgObject& object);

// Decoder of an entity type number, or null when that type stays undecoded
// (its bytes are kept raw).
DwgTypeDecoder FindDwgEntityDecoder(uint32_t type);
