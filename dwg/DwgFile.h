// The decoded DWG drawing: sections, classes, objects and handle references.
// One DwgFile lives for one conversion; ReleaseDwgFile frees everything in it.
#pragma once

#include "dwg/DwgBitStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DwgFile;
struct DwgObject;

// One handle reference; owned by the file-wide reference list.
struct DwgHandleRef {
    DwgObject* object = nullptr;  // set by ResolveDwgReferences, null when no object has it
    DwgHandle handle;             // as stored in the stream
    uint32_t absolute = 0;        // absolute handle of the referenced object
};

struct DwgSectionLocator {
    int32_t number = 0;
    uint32_t seeker = 0;
    uint32_t size = 0;
};

struct DwgClass {
    uint32_t number = 0;
    uint32_t version = 0;
    std::string applicationName;
    std::string className;
    std::string dxfName;
    uint8_t wasZombie = 0;
    uint32_t itemClassId = 0;
};

// The fields every release's class record starts with: number, version, the
// three names, the zombie flag and the item class id.
DwgClass ReadDwgClassRecord(DwgBitStream& stream);

// Base of the type's own fields of every decoded object type.
struct DwgTypeData {
    virtual ~DwgTypeData() = default;
};

// Common data of an entity (kind 1).
struct DwgEntityCommon {
    DwgObject* object = nullptr;
    std::unique_ptr<DwgTypeData> typeData;
    uint32_t bitSize = 0;
    uint32_t extendedDataLength = 0;
    DwgHandle extendedDataApplication;
    std::vector<uint8_t> extendedData;
    uint8_t graphicPresent = 0;
    uint32_t graphicSize = 0;
    std::vector<uint8_t> graphic;
    uint8_t entityMode = 0;  // 0 owner present, 1 paper space, 2 model space
    uint32_t reactorCount = 0;
    uint8_t noExtensionDictionary = 0;
    uint8_t lineTypeByLayer = 0;
    uint8_t noLinks = 0;
    DwgColor color;
    double lineTypeScale = 0;
    uint8_t lineTypeFlags = 0;
    uint8_t plotStyleFlags = 0;
    uint32_t invisibility = 0;
    uint8_t lineWeight = 0;
    // R2007 and later.
    uint16_t colorFlags = 0;  // high bits of the entity colour: 0x8000 RGB, 0x4000 book, 0x2000 alpha
    uint8_t materialFlags = 0, shadowFlags = 0;
    uint8_t visualStyles = 0;  // R2010: 1 full, 2 face, 4 edge visual style handle present
    uint8_t hasDataStore = 0;  // R2013
    DwgHandleRef* owner = nullptr;
    std::vector<DwgHandleRef*> reactors;
    DwgHandleRef* extensionDictionary = nullptr;
    DwgHandleRef* previousEntity = nullptr;
    DwgHandleRef* nextEntity = nullptr;
    DwgHandleRef* layer = nullptr;
    DwgHandleRef* lineType = nullptr;
    DwgHandleRef* plotStyle = nullptr;
};

// Common data of a non-graphical object (kind 2). Its owner, reactor and
// dictionary references are read by each type's decoder.
struct DwgObjectCommon {
    DwgObject* object = nullptr;
    std::unique_ptr<DwgTypeData> typeData;
    uint32_t bitSize = 0;
    uint32_t extendedDataLength = 0;
    DwgHandle extendedDataApplication;
    std::vector<uint8_t> extendedData;
    uint32_t reactorCount = 0;
    uint8_t noExtensionDictionary = 0;
    uint8_t hasDataStore = 0;  // R2013
};

enum DwgObjectKind : uint32_t {
    kDwgRaw = 0,     // not decoded: `raw` holds the object's bytes
    kDwgEntity = 1,  // `entity` holds the common data
    kDwgNonGraphical = 2,  // `common` holds the common data
};

struct DwgObject {
    uint32_t size = 0;   // bytes, the MS at the object's start
    uint32_t type = 0;   // rewritten for class-based types
    uint32_t index = 0;  // position in the object array
    uint32_t kind = kDwgRaw;
    std::unique_ptr<DwgEntityCommon> entity;
    std::unique_ptr<DwgObjectCommon> common;
    std::vector<uint8_t> raw;
    DwgHandle handle;  // own handle; read for undecoded objects as well
    DwgFile* file = nullptr;

    // The type's own fields, when the object was decoded as that type.
    template <class T>
    T* As() const {
        const DwgTypeData* d = entity ? entity->typeData.get() : common ? common->typeData.get() : nullptr;
        return const_cast<T*>(dynamic_cast<const T*>(d));
    }
};

// The header variables. Only the table control references, the line type
// scale, the point style and the two plot switches are consulted after
// decoding; every reference read from the header is kept in order.
struct DwgHeaderVariables {
    bool decoded = false;
    std::vector<DwgHandleRef*> references;  // every H of the header, in stream order
    DwgHandleRef* tableControls[9] = {};    // row of the nine control objects
    double lineTypeScale = 1;               // LTSCALE, as stored
    int32_t pointMode = 0;                  // PDMODE
    double pointSize = 0;                   // PDSIZE
    bool paperLineTypeScale = true;         // PSLTSCALE
    int32_t lineWeightDisplay = -1;         // LWDISPLAY from R2000 on (-1: not stored)
    int32_t endCaps = 0, joinStyle = 0;     // ENDCAPS, JOINSTYLE from R2000 on (0: not stored)
    DwgHandleRef* BlockControl() const { return tableControls[0]; }
    DwgHandleRef* LayerControl() const { return tableControls[1]; }
    DwgHandleRef* StyleControl() const { return tableControls[2]; }
    DwgHandleRef* LineTypeControl() const { return tableControls[3]; }
    DwgHandleRef* DimStyleControl() const { return tableControls[8]; }
};

// A checksum that the reader compared.
struct DwgChecksum {
    std::string section;  // "header", or the locator number of the section
    uint16_t stored = 0;
    uint16_t computed = 0;
    bool Matches() const { return stored == computed; }
};

struct DwgFile {
    int32_t release = kDwgUnknown;
    uint16_t codePage = 0;
    std::vector<DwgSectionLocator> locators;
    std::vector<uint8_t> auxiliaryHeader;  // 123 bytes when the file has 6 locators
    std::vector<uint8_t> preview;          // between the preview sentinels
    DwgHeaderVariables header;
    std::vector<DwgClass> classes;
    std::vector<std::unique_ptr<DwgObject>> objects;
    std::vector<std::unique_ptr<DwgHandleRef>> references;
    std::vector<DwgChecksum> checksums;
    // What a read that failed found damaged ("the object map"), "" when it
    // did not fail on the file's structure.
    std::string damage;
    // Set by another thread to stop the read: the object decoders look at it
    // before every object and end the read (DrawingDatabase::cancel).
    const std::atomic<bool>* cancel = nullptr;
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    // Bytes of the object buffer claimed by decoded objects: objects of a
    // sound file do not overlap, so this never exceeds that buffer.
    uint64_t objectBytes = 0;

    // Maintenance release byte of the file header (R2004 container), which
    // decides some fields of the R2010 and R2013 header and classes.
    uint8_t maintenanceRelease = 0;
    // Objects whose CRC the decoder compared (R2010 and later), and how
    // many of them did not match (those are dropped).
    uint64_t objectCrcsCompared = 0;
    uint64_t objectCrcMismatches = 0;

    // Most objects and references the decoders keep, and most object bytes
    // they decode. Every object of a file takes at least four of its bytes
    // and every reference one; the objects of an R2004 drawing decompress
    // into at most a few times the file (five in the largest seen). A file
    // whose sections decompress into far more is damaged or hostile past
    // that point: what it decodes into is held linear in its size.
    // ReadDwgBuffer sets them from the file's size.
    uint64_t maxObjects = UINT64_MAX;
    uint64_t maxReferences = UINT64_MAX;
    uint64_t maxObjectBytes = UINT64_MAX;
    // Items the type decoders may still decode (DwgBitStream::itemBudget):
    // four per byte of the file, several times what real drawings use.
    uint64_t itemsLeft = UINT64_MAX;
};

// Reads an H as a reference of `referencing` (null for the header variables),
// computes its absolute handle and appends it to the file's reference list.
DwgHandleRef* ReadDwgHandleRef(DwgBitStream& stream, const DwgObject* referencing, DwgFile& file);

// Reads `count` references into `out`; refuses (overrun) a count that
// cannot fit in the rest of the stream or in the file's reference budget.
void ReadDwgHandleRefs(DwgBitStream& stream, uint32_t count, const DwgObject* referencing,
                       DwgFile& file, std::vector<DwgHandleRef*>& out);

// Points every reference at the first object with its absolute handle.
void ResolveDwgReferences(DwgFile& file);

// Frees everything the file holds and leaves it as new.
void ReleaseDwgFile(DwgFile& file);

// The class that describes objects of type number `type`, or null.
const DwgClass* DwgClassForType(const DwgFile& file, uint32_t type);
