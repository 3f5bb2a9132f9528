#include "dwg/DwgObjectDecoder.h"

#include "dwg/DwgEntityDecoders.h"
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
    case 68: return DecodeDwgDimStyleControl;
    case 69: return DecodeDwgDimStyle;
    default: return FindDwgEntityDecoder(type);
    }
}

uint32_t DwgTypeForClassName(const std::string& dxfName) {
    if (dxfName == "HATCH") return 78;
    if (dxfName == "LAYOUT") return 82;
    if (dxfName == "LWPOLYLINE") return 77;
    return 0;
}

int DecodeDwgObject(DwgFile& file, const DwgBitStream& stream, uint32_t offset) {
    if (offset >= stream.size) return -1;
    if (file.objects.size() >= file.maxObjects || file.references.size() >= file.maxReferences) return -1;
    DwgBitStream head(stream.buffer, stream.size, stream.release);
    head.SetPosition(offset);
    const uint32_t size = head.ReadMS();
    if (head.Overrun()) return -1;
    const uint32_t dataStart = head.byteIndex;
    const uint64_t end = static_cast<uint64_t>(dataStart) + size;
    if (end > stream.size) return -1;
    // Objects of a sound file never overlap: their bytes (size field, data
    // and CRC) cannot add up to more than the buffer holds.
    file.objectBytes += (dataStart - offset) + static_cast<uint64_t>(size) + 2;
    if (file.objectBytes > stream.size || file.objectBytes > file.maxObjectBytes) return -1;

    auto owned = std::make_unique<DwgObject>();
    DwgObject& object = *owned;
    object.index = static_cast<uint32_t>(file.objects.size());
    object.file = &file;
    object.size = size;
    file.objects.push_back(std::move(owned));

    DwgBitStream s(stream.buffer, static_cast<uint32_t>(end), stream.release);
    s.itemBudget = &file.itemsLeft;
    s.SetPosition(dataStart);
    object.type = s.ReadBS();

    DwgTypeDecoder decoder = FindDwgTypeDecoder(object.type);
    if (!decoder) {
        if (const DwgClass* cls = DwgClassForType(file, object.type)) {
            if (uint32_t named = DwgTypeForClassName(cls->dxfName)) {
                object.type = named;
                decoder = FindDwgTypeDecoder(named);
            }
        }
    }
    if (decoder) {
        decoder(s, object);
        if (s.Overrun()) return -1;
    } else {
        // Every object starts with its own handle (after the bit size from
        // R2000 on); an undecoded object keeps it too, so that references to
        // it resolve and null references do not land on it.
        if (s.release >= kDwgR2000) s.ReadRL();
        const DwgHandle handle = s.ReadH();
        if (!s.Overrun()) object.handle = handle;
        object.raw.assign(stream.buffer + dataStart, stream.buffer + end);
    }
    return 0;
}

int ReadDwgEntityCommon(DwgBitStream& s, DwgEntityCommon& c) {
    DwgObject& object = *c.object;
    const int32_t release = s.release;
    if (release >= kDwgR2000) c.bitSize = s.ReadRL();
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
        c.graphicSize = s.ReadRL();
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
    if (release <= kDwgR14) c.lineTypeByLayer = s.ReadB();
    c.noLinks = s.ReadB();
    if (release < kDwgR2004) {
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
        c.plotStyleFlags = s.ReadBB();
    }
    c.invisibility = s.ReadBS();
    if (release >= kDwgR2000) c.lineWeight = s.ReadRC();
    return s.Overrun() ? -1 : 0;
}

int ReadDwgObjectCommon(DwgBitStream& s, DwgObjectCommon& c) {
    DwgObject& object = *c.object;
    const int32_t release = s.release;
    if (release >= kDwgR2000) c.bitSize = s.ReadRL();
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
    c.layer = ReadDwgHandleRef(s, &object, file);
    if (c.lineTypeFlags == 3) c.lineType = ReadDwgHandleRef(s, &object, file);
    if (c.plotStyleFlags == 3) c.plotStyle = ReadDwgHandleRef(s, &object, file);
}
