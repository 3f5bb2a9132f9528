// The R2004 ("AC1018") container: a masked file header, a compressed page
// map and section map, and sections stored as compressed pages. This layer
// only rebuilds section bytes; the header, class and object parsers read
// the rebuilt buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Section ids of the sections the reader consumes.
namespace R2004Section {
constexpr uint32_t Header = 1;
constexpr uint32_t Classes = 3;
constexpr uint32_t ObjectMap = 4;
constexpr uint32_t Objects = 7;
}  // namespace R2004Section

struct R2004Page {
    int32_t number = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t gap[4] = {0, 0, 0, 0};  // only for pages with a negative number
};

struct R2004SectionRecord {
    uint32_t dataSizeLow = 0, dataSizeHigh = 0;
    uint32_t pageCount = 0;
    uint32_t maxPageSize = 0;
    uint32_t unknown = 0;
    uint32_t compressed = 0;
    uint32_t id = 0;
    uint32_t encrypted = 0;
    char name[64] = {};
    // Index into R2004Container::pages per page, or -1 when the page number
    // is not in the page map.
    std::vector<int32_t> pages;
};

struct R2004Container {
    uint16_t codePage = 0;
    uint8_t header[108] = {};  // the unmasked file header at 0x80
    uint32_t pageMapAddress = 0;
    uint32_t sectionMapId = 0;
    std::vector<R2004Page> pages;
    std::vector<R2004SectionRecord> sections;
    bool hasSectionMap = false;
};

// Results of DwgDecompress.
namespace Decompress {
constexpr int Ok = 0;          // terminating opcode or compressed size reached
constexpr int BadOpcode = 1;   // an opcode 0x00..0x0F
constexpr int OutOfBounds = 2; // a read past the input or a write past the output
}  // namespace Decompress

// XORs `n` bytes (n <= 108) with the file header mask sequence.
void R2004UnmaskHeader(const uint8_t* in, uint8_t* out, size_t n);

// Decompresses from input[start ...] (at most compressedSize bytes, never
// past inputSize) into output[0 .. outputCapacity). `written` receives the
// number of bytes produced so far, also on failure. With a null `output`
// nothing is written and `written` counts what the input produces.
int DwgDecompress(const uint8_t* input, size_t inputSize, size_t start, size_t compressedSize,
                  uint8_t* output, size_t outputCapacity, size_t& written);

// Largest buffer a section (or a system page) of a file of `fileSize` bytes
// may rebuild into.
size_t R2004SectionBound(size_t fileSize);

// Reads the file header, page map and section map. 0 on success, -1 when
// the page map cannot be built.
int ReadR2004Container(const uint8_t* file, size_t fileSize, R2004Container& container);

// Rebuilds section `id`: 0 and the bytes in `out`; 1 when no section has
// that id; 2 when the section would exceed R2004SectionBound, claims more
// data than its pages produce, or cannot be allocated. The buffer holds only
// what the pages produce; a page that is damaged ends the section's data
// there.
int ReadR2004Section(const uint8_t* file, size_t fileSize, const R2004Container& container,
                     uint32_t id, std::vector<uint8_t>& out);
