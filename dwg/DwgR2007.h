// The R2007 ("AC1021") container: a Reed-Solomon coded, compressed file
// header at 0x80, a page map and a section map in system pages, and
// sections stored as Reed-Solomon coded, compressed data pages. Parity bytes
// are dropped, not checked. This layer only rebuilds section bytes; the
// header, class and object parsers read the rebuilt buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes of the decompressed file header.
constexpr size_t kR2007FileHeaderBytes = 0x110;

// The decompressed file header: 34 little-endian 64-bit fields.
struct R2007FileHeader {
    uint64_t field[34] = {};
    uint64_t headerSize() const { return field[0]; }
    uint64_t pagesMapCorrection() const { return field[3]; }
    uint64_t pagesMapOffset() const { return field[7]; }
    uint64_t pagesMapSizeCompressed() const { return field[10]; }
    uint64_t pagesMapSizeUncompressed() const { return field[11]; }
    uint64_t pagesMaxId() const { return field[13]; }
    uint64_t sectionsMapSizeCompressed() const { return field[22]; }
    uint64_t sectionsMapId() const { return field[24]; }
    uint64_t sectionsMapSizeUncompressed() const { return field[25]; }
    uint64_t sectionsMapCorrection() const { return field[27]; }
    uint64_t streamVersion() const { return field[29]; }
};

struct R2007Page {
    int64_t id = 0;
    uint64_t offset = 0;  // in the file
    uint64_t size = 0;
};

struct R2007SectionPage {
    uint64_t offset = 0;  // in the section's data
    uint64_t size = 0;
    int64_t id = 0;
    uint64_t uncompressedSize = 0;
    uint64_t compressedSize = 0;
};

struct R2007Section {
    std::string name;  // the UTF-16 name, ASCII only ('?' for others)
    uint64_t dataSize = 0;
    uint64_t maxSize = 0;
    uint64_t encryption = 0;
    uint64_t encoding = 0;  // 1 = plain blocks, 4 = interleaved blocks
    std::vector<R2007SectionPage> pages;
};

struct R2007Container {
    R2007FileHeader header;
    std::vector<R2007Page> pages;  // sorted by id
    std::vector<R2007Section> sections;
};

// Results of the R2007 container functions.
namespace R2007Result {
constexpr int Ok = 0;
constexpr int BadFileHeader = 1;
constexpr int BadPageMap = 2;
constexpr int BadSectionMap = 3;
constexpr int NoSection = 4;
constexpr int BadSection = 5;
constexpr int Damaged = 6;  // a section or page claiming more than its data produces
}  // namespace R2007Result

// Gathers the data bytes of `blocks` interleaved Reed-Solomon code words of
// 255 bytes with `dataBytes` data bytes each: byte j of word b sits at
// raw[blocks * j + b]. `raw` must hold blocks * 255 bytes.
void R2007Deinterleave(const uint8_t* raw, size_t blocks, size_t dataBytes, uint8_t* out);

// Decodes the file header page at 0x80 into `header`.
int ReadR2007FileHeader(const uint8_t* file, size_t fileSize, R2007FileHeader& header);

// Reads a system page (page map or section map): `stored` bytes (compressed
// when fewer than `uncompressed`), repeated `correction` times, coded as
// RS(255,239) words at `at`. 0 and the bytes in `out`, or an R2007Result.
int ReadR2007SystemPage(const uint8_t* file, size_t fileSize, uint64_t at, uint64_t compressed,
                        uint64_t uncompressed, uint64_t correction, std::vector<uint8_t>& out);

// Reads the file header, page map and section map.
int ReadR2007Container(const uint8_t* file, size_t fileSize, R2007Container& container);

// Rebuilds the section called `name` into `out`, which grows as its pages
// are decompressed; Damaged when the section claims more bytes than its
// pages produce, or a page more than its data does.
int ReadR2007Section(const uint8_t* file, size_t fileSize, const R2007Container& container,
                     const char* name, std::vector<uint8_t>& out);
