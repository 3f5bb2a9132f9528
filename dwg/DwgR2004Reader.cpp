#include "dwg/DwgR2004Reader.h"

#include "dwg/DwgFileReader.h"
#include "dwg/DwgHeaderVariables.h"
#include "dwg/DwgObjectDecoder.h"
#include "dwg/DwgR2004.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

DwgBitStream SectionStream(const std::vector<uint8_t>& bytes, int32_t release) {
    static const uint8_t kEmpty = 0;
    return DwgBitStream(bytes.empty() ? &kEmpty : bytes.data(), uint32_t(bytes.size()), release);
}

// From R2007 on the header and class sections keep their texts and
// references apart, as objects do: after the section's size (and, in R2010
// and R2013 from maintenance release 4 and in R2018, a second RL) an RL gives the bits of
// data counted from that RL's first byte, where the handles start; the
// texts end right before. The size counts the bytes from that RL on.
// Sets up `s` (at the data), `strings` and `handles`; false when the sizes
// do not fit in the section.
bool SplitSection(const std::vector<uint8_t>& bytes, uint32_t size, DwgFile& file,
                  DwgBitStream& s, DwgBitStream& strings, DwgBitStream& handles) {
    if (file.release >= kDwgR2018 || (file.release >= kDwgR2010 && file.maintenanceRelease > 3)) s.ReadRL();
    const uint64_t origin = uint64_t(s.byteIndex) * 8;
    const uint64_t sectionEnd = std::min<uint64_t>(uint64_t(s.byteIndex) + size, bytes.size());
    const uint64_t bits = s.ReadRL();
    if (s.Overrun() || origin + bits > sectionEnd * 8) return false;
    DwgObjectStreams layout;
    const uint64_t handlesBegin = origin + bits;
    if (!LocateDwgStringStream(bytes.data(), uint32_t(sectionEnd), s.BitPosition(), handlesBegin, layout))
        return false;
    s.size = uint32_t((layout.dataEnd + 7) / 8);
    strings.size = uint32_t((layout.stringsEnd + 7) / 8);
    strings.SetBitPosition(layout.stringsBegin);
    handles.size = uint32_t(sectionEnd);
    handles.SetBitPosition(handlesBegin);
    s.strings = layout.hasStrings ? &strings : nullptr;
    s.handles = &handles;
    return true;
}

void ReadClasses(const std::vector<uint8_t>& bytes, DwgFile& file) {
    const int64_t at = DwgFindSentinel(bytes.data(), bytes.size(), kDwgSentinelClasses);
    if (at < 0) return;
    DwgBitStream s = SectionStream(bytes, file.release);
    DwgBitStream strings = s, handles = s;
    s.SetPosition(uint32_t(at) + 16);
    const uint32_t size = s.ReadRL();
    uint64_t end = uint64_t(s.byteIndex) + size;
    if (end > bytes.size()) end = bytes.size();
    if (file.release >= kDwgR2007) {
        if (!SplitSection(bytes, size, file, s, strings, handles)) return;
        end = s.size;
    }
    s.ReadBS();  // the highest class number
    s.ReadRC();
    s.ReadRC();
    s.ReadB();
    while (uint64_t(s.byteIndex) + 1 < end && !s.Overrun()) {
        DwgClass c = ReadDwgClassRecord(s);
        for (int i = 0; i < 5; ++i) s.ReadBL();
        if (s.Overrun()) break;
        file.classes.push_back(std::move(c));
    }
}

void ReadHeader(const std::vector<uint8_t>& bytes, DwgFile& file) {
    const int64_t at = DwgFindSentinel(bytes.data(), bytes.size(), kDwgSentinelHeader);
    if (at < 0) return;
    DwgBitStream s = SectionStream(bytes, file.release);
    DwgBitStream strings = s, handles = s;
    s.SetPosition(uint32_t(at) + 16);
    const uint32_t size = s.ReadRL();
    if (file.release >= kDwgR2007 && !SplitSection(bytes, size, file, s, strings, handles)) return;
    DecodeDwgHeaderVariables(s, file);
}

void ReadObjects(const std::vector<uint8_t>& objects, const std::vector<uint8_t>& map,
                 DwgFile& file) {
    const DwgBitStream objectStream = SectionStream(objects, file.release);
    DwgBitStream s = SectionStream(map, file.release);
    while (s.byteIndex < s.size && !s.Overrun()) {
        const uint32_t start = s.byteIndex;
        const uint32_t size = (uint32_t(s.ReadRC()) << 8) | s.ReadRC();
        if (size <= 2 || s.Overrun()) return;
        const uint64_t end = uint64_t(start) + size;
        uint32_t offset = 0;
        while (s.byteIndex < end) {
            // The file's budget of objects ends the object data.
            if (file.objects.size() >= file.maxObjects || file.Cancelled()) return;
            const uint32_t before = s.byteIndex;
            s.ReadMC();  // handle delta
            offset += uint32_t(s.ReadMC());
            if (s.byteIndex == before || s.Overrun()) return;
            // A damaged object (one that does not fit, or whose fields run
            // past its size) is dropped with the references it read; the
            // others still decode. Its bytes stay claimed.
            const size_t objectCount = file.objects.size(), referenceCount = file.references.size();
            if (DecodeDwgObject(file, objectStream, offset) != 0) {
                file.objects.resize(objectCount);
                file.references.resize(referenceCount);
            }
        }
        s.SkipBytes(2);  // the section's CRC, not verified
    }
}

}  // namespace

int ReadDwgR2004Container(DwgBitStream& stream, DwgFile& file) {
    R2004Container c;
    if (ReadR2004Container(stream.buffer, stream.size, c) != 0) {
        file.damage = "the file header or the page map";
        return -1;
    }
    file.codePage = c.codePage;
    if (stream.size > 0x0B) file.maintenanceRelease = stream.buffer[0x0B];
    file.locators.clear();
    file.locators.reserve(c.pages.size());
    for (const R2004Page& p : c.pages) file.locators.push_back({p.number, p.address, p.size});

    std::vector<uint8_t> classes, header, objects, map;
    // A section that claims more than its pages produce damages the file;
    // a section that is not there is only missing.
    bool damaged = false;
    auto read = [&](uint32_t id, const char* name, std::vector<uint8_t>& out) {
        const int rc = damaged ? 2 : ReadR2004Section(stream.buffer, stream.size, c, id, out);
        if (rc == 2 && !damaged) file.damage = std::string(name) + " (it claims more than its pages hold)";
        damaged = damaged || rc == 2;
        return rc == 0;
    };
    const bool hasClasses = read(R2004Section::Classes, "the classes section", classes);
    const bool hasHeader = read(R2004Section::Header, "the header section", header);
    const bool hasObjects = read(R2004Section::Objects, "the objects section", objects) &&
                            read(R2004Section::ObjectMap, "the object map", map);
    if (damaged) return kDwgDamaged;
    DecodeDwgSectionBuffers(hasClasses ? &classes : nullptr, hasHeader ? &header : nullptr,
                            hasObjects ? &objects : nullptr, hasObjects ? &map : nullptr, file);
    return 0;
}

void DecodeDwgSectionBuffers(const std::vector<uint8_t>* classes, const std::vector<uint8_t>* header,
                             const std::vector<uint8_t>* objects, const std::vector<uint8_t>* map,
                             DwgFile& file) {
    if (classes) ReadClasses(*classes, file);
    if (header) ReadHeader(*header, file);
    if (objects && map) ReadObjects(*objects, *map, file);
    ResolveDwgReferences(file);
}
