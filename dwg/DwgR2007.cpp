#include "dwg/DwgR2007.h"

#include "dwg/DwgR2004.h"
#include "dwg/DwgR21Decompress.h"

#include <algorithm>
#include <cstring>

namespace {

// Page and map offsets count from the end of the file header page.
constexpr uint64_t kPageBase = 0x480;
constexpr size_t kFileHeaderAt = 0x80;
// Together with the start at 0x80 this ends at 0x480, where the page offsets begin.
constexpr size_t kFileHeaderPage = 0x400;

uint64_t Le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

// Signed, because the file header uses the sign of its length as a flag.
int32_t Le32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Whether `stored` bytes of payload unpack to exactly `uncompressed`
// bytes, counted without a buffer.
bool Unpacks(const uint8_t* payload, uint64_t stored, uint64_t uncompressed) {
    if (stored >= uncompressed) return true;
    size_t written = 0;
    const int r = DwgR21Decompress(payload, size_t(stored), nullptr, size_t(uncompressed), written);
    return r == R21Decompress::Ok && written == uncompressed;
}

// Unpacks `stored` bytes of payload into `out`: decompressed to exactly
// `uncompressed` bytes when fewer were stored, else copied. Nothing is
// allocated for a claim the payload does not make good.
bool Unpack(const uint8_t* payload, uint64_t stored, uint64_t uncompressed, std::vector<uint8_t>& out) {
    if (stored < uncompressed) {
        if (!Unpacks(payload, stored, uncompressed)) return false;
        out.assign(size_t(uncompressed), 0);
        size_t written = 0;
        const int r = DwgR21Decompress(payload, size_t(stored), out.data(), out.size(), written);
        return r == R21Decompress::Ok && written == uncompressed;
    }
    out.assign(payload, payload + uncompressed);
    return true;
}

// Binary search, so the pages must be sorted by id as ReadPageMap leaves them. The result points
// into `c.pages` and is valid while that vector is unchanged.
const R2007Page* FindPage(const R2007Container& c, int64_t id) {
    auto it = std::lower_bound(c.pages.begin(), c.pages.end(), id,
                               [](const R2007Page& p, int64_t v) { return p.id < v; });
    return it != c.pages.end() && it->id == id ? &*it : nullptr;
}

int ReadPageMap(const uint8_t* file, size_t fileSize, R2007Container& c) {
    const R2007FileHeader& h = c.header;
    std::vector<uint8_t> map;
    // Checked before the base is added, so that the sum cannot wrap.
    if (h.pagesMapOffset() > fileSize) return R2007Result::BadPageMap;
    if (ReadR2007SystemPage(file, fileSize, h.pagesMapOffset() + kPageBase, h.pagesMapSizeCompressed(),
                            h.pagesMapSizeUncompressed(), h.pagesMapCorrection(), map) != 0)
        return R2007Result::BadPageMap;
    uint64_t offset = kPageBase;
    // Entries are a size and an id. Sizes 0x400 and 0x800 put the first two pages at 0x480 and
    // 0x880, and the next at 0x1080.
    for (size_t at = 0; at + 16 <= map.size(); at += 16) {
        const uint64_t size = Le64(&map[at]);
        const int64_t id = int64_t(Le64(&map[at + 8]));
        // Keeping both terms within the file size stops the running offset from wrapping. The last
        // page may still end past the file; readers check that themselves.
        if (size > fileSize || offset > fileSize) return R2007Result::BadPageMap;
        // Pages with a negative id are free space; they still take room.
        if (id > 0) c.pages.push_back({id, offset, size});
        offset += size;
    }
    // Comes after the offsets are summed, since these depend on the order in the file.
    std::sort(c.pages.begin(), c.pages.end(), [](const R2007Page& a, const R2007Page& b) { return a.id < b.id; });
    // Equal ids are now neighbours. They are refused because a lookup could not tell which page is
    // meant.
    for (size_t k = 1; k < c.pages.size(); ++k)
        if (c.pages[k].id == c.pages[k - 1].id) return R2007Result::BadPageMap;
    return c.pages.empty() ? R2007Result::BadPageMap : R2007Result::Ok;
}

int ReadSectionMap(const uint8_t* file, size_t fileSize, R2007Container& c) {
    const R2007FileHeader& h = c.header;
    const R2007Page* page = FindPage(c, int64_t(h.sectionsMapId()));
    if (!page) return R2007Result::BadSectionMap;
    std::vector<uint8_t> map;
    // The page's offset already includes the base, unlike the page map's own offset in the header.
    if (ReadR2007SystemPage(file, fileSize, page->offset, h.sectionsMapSizeCompressed(),
                            h.sectionsMapSizeUncompressed(), h.sectionsMapCorrection(), map) != 0)
        return R2007Result::BadSectionMap;
    size_t at = 0;
    // A record is 64 fixed bytes, then the name, then 56 bytes per page; fewer than 64 bytes at
    // the end are ignored.
    while (at + 64 <= map.size()) {
        R2007Section s;
        const uint8_t* p = &map[at];
        s.dataSize = Le64(p);
        s.maxSize = Le64(p + 8);
        s.encryption = Le64(p + 16);
        const uint64_t nameLength = Le64(p + 32);
        s.encoding = Le64(p + 48);
        const uint64_t pageCount = Le64(p + 56);
        at += 64;
        // The name's length counts bytes, its terminating zero unit included.
        if (nameLength > map.size() - at) return R2007Result::BadSectionMap;
        // Reduces 16-bit units to ASCII, with '?' for the rest: the bytes 41 00 00 00 give "A". An
        // odd last byte is left out.
        for (uint64_t k = 0; k + 1 < nameLength; k += 2) {
            const uint16_t unit = uint16_t(map[at + k] | (map[at + k + 1] << 8));
            if (unit == 0) break;
            s.name.push_back(unit < 0x80 ? char(unit) : '?');
        }
        // Skips the full stored length even if a zero unit ended the name early, or the page list
        // would be read from the wrong place.
        at += size_t(nameLength);
        // Dividing the remaining bytes avoids the overflow that multiplying a damaged count by 56
        // could cause.
        if (pageCount > (map.size() - at) / 56) return R2007Result::BadSectionMap;
        for (uint64_t k = 0; k < pageCount; ++k, at += 56) {
            const uint8_t* q = &map[at];
            R2007SectionPage sp;
            sp.offset = Le64(q);
            sp.size = Le64(q + 8);
            sp.id = int64_t(Le64(q + 16));
            sp.uncompressedSize = Le64(q + 24);
            sp.compressedSize = Le64(q + 32);
            s.pages.push_back(sp);
        }
        c.sections.push_back(std::move(s));
    }
    return c.sections.empty() ? R2007Result::BadSectionMap : R2007Result::Ok;
}

}  // namespace

// The blocks are stored with their bytes interleaved: byte j of block b lies at `blocks * j + b`,
// so with 3 blocks byte 2 of block 1 is raw[7]. It reads and writes `blocks * dataBytes` bytes,
// and the remaining bytes of the blocks, stored after them, are not touched.
void R2007Deinterleave(const uint8_t* raw, size_t blocks, size_t dataBytes, uint8_t* out) {
    for (size_t b = 0; b < blocks; ++b)
        for (size_t j = 0; j < dataBytes; ++j) out[b * dataBytes + j] = raw[blocks * j + b];
}

int ReadR2007FileHeader(const uint8_t* file, size_t fileSize, R2007FileHeader& header) {
    if (fileSize < kFileHeaderAt + kFileHeaderPage) return R2007Result::BadFileHeader;
    uint8_t dec[3 * 239];
    R2007Deinterleave(file + kFileHeaderAt, 3, 239, dec);
    const int32_t length = Le32(dec + 0x18);
    // A negative length marks a header stored without compression.
    const uint64_t stored = length < 0 ? uint64_t(-int64_t(length)) : uint64_t(length);
    // The payload starts 0x20 bytes into the 717 gathered ones, so at most 685 can belong to it.
    if (stored == 0 || stored > sizeof(dec) - 0x20) return R2007Result::BadFileHeader;
    std::vector<uint8_t> bytes;
    if (length > 0) {
        if (!Unpack(dec + 0x20, stored, kR2007FileHeaderBytes, bytes)) return R2007Result::BadFileHeader;
    } else {
        if (stored < kR2007FileHeaderBytes) return R2007Result::BadFileHeader;
        bytes.assign(dec + 0x20, dec + 0x20 + kR2007FileHeaderBytes);
    }
    // Reads 34 words of 8 bytes, 272 bytes in all.
    for (size_t k = 0; k < 34; ++k) header.field[k] = Le64(&bytes[k * 8]);
    return R2007Result::Ok;
}

int ReadR2007SystemPage(const uint8_t* file, size_t fileSize, uint64_t at, uint64_t compressed,
                        uint64_t uncompressed, uint64_t correction, std::vector<uint8_t>& out) {
    // A compressed size not below the uncompressed one means plain storage, which Unpack
    // recognises by equal sizes.
    const uint64_t stored = std::min(compressed, uncompressed);
    if (stored == 0 || uncompressed > R2004SectionBound(fileSize) || at > fileSize) return R2007Result::BadPageMap;
    if (correction == 0 || correction > fileSize) return R2007Result::BadPageMap;
    // `correction` is the number of copies of the payload, each padded to 8 bytes. With 100 bytes
    // stored and 3 copies, 3 * 104 = 312 bytes need 2 blocks, so 510 bytes of the file.
    const uint64_t aligned = (stored + 7) & ~uint64_t(7);
    // Every copy must fit in the file, so the word count is bounded by it.
    if (aligned > fileSize || correction > uint64_t(fileSize) * 2 / aligned) return R2007Result::BadPageMap;
    const uint64_t blocks = (aligned * correction + 238) / 239;
    // `at` was checked against the file size above, so the subtraction cannot wrap.
    if (blocks * 255 > fileSize - at) return R2007Result::BadPageMap;
    std::vector<uint8_t> dec(size_t(blocks * 239));
    R2007Deinterleave(file + at, size_t(blocks), 239, dec.data());
    // Unpacks the first copy, which lies at the start of the gathered data.
    return Unpack(dec.data(), stored, uncompressed, out) ? R2007Result::Ok : R2007Result::BadPageMap;
}

int ReadR2007Container(const uint8_t* file, size_t fileSize, R2007Container& container) {
    container = R2007Container();
    if (ReadR2007FileHeader(file, fileSize, container.header) != 0) return R2007Result::BadFileHeader;
    // The order is fixed: the section map's page is found through the page map.
    if (int r = ReadPageMap(file, fileSize, container)) return r;
    return ReadSectionMap(file, fileSize, container);
}

int ReadR2007Section(const uint8_t* file, size_t fileSize, const R2007Container& container,
                     const char* name, std::vector<uint8_t>& out) {
    out.clear();
    const R2007Section* section = nullptr;
    for (const R2007Section& s : container.sections)
        if (s.name == name) section = &s;
    if (!section) return R2007Result::NoSection;
    if (section->dataSize > R2004SectionBound(fileSize)) return R2007Result::Damaged;
    std::vector<uint8_t> dec, bytes;
    // Pages of a sound file do not overlap: all a section reads fits in the file.
    uint64_t rawBytes = 0;
    // The buffer grows as pages arrive, never past what they have produced
    // so far: pages lie end to end, so a page reaching beyond the bytes of
    // the pages before it and itself claims what no data makes.
    uint64_t produced = 0;
    for (const R2007SectionPage& sp : section->pages) {
        const R2007Page* page = FindPage(container, sp.id);
        if (!page) return R2007Result::BadSection;
        if (sp.offset > section->dataSize || sp.uncompressedSize > section->dataSize - sp.offset)
            return R2007Result::BadSection;
        const uint64_t stored = std::min(sp.compressedSize, sp.uncompressedSize);
        const uint64_t aligned = (stored + 7) & ~uint64_t(7);
        if (aligned > page->size) return R2007Result::BadSection;
        const uint64_t blocks = (aligned + 250) / 251;
        if (page->offset > fileSize || blocks * 255 > fileSize - page->offset) return R2007Result::BadSection;
        rawBytes += blocks * 255;
        if (rawBytes > fileSize) return R2007Result::BadSection;
        // A page of no bytes adds nothing (and its empty buffers may have
        // no storage to copy to or from); bytes are never made of none.
        if (sp.uncompressedSize == 0) continue;
        if (blocks == 0) return R2007Result::BadSection;
        dec.resize(size_t(blocks * 251));
        if (section->encoding == 4)
            R2007Deinterleave(file + page->offset, size_t(blocks), 251, dec.data());
        else
            std::memcpy(dec.data(), file + page->offset, dec.size());
        // A page claiming more than its bytes could ever unpack to damages
        // the file; one whose data does not make its size loses the section.
        if (sp.uncompressedSize > stored * kR21MaxRatio) return R2007Result::Damaged;
        produced += sp.uncompressedSize;
        if (sp.offset + sp.uncompressedSize > produced) return R2007Result::Damaged;
        if (!Unpack(dec.data(), stored, sp.uncompressedSize, bytes)) return R2007Result::BadSection;
        if (out.size() < sp.offset + bytes.size()) out.resize(size_t(sp.offset + bytes.size()));
        std::memcpy(out.data() + sp.offset, bytes.data(), bytes.size());
    }
    // The section's size is a claim too: the pages must have made it.
    if (section->dataSize > produced) return R2007Result::Damaged;
    out.resize(size_t(section->dataSize));
    return R2007Result::Ok;
}
