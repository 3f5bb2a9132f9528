#include "dwg/DwgObjectDecoder.h"

#include "dwg/DwgEntities.h"
#include "dwg/DwgEntityDecoders.h"
#include "dwg/DwgMLineStyle.h"
#include "dwg/DwgMultiLeader.h"
#include "dwg/DwgLayout.h"
#include "dwg/DwgRasterObjects.h"
#include "dwg/DwgSortEntsTable.h"
#include "dwg/DwgTableObjects.h"


namespace {

constexpr uint32_t kMaxExtendedDataBlock = 10210;
constexpr uint32_t kMaxGraphicSize = 210210;

// Extended data blocks. Returns 0 at their end, 1 when a block is larger
// than the format allows, -1 when a block does not fit in the object.
int ReadExtendedData(DwgBitStream& s, uint32_t& length, DwgHandle& application,
                     std::vector<uint8_t>& data) {
    while (!s.Overrun()) {
        const uint32_t size = s.ReadBS();
        if (size == 0) return 0;
        if (size > kMaxExtendedDataBlock) return 1;
        application = s.ReadH();
        if (!s.CanHold(size, 8)) {
            s.MarkOverrun();
            return -1;
        }
        const size_t at = data.size();
        data.resize(at + size);
        for (uint32_t i = 0; i < size; ++i) data[at + i] = s.ReadRC();
        length += size;
    }
    return -1;
}

}  // namespace

DwgTypeDecoder FindDwgTypeDecoder(uint32_t type) {
    switch (type) {
    case 48: return DecodeDwgBlockControl;
    case 49: return DecodeDwgBlockRecord;
    case 50: return DecodeDwgLayerControl;
    case 51: return DecodeDwgLayer;
    case 52: return DecodeDwgStyleControl;
    case 53: return DecodeDwgTextStyle;
    case 56: return DecodeDwgLineTypeControl;
    case 57: return DecodeDwgLineType;
    case 68: return DecodeDwgDimStyleControl;
    case 69: return DecodeDwgDimStyle;
    case 73: return DecodeDwgMLineStyle;
    case 82: return DecodeDwgLayout;
    case kDwgTypeSortEntsTable: return DecodeDwgSortEntsTable;
    case kDwgTypeImageDef: return DecodeDwgImageDef;
    case kDwgTypeRasterVariables: return DecodeDwgRasterVariables;
    default: return FindDwgEntityDecoder(type);
    }
}

uint32_t DwgTypeForClassName(const std::string& dxfName) {
    if (dxfName == "HATCH") return 78;
    if (dxfName == "LAYOUT") return 82;
    if (dxfName == "LWPOLYLINE") return 77;
    if (dxfName == "IMAGE") return kDwgTypeImage;
    if (dxfName == "WIPEOUT") return kDwgTypeWipeout;
    if (dxfName == "MULTILEADER") return kDwgTypeMultiLeader;
    if (dxfName == "ACAD_TABLE") return kDwgTypeTable;
    if (dxfName == "SORTENTSTABLE") return kDwgTypeSortEntsTable;
    if (dxfName == "IMAGEDEF") return kDwgTypeImageDef;
    if (dxfName == "RASTERVARIABLES") return kDwgTypeRasterVariables;
    return 0;
}

namespace {

// A fuzzing build goes on past object CRC mismatches, so that mutated data
// reaches the decoders behind them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kObjectCrcMismatchDrops = false;
#else
constexpr bool kObjectCrcMismatchDrops = true;
#endif

}  // namespace

bool LocateDwgStringStream(const uint8_t* buffer, uint32_t endByte, uint64_t dataBegin,
                           uint64_t handlesBegin, DwgObjectStreams& out) {
    if (handlesBegin <= dataBegin) return false;
    DwgBitStream b(buffer, endByte);
    const uint64_t flagAt = handlesBegin - 1;
    b.SetBitPosition(flagAt);
    out.hasStrings = b.ReadB() != 0;
    out.dataEnd = flagAt;
    if (!out.hasStrings) return !b.Overrun();
    if (flagAt < dataBegin + 16) return false;
    uint64_t z = flagAt - 16;
    b.SetBitPosition(z);
    uint64_t bits = b.ReadRS();
    if (bits & 0x8000) {
        if (z < dataBegin + 16) return false;
        z -= 16;
        b.SetBitPosition(z);
        const uint64_t high = b.ReadRS();
        bits = (bits & 0x7FFF) | (high << 15);
    }
    if (b.Overrun() || bits > z - dataBegin) return false;
    out.stringsBegin = z - bits;
    out.stringsEnd = z;
    out.dataEnd = out.stringsBegin;
    return true;
}

int DecodeDwgObject(DwgFile& file, const DwgBitStream& stream, uint32_t offset) {
    if (offset >= stream.size) return -1;
    if (file.objects.size() >= file.maxObjects || file.references.size() >= file.maxReferences) return -1;
    const int32_t release = stream.release;
    // From R2007 on texts and references have streams of their own; from
    // R2010 on the size of the handle stream precedes the object type.
    const bool streams = release >= kDwgR2007;
    const bool split = release >= kDwgR2010;
    DwgBitStream head(stream.buffer, stream.size, release);
    head.SetPosition(offset);
    const uint32_t size = head.ReadMS();
    // From R2010 on the size of the handle stream in bits follows; the size
    // counts the bytes after it.
    const uint32_t handleBits = split ? head.ReadUnsignedMC() : 0;
    if (head.Overrun()) return -1;
    const uint32_t dataStart = head.byteIndex;
    const uint64_t end = static_cast<uint64_t>(dataStart) + size;
    if (end > stream.size) return -1;
    // Objects of a sound file never overlap: their bytes (size field, data
    // and CRC) cannot add up to more than the buffer holds.
    file.objectBytes += (dataStart - offset) + static_cast<uint64_t>(size) + 2;
    if (file.objectBytes > stream.size || file.objectBytes > file.maxObjectBytes) return -1;

    DwgObjectStreams layout;
    uint64_t handlesBegin = 0;
    if (streams) {
        if (handleBits > uint64_t(size) * 8) return -1;
        if (end + 2 > stream.size) return -1;
        const uint16_t stored = static_cast<uint16_t>(stream.buffer[end] | (stream.buffer[end + 1] << 8));
        const uint16_t computed = DwgCrc16(stream.buffer + offset, static_cast<size_t>(end - offset));
        ++file.objectCrcsCompared;
        if (stored != computed) {
            ++file.objectCrcMismatches;
            if (kObjectCrcMismatchDrops) return -1;
        }
        if (split) {
            handlesBegin = end * 8 - handleBits;
        } else {
            // R2007: the RL after the type gives the bits before the handles,
            // counted from the first bit after the size.
            DwgBitStream peek(stream.buffer, static_cast<uint32_t>(end), release);
            peek.SetPosition(dataStart);
            peek.ReadBS();
            const uint64_t bits = peek.ReadRL();
            if (peek.Overrun() || bits > uint64_t(size) * 8 || bits < peek.BitPosition() - uint64_t(dataStart) * 8)
                return -1;
            handlesBegin = uint64_t(dataStart) * 8 + bits;
        }
        if (!LocateDwgStringStream(stream.buffer, static_cast<uint32_t>(end), uint64_t(dataStart) * 8,
                                   handlesBegin, layout))
            return -1;
    }

    auto owned = std::make_unique<DwgObject>();
    DwgObject& object = *owned;
    object.index = static_cast<uint32_t>(file.objects.size());
    object.file = &file;
    object.size = size;
    file.objects.push_back(std::move(owned));

    DwgBitStream s(stream.buffer, static_cast<uint32_t>(end), release);
    s.itemBudget = &file.itemsLeft;
    s.SetPosition(dataStart);
    DwgBitStream strings(stream.buffer, static_cast<uint32_t>(end), release);
    DwgBitStream handles(stream.buffer, static_cast<uint32_t>(end), release);
    if (streams) {
        // The data may not read into the texts, nor the texts into the flag.
        s.size = static_cast<uint32_t>((layout.dataEnd + 7) / 8);
        strings.size = static_cast<uint32_t>((layout.stringsEnd + 7) / 8);
        strings.SetBitPosition(layout.stringsBegin);
        strings.itemBudget = s.itemBudget;
        handles.SetBitPosition(handlesBegin);
        handles.itemBudget = s.itemBudget;
        s.strings = layout.hasStrings ? &strings : nullptr;
        s.handles = &handles;
        object.type = split ? s.ReadObjectType() : s.ReadBS();
    } else {
        object.type = s.ReadBS();
    }

    DwgTypeDecoder decoder = FindDwgTypeDecoder(object.type);
    if (!decoder) {
        if (const DwgClass* cls = DwgClassForType(file, object.type)) {
            if (uint32_t named = DwgTypeForClassName(cls->dxfName)) {
                object.type = named;
                decoder = FindDwgTypeDecoder(named);
            } else if (cls->itemClassId == 0x1F2) {
                decoder = DecodeDwgProxyEntity;  // a custom entity: its graphics
            }
        } else if (object.type == kDwgTypeProxyEntity) {
            decoder = DecodeDwgProxyEntity;
        }
    }
    if (decoder) {
        decoder(s, object);
        if (s.Overrun() || strings.Overrun() || handles.Overrun()) return -1;
    } else {
        // Every object starts with its own handle (after the bit size from
        // R2000 to R2007); an undecoded object keeps it too, so that
        // references to it resolve and null references do not land on it.
        if (s.release >= kDwgR2000 && !split) s.ReadRL();
        const DwgHandle handle = s.ReadH();
        if (!s.Overrun()) object.handle = handle;
        object.raw.assign(stream.buffer + dataStart, stream.buffer + end);
    }
    return 0;
}

DwgBitStream DwgHandleStreamOf(const DwgBitStream& s, const DwgObject& object, uint32_t bitSize) {
    if (s.handles) return *s.handles;
    // Before R2007 the data stream's bytes end where the object ends.
    DwgBitStream h = s;
    h.strings = nullptr;
    h.handles = nullptr;
    const uint64_t first = s.size >= object.size ? uint64_t(s.size - object.size) * 8 : 0;
    h.SetBitPosition(first + bitSize);
    if (bitSize == 0 || bitSize > uint64_t(object.size) * 8) h.MarkOverrun();
    return h;
}

int ReadDwgEntityCommon(DwgBitStream& s, DwgEntityCommon& c) {
    DwgObject& object = *c.object;
    const int32_t release = s.release;
    if (release >= kDwgR2000 && release <= kDwgR2007) c.bitSize = s.ReadRL();
    object.handle = s.ReadH();
    const int xdata = ReadExtendedData(s, c.extendedDataLength, c.extendedDataApplication, c.extendedData);
    if (xdata != 0) {
        c.bitSize = 0;
        c.extendedDataLength = 0;
        c.extendedData.clear();
        c.graphicPresent = 0;
        return -1;
    }
    c.graphicPresent = s.ReadB();
    if (c.graphicPresent) {
        const uint64_t graphicSize = release >= kDwgR2010 ? s.ReadBLL() : s.ReadRL();
        if (!s.CanHold(graphicSize, 8)) {
            s.MarkOverrun();
            return -1;
        }
        c.graphicSize = static_cast<uint32_t>(graphicSize);
        if (!s.CanHold(c.graphicSize, 8)) {
            s.MarkOverrun();
            return -1;
        }
        if (c.graphicSize < kMaxGraphicSize) {
            c.graphic.resize(c.graphicSize);
            for (uint32_t i = 0; i < c.graphicSize; ++i) c.graphic[i] = s.ReadRC();
        } else {
            s.SkipBytes(c.graphicSize);  // too large to keep: stepped over by its size
        }
    }
    if (release <= kDwgR14) c.bitSize = s.ReadRL();
    c.entityMode = s.ReadBB();
    c.reactorCount = s.ReadBL();
    if (release >= kDwgR2004) c.noExtensionDictionary = s.ReadB();
    if (release >= kDwgR2013) c.hasDataStore = s.ReadB();
    if (release <= kDwgR14) c.lineTypeByLayer = s.ReadB();
    // From R2007 on no links to neighbouring entities are stored, nor a
    // bit saying so.
    c.noLinks = release >= kDwgR2007 ? 1 : s.ReadB();
    if (release >= kDwgR2007) {
        // The colour number, its high bits flags: an RGB value (BL) and a
        // transparency (BL) may follow; a colour book colour is referenced
        // from the handle stream.
        const uint16_t number = s.ReadBS();
        c.colorFlags = number & 0xE000;
        c.color.value = number & 0x1FFF;
        if (number & 0x8000) {
            // The colour word: its method in the high byte (0xC0 by layer,
            // 0xC1 by block, 0xC2 a true colour 0xRRGGBB, 0xC3 an index);
            // a true colour keeps the index the number gives beside it.
            const uint32_t rgb = s.ReadBL();
            c.color.method = uint8_t(rgb >> 24);
            switch (rgb >> 24) {
            case 0xC0: c.color.value = 256; break;
            case 0xC1: c.color.value = 0; break;
            case 0xC2: c.color.trueRgb = int32_t(rgb & 0xFFFFFF); break;
            case 0xC3: c.color.value = rgb & 0xFF; break;
            default: c.color.value = rgb & 0xFFFFFF; break;
            }
        }
        if (number & 0x2000) s.ReadBL();
    } else if (release < kDwgR2004) {
        c.color.value = s.ReadBS();
    } else {
        // A colour the stream leaves unassigned counts as by layer.
        c.color.value = 256;
        const uint8_t single = s.ReadB();
        if (c.noLinks) {
            c.color.value = 256;
        } else if (single == 1) {
            c.color.value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(s.ReadRC())));
        } else {
            const uint16_t flags = s.ReadRS();
            if (flags & 0x8000) {
                // The colour word, low byte first: blue, green, red, method.
                uint8_t b[4];
                for (int i = 0; i < 4; ++i) b[i] = s.ReadRC();
                if (b[3] == 0xC2) c.color.trueRgb = int32_t(uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
                s.ReadT();
            }
            if (flags & 0x2000) s.ReadBL();
        }
    }
    c.lineTypeScale = s.ReadBD();
    if (release >= kDwgR2000) {
        c.lineTypeFlags = s.ReadBB();
        if (release < kDwgR2007) c.plotStyleFlags = s.ReadBB();
    }
    if (release >= kDwgR2007) {
        // The material flags and the shadow byte come between the linetype
        // and the plot style flags: read so, an entity with a plot style
        // of its own (a named-style drawing) finds its plot style reference
        // before the references of its type, and every entity's handle
        // stream ends where its size says.
        c.materialFlags = s.ReadBB();
        c.shadowFlags = s.ReadRC();
        c.plotStyleFlags = s.ReadBB();
    }
    if (release >= kDwgR2010) {
        for (int i = 0; i < 3; ++i) c.visualStyles |= static_cast<uint8_t>(s.ReadB() << i);
    }
    c.invisibility = s.ReadBS();
    if (release >= kDwgR2000) c.lineWeight = s.ReadRC();
    return s.Overrun() ? -1 : 0;
}

int ReadDwgObjectCommon(DwgBitStream& s, DwgObjectCommon& c) {
    DwgObject& object = *c.object;
    const int32_t release = s.release;
    if (release >= kDwgR2000 && release <= kDwgR2007) c.bitSize = s.ReadRL();
    object.handle = s.ReadH();
    const int xdata = ReadExtendedData(s, c.extendedDataLength, c.extendedDataApplication, c.extendedData);
    if (xdata < 0) return -1;
    if (xdata > 0) {  // an oversized block only ends the extended data
        c.extendedDataLength = 0;
        c.extendedData.clear();
    }
    if (release <= kDwgR14) c.bitSize = s.ReadRL();
    c.reactorCount = s.ReadBL();
    if (release >= kDwgR2004) c.noExtensionDictionary = s.ReadB();
    if (release >= kDwgR2013) c.hasDataStore = s.ReadB();
    return s.Overrun() ? -1 : 0;
}

void ReadDwgEntityHandleData(DwgBitStream& s, DwgObject& object) {
    DwgEntityCommon& c = *object.entity;
    DwgFile& file = *object.file;
    const int32_t release = s.release;
    if (c.entityMode == 0) c.owner = ReadDwgHandleRef(s, &object, file);
    ReadDwgHandleRefs(s, c.reactorCount, &object, file, c.reactors);
    if (release < kDwgR2004 || !c.noExtensionDictionary)
        c.extensionDictionary = ReadDwgHandleRef(s, &object, file);
    if (release <= kDwgR14) {
        c.layer = ReadDwgHandleRef(s, &object, file);
        if (!c.lineTypeByLayer) c.lineType = ReadDwgHandleRef(s, &object, file);
        if (!c.noLinks) {
            c.previousEntity = ReadDwgHandleRef(s, &object, file);
            c.nextEntity = ReadDwgHandleRef(s, &object, file);
        }
        return;
    }
    if (release == kDwgR2000 && !c.noLinks) {
        c.previousEntity = ReadDwgHandleRef(s, &object, file);
        c.nextEntity = ReadDwgHandleRef(s, &object, file);
    }
    if (release >= kDwgR2007 && (c.colorFlags & 0x4000)) ReadDwgHandleRef(s, &object, file);  // colour book
    c.layer = ReadDwgHandleRef(s, &object, file);
    if (c.lineTypeFlags == 3) c.lineType = ReadDwgHandleRef(s, &object, file);
    if (release >= kDwgR2007 && c.materialFlags == 3) ReadDwgHandleRef(s, &object, file);
    if (c.plotStyleFlags == 3) c.plotStyle = ReadDwgHandleRef(s, &object, file);
    for (int i = 0; i < 3; ++i)
        if (c.visualStyles & (1 << i)) ReadDwgHandleRef(s, &object, file);
}
