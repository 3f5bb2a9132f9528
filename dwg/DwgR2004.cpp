#include "dwg/DwgR2004.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// The smallest page header (a system page's).
constexpr size_t kMinPageBytes = 20;

// Assembles the value byte by byte, so `p` needs no alignment; the caller has already checked that
// four bytes are there.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bounded byte source over [start, limit) of the input.
struct Input {
    const uint8_t* data;
    size_t pos;
    size_t limit;
    // Kept apart from `pos` so that Consumed() can be compared with the compressed size, which
    // counts from here and not from the start of the file.
    size_t start;
    bool overrun = false;

    // At the limit `b` is left unset, so callers must test the result before using it.
    bool Next(uint8_t& b) {
        if (pos >= limit) {
            overrun = true;
            return false;
        }
        b = data[pos++];
        return true;
    }
    size_t Consumed() const { return pos - start; }
};

// Bounded byte sink; without `data` it only counts what would be written.
struct Output {
    uint8_t* data;
    size_t capacity;
    size_t pos = 0;
    bool overrun = false;

    bool Put(uint8_t b) {
        if (pos >= capacity) {
            overrun = true;
            return false;
        }
        if (data) data[pos] = b;
        ++pos;
        return true;
    }
};

// Literal run length; a byte of 0x10 or more is handed back as the next opcode.
bool LiteralLength(Input& in, size_t& length, int& pending) {
    uint8_t b;
    if (!in.Next(b)) return false;
    if (b >= 0x10) {
        length = 0;
        pending = b;
        return true;
    }
    // A byte from 0x01 to 0x0F is a short run: 0x05 means 8 literals.
    if (b != 0) {
        length = size_t(b) + 3;
        return true;
    }
    // Each further zero byte adds 255 and the first nonzero byte ends the count. The bytes 00 00
    // 02 give one counted zero, so 15 + 255 + 2 + 3 = 275 literals.
    size_t zeros = 0;
    uint8_t c = 0;
    for (;;) {
        if (!in.Next(c)) return false;
        if (c != 0) break;
        ++zeros;
    }
    length = 0x0F + 0xFF * zeros + c + 3;
    return true;
}

// Length extension of the copy opcodes. Here the leading zero counts too, unlike in LiteralLength:
// the bytes 00 05 give 255 + 5 = 260.
bool LongLength(Input& in, size_t& value) {
    uint8_t b;
    if (!in.Next(b)) return false;
    if (b != 0) {
        value = b;
        return true;
    }
    size_t zeros = 1;
    for (;;) {
        if (!in.Next(b)) return false;
        if (b != 0) break;
        ++zeros;
    }
    value = 0xFF * zeros + b;
    return true;
}

// Stops at the first byte that cannot be read or written; those already copied stay in the output
// and are counted.
bool CopyLiterals(Input& in, Output& out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b;
        if (!in.Next(b) || !out.Put(b)) return false;
    }
    return true;
}

bool CopyBack(Output& out, size_t length, size_t offset) {
    if (offset + 1 > out.pos) {
        out.overrun = true;
        return false;
    }
    if (!out.data) {
        if (length > out.capacity - out.pos) {
            out.pos = out.capacity;
            out.overrun = true;
            return false;
        }
        out.pos += length;
        return true;
    }
    size_t from = out.pos - offset - 1;
    for (size_t i = 0; i < length; ++i)
        if (!out.Put(out.data[from + i])) return false;
    return true;
}

// The compressed size in the masked header of the data page at `address`
// (which has its 32 header bytes in the file).
uint32_t PageDataSize(const uint8_t* file, uint32_t address) {
    return ReadLE32(file + address + 8) ^ (address ^ 0x4164536Bu);
}

// Decompresses a system page (page map or section map) at `address`.
bool ReadSystemPage(const uint8_t* file, size_t fileSize, uint64_t address,
                    std::vector<uint8_t>& out) {
    out.clear();
    if (address > fileSize || fileSize - address < 20) return false;
    const uint8_t* h = file + address;
    uint32_t decompressedSize = ReadLE32(h + 4);
    uint32_t compressedSize = ReadLE32(h + 8);
    if (decompressedSize > R2004SectionBound(fileSize)) return false;
    // The buffer holds what the page's data produces, not what its header
    // claims; a damaged page keeps what decoded before the damage.
    size_t written = 0;
    DwgDecompress(file, fileSize, size_t(address) + 20, compressedSize, nullptr, decompressedSize,
                  written);
    out.resize(written);
    DwgDecompress(file, fileSize, size_t(address) + 20, compressedSize, out.data(), out.size(),
                  written);
    out.resize(written);
    return true;
}

}  // namespace

// The mask is a running generator seeded with 1, whose state wraps at 32 bits; bits 16 to 23 of
// each state mask one byte. The first state is 0x29E2C0, so the first byte is XORed with 0x29.
// Calling it again on the result restores the input.
void R2004UnmaskHeader(const uint8_t* in, uint8_t* out, size_t n) {
    uint32_t reg = 1;
    for (size_t i = 0; i < n; ++i) {
        reg = reg * 0x343FDu + 0x269EC3u;
        out[i] = uint8_t(in[i] ^ uint8_t(reg >> 16));
    }
}

size_t R2004SectionBound(size_t fileSize) {
    // Real drawings compress a few times over; a section many times larger
    // than the whole file is damage or hostility.
    const size_t bound = fileSize * 64 + (size_t(1) << 20);
    // A 1 MiB file may rebuild into 65 MiB; from 16 MiB of file on, this 1 GiB cap decides.
    const size_t cap = size_t(1) << 30;
    return bound < cap ? bound : cap;
}

int DwgDecompress(const uint8_t* input, size_t inputSize, size_t start, size_t compressedSize,
                  uint8_t* output, size_t outputCapacity, size_t& written) {
    written = 0;
    if (start > inputSize) return Decompress::OutOfBounds;
    size_t limit = inputSize;
    // `compressedSize` may reach past the file, so reading stops at whichever end comes first.
    if (compressedSize < inputSize - start) limit = start + compressedSize;
    Input in{input, start, limit, start};
    Output out{output, outputCapacity};
    auto fail = [&]() {
        written = out.pos;
        return Decompress::OutOfBounds;
    };

    // An opcode already consumed while looking for a literal length, or -1. It must be used before
    // another byte is read, or the stream would lose step.
    int pending = -1;
    size_t literal = 0;
    if (!LiteralLength(in, literal, pending) || !CopyLiterals(in, out, literal)) return fail();
    // Data may end by its compressed size without a terminating opcode, so this is tested after
    // each complete step.
    if (in.Consumed() >= compressedSize) {
        written = out.pos;
        return Decompress::Ok;
    }
    for (;;) {
        uint8_t opcode;
        if (pending >= 0) {
            opcode = uint8_t(pending);
            pending = -1;
        } else if (!in.Next(opcode)) {
            return fail();
        }
        size_t length = 0, offset = 0, literals = 0;
        // Must be tested before the range below, which would take 0x11 for a copy of 3 bytes.
        if (opcode == 0x11) {
            written = out.pos;
            return Decompress::Ok;
        }
        // Reached after a copy with 1 to 3 literals of its own, where the next byte is taken as an
        // opcode without passing through LiteralLength.
        if (opcode < 0x10) {
            written = out.pos;
            return Decompress::BadOpcode;
        }
        // Long form, with two offset bytes after the length. 0x12 to 0x1F copy 4 to 17 bytes and
        // 0x21 to 0x3F copy 3 to 33; 0x10 and 0x20 take longer lengths from extension bytes.
        if (opcode < 0x40) {
            if (opcode == 0x10) {
                if (!LongLength(in, length)) return fail();
                length += 9;
            } else if (opcode < 0x20) {
                length = size_t(opcode & 0x0F) + 2;
            } else if (opcode == 0x20) {
                if (!LongLength(in, length)) return fail();
                length += 0x21;
            } else {
                length = size_t(opcode) - 0x1E;
            }
            uint8_t f, s;
            if (!in.Next(f) || !in.Next(s)) return fail();
            // Six bits from the first byte and eight from the second give 0 to 0x3FFF; opcodes
            // below 0x20 shift that range up to reach further back.
            offset = size_t(f >> 2) | (size_t(s) << 6);
            if (opcode < 0x20) offset += 0x3FFF;
            literals = f & 3;
        } else {
            // Short form: 0x5A followed by 0x03 copies 4 bytes with offset 2 + 12 = 14, so from 15
            // bytes back, and then takes 2 literals.
            uint8_t next;
            if (!in.Next(next)) return fail();
            length = size_t(opcode >> 4) - 1;
            offset = size_t((opcode >> 2) & 3) | (size_t(next) << 2);
            literals = opcode & 3;
        }
        if (!CopyBack(out, length, offset)) return fail();
        if (in.Consumed() >= compressedSize) break;
        // No literals in the opcode means that a separate length follows, which may turn out to be
        // the next opcode and land in `pending`.
        if (literals == 0 && !LiteralLength(in, literals, pending)) return fail();
        if (!CopyLiterals(in, out, literals)) return fail();
        if (in.Consumed() >= compressedSize) break;
    }
    written = out.pos;
    return Decompress::Ok;
}

int ReadR2004Container(const uint8_t* file, size_t fileSize, R2004Container& c) {
    c = R2004Container();
    if (fileSize < 0x80 + sizeof(c.header)) return -1;
    c.codePage = uint16_t(file[19] | (file[20] << 8));
    R2004UnmaskHeader(file + 0x80, c.header, sizeof(c.header));
    c.pageMapAddress = ReadLE32(c.header + 0x54);
    c.sectionMapId = ReadLE32(c.header + 0x5C);

    // Page map: (number, size) pairs; addresses are the running sum of sizes.
    std::vector<uint8_t> map;
    if (!ReadSystemPage(file, fileSize, uint64_t(c.pageMapAddress) + 0x100, map)) return -1;
    uint32_t address = 0x100;
    size_t p = 0;
    // Every page takes at least a page header of the file: a map that lists
    // more pages than the file can hold is damaged past that point.
    const size_t maxPages = fileSize / kMinPageBytes;
    while (map.size() - p >= 8 && c.pages.size() < maxPages) {
        R2004Page page;
        page.number = int32_t(ReadLE32(map.data() + p));
        page.size = ReadLE32(map.data() + p + 4);
        page.address = address;
        p += 8;
        // A negative number marks a gap with 16 more bytes in the map. It still advances the
        // address below, since it takes up room in the file.
        if (page.number < 0) {
            if (map.size() - p < 16) break;
            for (int i = 0; i < 4; ++i) page.gap[i] = ReadLE32(map.data() + p + 4 * i);
            p += 16;
        }
        // With a first page of size 0x7400 at 0x100, the second starts at 0x7500.
        address += page.size;
        c.pages.push_back(page);
    }
    if (c.pages.empty()) return -1;
    // The first page of each number, as the lookups below take it.
    std::unordered_map<int32_t, int32_t> byNumber;
    byNumber.reserve(c.pages.size());
    for (size_t k = 0; k < c.pages.size(); ++k) byNumber.emplace(c.pages[k].number, int32_t(k));
    auto find = [&](int32_t number) {
        const auto it = byNumber.find(number);
        return it == byNumber.end() ? -1 : it->second;
    };

    // Section map.
    const int32_t mapIndex =
        c.sectionMapId <= uint32_t(INT32_MAX) ? find(int32_t(c.sectionMapId)) : -1;
    // Still a success: the page list stands, and section lookups then find nothing.
    if (mapIndex < 0) return 0;
    const R2004Page* mapPage = &c.pages[size_t(mapIndex)];
    std::vector<uint8_t> sm;
    if (!ReadSystemPage(file, fileSize, mapPage->address, sm)) return 0;
    c.hasSectionMap = true;
    if (sm.size() < 20) return 0;
    uint32_t count = ReadLE32(sm.data());
    p = 20;
    for (uint32_t s = 0; s < count; ++s) {
        // The count is not trusted by itself; a record needs its full 96 bytes.
        if (sm.size() - p < 32 + 64) break;
        R2004SectionRecord r;
        const uint8_t* q = sm.data() + p;
        r.dataSizeLow = ReadLE32(q);
        r.dataSizeHigh = ReadLE32(q + 4);
        r.pageCount = ReadLE32(q + 8);
        r.maxPageSize = ReadLE32(q + 12);
        r.unknown = ReadLE32(q + 16);
        r.compressed = ReadLE32(q + 20);
        r.id = ReadLE32(q + 24);
        r.encrypted = ReadLE32(q + 28);
        std::memcpy(r.name, q + 32, 64);
        p += 96;
        bool truncated = false;
        // With 10000 pages or more the list is not read and `pages` stays empty, which makes
        // ReadR2004Section refuse the section.
        if (r.pageCount != 0 && r.pageCount < 10000) {
            if ((sm.size() - p) / 16 < r.pageCount) {
                // The map ends inside the page list: keep the pages it holds.
                r.pageCount = uint32_t((sm.size() - p) / 16);
                truncated = true;
            }
            r.pages.reserve(r.pageCount);
            for (uint32_t i = 0; i < r.pageCount; ++i) {
                // Each entry takes 16 bytes, of which the page number is the first four.
                const int32_t number = int32_t(ReadLE32(sm.data() + p));
                p += 16;
                r.pages.push_back(find(number));
            }
        }
        c.sections.push_back(std::move(r));
        if (truncated) break;
    }
    return 0;
}

int ReadR2004Section(const uint8_t* file, size_t fileSize, const R2004Container& c, uint32_t id,
                     std::vector<uint8_t>& out) {
    out.clear();
    const R2004SectionRecord* r = nullptr;
    for (const R2004SectionRecord& s : c.sections)
        if (s.id == id) {
            r = &s;
            break;
        }
    if (!r) return 1;
    const uint64_t total = uint64_t(r->pageCount) * r->maxPageSize;
    if (total > R2004SectionBound(fileSize)) return 2;
    // Pages missing from the section map (a count of 10000 or more) hold nothing.
    if (r->pages.size() < r->pageCount) return 2;

    // What each page's data produces, counted without a buffer. Each page
    // fills its slot of maxPageSize bytes; a page that is damaged ends the
    // section's data there.
    std::vector<size_t> produced(r->pages.size(), 0);
    size_t extent = 0, sum = 0;
    for (size_t i = 0; i < r->pages.size(); ++i) {
        if (r->pages[i] < 0) continue;  // not in the page map: stays zero
        const uint32_t address = c.pages[size_t(r->pages[i])].address;
        if (address > fileSize || fileSize - address < 32) break;
        size_t written = 0;
        const int rc = DwgDecompress(file, fileSize, size_t(address) + 32, PageDataSize(file, address),
                                     nullptr, r->maxPageSize, written);
        produced[i] = written;
        sum += written;
        if (written) extent = i * size_t(r->maxPageSize) + written;
        if (rc == Decompress::OutOfBounds) break;
    }
    // A section claiming more data than its pages produce is damaged; the
    // buffer never holds more than they produce.
    const uint64_t dataSize = uint64_t(r->dataSizeLow) | (uint64_t(r->dataSizeHigh) << 32);
    if (dataSize > sum) return 2;
    try {
        out.assign(std::min<size_t>(extent, size_t(dataSize)), 0);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    for (size_t i = 0; i < produced.size(); ++i) {
        const size_t base = i * size_t(r->maxPageSize);
        if (produced[i] == 0 || base >= out.size()) continue;
        const uint32_t address = c.pages[size_t(r->pages[i])].address;
        size_t written = 0;
        DwgDecompress(file, fileSize, size_t(address) + 32, PageDataSize(file, address), out.data() + base,
                      std::min(produced[i], out.size() - base), written);
    }
    return 0;
}
