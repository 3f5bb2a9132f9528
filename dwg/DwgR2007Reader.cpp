/*
 * Rebuilds the class, header, object and handle sections of an R2007 file and passes them to the
 * decoder shared with R2004. The container's maps are read first, since they locate the sections'
 * pages. A section that is absent or unreadable is skipped, while one that overclaims stops the
 * read before any decoding.
 */
#include "dwg/DwgR2007Reader.h"

#include "dwg/DwgR2004Reader.h"
#include "dwg/DwgR2007.h"
#include "dwg/DwgFileReader.h"

#include <string>
#include <vector>

int ReadDwgR2007Container(DwgBitStream& stream, DwgFile& file) {
    R2007Container c;
    const int container = ReadR2007Container(stream.buffer, stream.size, c);
    if (container != R2007Result::Ok) {
        file.damage = container == R2007Result::BadFileHeader ? "the file header"
                      : container == R2007Result::BadPageMap  ? "the page map"
                                                               : "the section map";
        return -1;
    }
    // Low byte first: E4 04 gives 0x04E4. Testing the higher offset covers both reads.
    if (stream.size > 0x14) file.codePage = uint16_t(stream.buffer[0x13] | (stream.buffer[0x14] << 8));
    if (stream.size > 0x0B) file.maintenanceRelease = stream.buffer[0x0B];
    file.locators.clear();
    file.locators.reserve(c.pages.size());
    for (const R2007Page& p : c.pages)
        file.locators.push_back({int32_t(p.id), uint32_t(p.offset), uint32_t(p.size)});

    const uint8_t* bytes = stream.buffer;
    const size_t size = stream.size;
    std::vector<uint8_t> classes, header, objects, map;
    bool damaged = false;
    auto read = [&](const char* name, std::vector<uint8_t>& out) {
        // After the first damaged section the later ones are not read, so file.damage keeps naming
        // that one.
        const int rc = damaged ? R2007Result::Damaged : ReadR2007Section(bytes, size, c, name, out);
        if (rc == R2007Result::Damaged && !damaged)
            file.damage = std::string("the section ") + name + " (it claims more than its pages hold)";
        damaged = damaged || rc == R2007Result::Damaged;
        return rc == R2007Result::Ok;
    };
    const bool hasClasses = read("AcDb:Classes", classes);
    const bool hasHeader = read("AcDb:Header", header);
    // Objects are reached only through the map's offsets, so if either section fails, both are
    // passed as null.
    const bool hasObjects = read("AcDb:AcDbObjects", objects) && read("AcDb:Handles", map);
    if (damaged) return kDwgDamaged;
    DecodeDwgSectionBuffers(hasClasses ? &classes : nullptr, hasHeader ? &header : nullptr,
                            hasObjects ? &objects : nullptr, hasObjects ? &map : nullptr, file);
    return 0;
}
