// Framing and dispatch of the objects that the object map lists: size and
// type, the common data of entities and of non-graphical objects, extended
// data, graphics and the entity handle data.
#pragma once

#include "dwg/DwgFile.h"

#include <memory>
#include <string>

// Decoder of one object type. It receives a stream bounded to the object's
// bytes, positioned right after the type number. A decoder never fails by its
// return: a field that runs past the object leaves the stream overrun, and
// the object (and the read) is refused.
using DwgTypeDecoder = void (*)(DwgBitStream& stream, DwgObject& object);

// Decoder for a type number, or null when the type stays undecoded.
DwgTypeDecoder FindDwgTypeDecoder(uint32_t type);

// Type number of a class-based type by the class's DXF name ("HATCH" 78,
// "LAYOUT" 82, "LWPOLYLINE" 77, and the numbers the decoder gives IMAGE,
// WIPEOUT, MULTILEADER and ACAD_TABLE), 0 for any other name.
uint32_t DwgTypeForClassName(const std::string& dxfName);

// Appends one object, decoded from the object at byte `offset` of the
// stream's buffer. The stream itself is not moved. Returns 0, or -1 when the
// object does not fit in the buffer or its fields run past its size.
int DecodeDwgObject(DwgFile& file, const DwgBitStream& stream, uint32_t offset);

// The three streams of an R2007 or later object (or header or class
// section): the data (fields), the strings (texts) and the handles
// (references), each a bit range of its bytes.
struct DwgObjectStreams {
    uint64_t dataEnd = 0;  // first bit after the data fields
    uint64_t stringsBegin = 0, stringsEnd = 0;
    bool hasStrings = false;
};

// Locates the string stream, which ends right before the bit that says
// whether it is present: a 16-bit size in bits precedes that flag, and a
// size with its high bit set takes 15 more bits from the 16 before it.
// `dataBegin` is the first bit of the data and `handlesBegin` the first of
// the handle stream, both inside buffer[0, endByte). False when the sizes
// do not fit between the two.
bool LocateDwgStringStream(const uint8_t* buffer, uint32_t endByte, uint64_t dataBegin,
                           uint64_t handlesBegin, DwgObjectStreams& out);

// Common data; 0, or -1 when the object's decoding must stop.
int ReadDwgEntityCommon(DwgBitStream& stream, DwgEntityCommon& common);
int ReadDwgObjectCommon(DwgBitStream& stream, DwgObjectCommon& common);

// The references of DwgEntityCommon, read right after the type's fields.
void ReadDwgEntityHandleData(DwgBitStream& stream, DwgObject& object);

// Starts the decoding of an entity of type data T: allocates the common
// record and zero-filled type data, sets kind 1 and reads the common data.
// Returns the type data to fill, or null when the common data failed.
template <class T>
T* BeginDwgEntity(DwgBitStream& stream, DwgObject& object) {
    object.kind = kDwgEntity;
    object.entity = std::make_unique<DwgEntityCommon>();
    object.entity->object = &object;
    object.entity->typeData = std::make_unique<T>();
    if (ReadDwgEntityCommon(stream, *object.entity) != 0) return nullptr;
    return static_cast<T*>(object.entity->typeData.get());
}

// The same for a non-graphical object (kind 2).
template <class T>
T* BeginDwgNonGraphical(DwgBitStream& stream, DwgObject& object) {
    object.kind = kDwgNonGraphical;
    object.common = std::make_unique<DwgObjectCommon>();
    object.common->object = &object;
    object.common->typeData = std::make_unique<T>();
    if (ReadDwgObjectCommon(stream, *object.common) != 0) return nullptr;
    return static_cast<T*>(object.common->typeData.get());
}

// A copy of the stream the references of `object` are read from, for a
// decoder that reads them apart from its fields: from R2007 on the object's
// own handle stream; before, the bits after its data, which start
// `bitSize` bits (the common data's bit size) after its first data byte.
// Overrun at once when that size does not fit in the object.
DwgBitStream DwgHandleStreamOf(const DwgBitStream& data, const DwgObject& object, uint32_t bitSize);

// Reads a reference of `object` (shorthand for ReadDwgHandleRef).
inline DwgHandleRef* ReadDwgRef(DwgBitStream& stream, DwgObject& object) {
    return ReadDwgHandleRef(stream, &object, *object.file);
}
