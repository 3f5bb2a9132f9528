/*
 * Loads a drawing from a path or a buffer, tells its release from the first six bytes and hands it
 * to the reader of that release. R13, R14 and R2000 are read here: the file header gives the
 * section locators, which lead to the header variables, the classes and the object map, and the
 * map leads to the objects. References are resolved last, once the objects they may point at
 * exist. The results gather in one DwgFile, where `damage` names the part at which a sectioned
 * read failed.
 */
#include "dwg/DwgFileReader.h"

#include "dwg/DwgHeaderVariables.h"
#include "dwg/DwgObjectDecoder.h"
#include "dwg/DwgR2004Reader.h"
#include "dwg/DwgR2007Reader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The code page at byte 19 (two bytes) and the locator count (four) come just before: 19 + 2 + 4 =
// 25.
constexpr uint32_t kLocatorsStart = 25;
// A number of one byte, then a position and a size of four bytes each.
constexpr uint32_t kLocatorBytes = 9;
constexpr uint32_t kAuxiliaryHeaderBytes = 123;
constexpr uint32_t kMaxMapSection = 2035;

// A fuzzing build of the reader goes on past CRC mismatches, so that mutated
// data reaches the decoders behind the checksums.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kCrcMismatchFails = false;
#else
constexpr bool kCrcMismatchFails = true;
#endif

// A locator's section lies inside the buffer and can hold its sentinel,
// size, CRC and closing sentinel.
bool SectionFits(const DwgSectionLocator& loc, uint32_t bufferSize) {
    // With less than 34 bytes the length `loc.size - 34` in CheckSectionCrc would wrap. The sum is
    // taken in 64 bits so that a large position cannot wrap back into the buffer.
    return loc.size >= 34 && static_cast<uint64_t>(loc.seeker) + loc.size <= bufferSize;
}

// Compares the CRC of a header or classes section with the stored one.
bool CheckSectionCrc(const DwgBitStream& s, const DwgSectionLocator& loc, DwgFile& file) {
    // The two CRC bytes stand before the closing sentinel of 16. In a section of 100 bytes the CRC
    // is at 82 and covers the 66 bytes from 16 on. SectionFits must have passed first.
    const uint32_t at = loc.seeker + loc.size - 18;
    const uint16_t stored = static_cast<uint16_t>(s.buffer[at] | (s.buffer[at + 1] << 8));
    const uint16_t computed = DwgCrc16(s.buffer + loc.seeker + 16, loc.size - 34);
    // Recorded before the comparison, so that mismatches are listed too.
    file.checksums.push_back({std::to_string(loc.number), stored, computed});
    if (stored != computed) {
        std::printf("section %d crc todo ckr:%x ckr2:%x\n", loc.number, stored, computed);
        return !kCrcMismatchFails;
    }
    return true;
}

// `damage` is set first and cleared only on success, so every early return leaves it set. A CRC
// mismatch returns 1, a header that does not fit returns -1.
int ReadFileHeader(DwgBitStream& s, DwgFile& file) {
    file.damage = "the file header";
    if (s.size < kLocatorsStart + 2) return -1;
    s.SetPosition(19);
    file.codePage = s.ReadRS();
    const uint32_t count = s.ReadRL();
    // Computed in 64 bits, since the count comes from the file; the check below also bounds the
    // resize. Six locators put the CRC at 25 + 54 = 79.
    const uint64_t crcAt = kLocatorsStart + static_cast<uint64_t>(count) * kLocatorBytes;
    if (crcAt + 2 > s.size) return -1;
    file.locators.resize(count);
    for (DwgSectionLocator& loc : file.locators) {
        loc.number = static_cast<int8_t>(s.ReadRC());
        loc.seeker = s.ReadRL();
        loc.size = s.ReadRL();
    }
    const uint16_t computed = DwgCrc16(s.buffer, static_cast<size_t>(crcAt));
    const uint16_t stored = s.ReadRS();
    file.checksums.push_back({"header", stored, computed});
    if (stored != computed) {
        std::printf("header crc todo ckr:%x ckr2:%x\n", computed, stored);
        if (kCrcMismatchFails) {
            file.damage = "the file header's CRC";
            return 1;
        }
    }
    file.damage.clear();
    return 0;
}

// A drawing without a preview is no failure: `preview` just stays empty.
void CopyPreview(const DwgBitStream& s, DwgFile& file) {
    const int64_t start = DwgFindSentinel(s.buffer, s.size, kDwgSentinelPreviewStart);
    if (start < 0) return;
    const int64_t end = DwgFindSentinel(s.buffer, s.size, kDwgSentinelPreviewEnd);
    // An end sentinel before the image's start holds no image.
    if (end < start + 16) return;
    file.preview.assign(s.buffer + start + 16, s.buffer + end);
}

int ReadHeaderSection(const DwgBitStream& whole, DwgFile& file) {
    const DwgSectionLocator& loc = file.locators[0];
    if (!SectionFits(loc, whole.size)) return -1;
    // The last variable (an RS) may reach into the CRC, never past it.
    DwgBitStream s(whole.buffer, loc.seeker + loc.size - 16, whole.release);
    s.SetPosition(loc.seeker + 16);
    // The classes section reads its data size from these four bytes; here they are passed over.
    s.SkipBytes(4);
    DecodeDwgHeaderVariables(s, file);
    // Checked before the CRC, so variables that run past the limit fail the section even if its
    // checksum matches.
    if (s.Overrun()) return -1;
    return CheckSectionCrc(whole, loc, file) ? 0 : -1;
}

int ReadClassesSection(const DwgBitStream& whole, DwgFile& file) {
    const DwgSectionLocator& loc = file.locators[1];
    if (!SectionFits(loc, whole.size)) return -1;
    // The stream ends where the CRC begins, so a record cannot read into it.
    const uint32_t limit = loc.seeker + loc.size - 18;
    DwgBitStream s(whole.buffer, limit, whole.release);
    s.SetPosition(loc.seeker + 16);
    const uint32_t dataSize = s.ReadRL();
    const uint64_t end = static_cast<uint64_t>(s.byteIndex) + dataSize;
    if (end > limit) return -1;
    // An empty class list holds no record.
    while (s.byteIndex + 1 < end) {
        DwgClass c = ReadDwgClassRecord(s);
        // A record cut off by the limit is not added to the list.
        if (s.Overrun()) return -1;
        file.classes.push_back(std::move(c));
    }
    return CheckSectionCrc(whole, loc, file) ? 0 : -1;
}

// Reads the map section by section, decoding each object as soon as its offset is known. A
// section's size counts its own two bytes but not the CRC that follows it.
int ReadObjectMap(const DwgBitStream& whole, DwgFile& file) {
    const DwgSectionLocator& loc = file.locators[2];
    const uint64_t mapEnd = static_cast<uint64_t>(loc.seeker) + loc.size;
    if (mapEnd > whole.size) return -1;
    DwgBitStream s(whole.buffer, static_cast<uint32_t>(mapEnd), whole.release);
    s.SetPosition(loc.seeker);
    while (true) {
        const uint32_t sectionStart = s.byteIndex;
        if (static_cast<uint64_t>(sectionStart) + 2 > mapEnd) return -1;
        const uint32_t size = (static_cast<uint32_t>(s.ReadRC()) << 8) | s.ReadRC();
        if (size > kMaxMapSection) return -1;
        // The section and the CRC after it lie inside the map.
        if (static_cast<uint64_t>(sectionStart) + size + 2 > mapEnd) return -1;
        // Offsets start again at zero in each section and add up within it: deltas of 100 and 50
        // locate objects at 100 and 150.
        uint32_t offset = 0;
        while (s.byteIndex < sectionStart + size) {
            if (file.Cancelled()) return -1;
            const uint32_t before = s.byteIndex;
            s.ReadMC();  // handle delta
            offset += static_cast<uint32_t>(s.ReadMC());
            // A pair that does not move the stream would repeat forever, so it ends the map.
            if (s.byteIndex == before) return 0;
            // Offsets count from the start of the whole buffer, so the decoder gets `whole` and
            // not the stream that ends with the map.
            if (DecodeDwgObject(file, whole, offset) != 0) return -1;
        }
        s.Align();
        if (static_cast<uint64_t>(s.byteIndex) + 2 > mapEnd) return -1;
        const uint16_t stored = static_cast<uint16_t>((s.ReadRC() << 8) | s.ReadRC());
        // The CRC is compared after the section's objects are decoded, so on a mismatch they are
        // already in `file` although the read fails.
        const uint16_t computed = DwgCrc16(whole.buffer + sectionStart, size);
        file.checksums.push_back({std::to_string(loc.number), stored, computed});
        if (stored != computed) {
            std::printf("section %d crc todo ckr:%x ckr2:%x\n", loc.number, stored, computed);
            if (kCrcMismatchFails) return -1;
        }
        // A section of size 2 holds no pairs and closes the map.
        if (s.byteIndex >= mapEnd || size < 3) return 0;
    }
}

}  // namespace

int ReadDwgR13Sections(DwgBitStream& s, DwgFile& file) {
    const int header = ReadFileHeader(s, file);
    if (header != 0) return header;
    auto damaged = [&](const char* what) {
        file.damage = what;
        return -1;
    };
    // Locators 0 to 2 (header variables, classes, object map) are required.
    if (file.locators.size() < 3) return damaged("the file header (too few section locators)");
    if (file.locators.size() == 6) {
        const DwgSectionLocator& aux = file.locators[5];
        // The fixed length is checked against the buffer; the locator's own size is not used.
        if (static_cast<uint64_t>(aux.seeker) + kAuxiliaryHeaderBytes > s.size) return damaged("the auxiliary header");
        file.auxiliaryHeader.assign(s.buffer + aux.seeker, s.buffer + aux.seeker + kAuxiliaryHeaderBytes);
    }
    CopyPreview(s, file);
    if (ReadHeaderSection(s, file) != 0) return damaged("the header variables section");
    if (ReadClassesSection(s, file) != 0) return damaged("the classes section");
    if (ReadObjectMap(s, file) != 0) return damaged("the object map or an object it locates");
    // A reference may name an object that comes later in the map, so this waits until the map is
    // read.
    ResolveDwgReferences(file);
    return 0;
}

// The release is the place in the table plus one, so the table must keep the order of the release
// constants: AC1015 is third and gives 3. Fewer than six bytes match no entry.
int32_t DwgReleaseOfVersion(const uint8_t* data, size_t size) {
    static const char* const kVersions[] = {"AC1012", "AC1014", "AC1015", "AC1018",
                                            "AC1021", "AC1024", "AC1027", "AC1032"};
    char version[7] = {};
    std::memcpy(version, data, size < 6 ? size : 6);
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(version, kVersions[i]) == 0) return i + 1;
    return kDwgUnknown;
}

// Empties the lists a previous read may have filled. The release is also set on the stream, from
// which the section streams take it.
int DwgRecognizeRelease(DwgBitStream& s, DwgFile& file) {
    file.classes.clear();
    file.objects.clear();
    file.references.clear();
    file.release = DwgReleaseOfVersion(s.buffer, s.size);
    s.release = file.release;
    switch (file.release) {
    case kDwgR13:
    case kDwgR14:
    case kDwgR2000: return ReadDwgR13Sections(s, file);
    case kDwgR2004:
    case kDwgR2010:
    case kDwgR2013:
    case kDwgR2018: return ReadDwgR2004Container(s, file);
    case kDwgR2007: return ReadDwgR2007Container(s, file);
    default: return -1;
    }
}

int ReadDwgBuffer(const uint8_t* data, size_t size, DwgFile& file) {
    if (size > UINT32_MAX) return -1;
    // Gives an empty input a valid address, since the version check copies from the pointer even
    // for zero bytes.
    static const uint8_t kEmpty = 0;
    DwgBitStream s(size ? data : &kEmpty, static_cast<uint32_t>(size));
    // The limits grow with the input: 1,000,000 bytes allow 250,000 objects, 1,000,000 references,
    // 9,048,576 object bytes and 4,000,000 items. They must be set before decoding starts.
    file.maxObjects = size / 4;
    file.maxReferences = size;
    file.maxObjectBytes = 8 * uint64_t(size) + (uint64_t(1) << 20);
    file.itemsLeft = 4 * uint64_t(size);
    const int rc = DwgRecognizeRelease(s, file);
    // Callers see only 0, kDwgDamaged or -1.
    return rc == 0 ? 0 : rc == kDwgDamaged ? kDwgDamaged : -1;
}

// `release` is set before the later checks, so after a failure the caller can still tell a
// recognized drawing from some other file.
int ReadDwgFileData(const std::filesystem::path& path, DwgFile& file) {
    file.release = kDwgUnknown;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0) return -1;

    // The version string alone decides whether the rest is worth reading.
    uint8_t version[6] = {};
    const std::streamsize head = length < 6 ? std::streamsize(length) : 6;
    in.read(reinterpret_cast<char*>(version), head);
    if (in.gcount() != head) return -1;
    file.release = DwgReleaseOfVersion(version, size_t(head));
    if (file.release < kDwgR13) return -1;
    // Tested before the buffer is allocated, and only for a file whose version was recognized.
    if (static_cast<uint64_t>(length) > kMaxDwgFileBytes) {
        file.damage = "the file's size (more than the reader loads)";
        return -1;
    }

    std::vector<uint8_t> buffer(static_cast<size_t>(length));
    // The version bytes were already taken from the stream, so they are copied and the read goes
    // on behind them.
    std::memcpy(buffer.data(), version, size_t(head));
    in.read(reinterpret_cast<char*>(buffer.data()) + head, length - head);
    if (in.gcount() != length - head) {
        file.damage = "the file (it could not be read to its end)";
        return -1;
    }
    in.close();
    return ReadDwgBuffer(buffer.data(), buffer.size(), file);
}
