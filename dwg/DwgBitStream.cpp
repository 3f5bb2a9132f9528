/*
 * Decodes the bit-packed fields of a DWG stream and computes the checksum and sentinel offsets of
 * its sections. The field decoders are built on ReadBits, which works at any bit offset, so a
 * field needs no alignment. A read past the end still returns a value and sets a flag that stays
 * set, so callers decode first and ask Overrun afterwards. The release decides the layout of some
 * fields and, from R2007 on, sends texts to the separate string stream.
 */
#include "dwg/DwgBitStream.h"


#include <array>
#include <cstring>

namespace {

// Entry i is what eight shift steps, low bit first, make of a register holding i: 0 stays 0, and 1
// becomes 0xC0C1.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t r = static_cast<uint16_t>(i);
        for (int step = 0; step < 8; ++step)
            r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0xA001) : static_cast<uint16_t>(r >> 1);
        table[i] = r;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// Slices of the table for eight bytes at a time: slice k maps a byte to
// the register it leaves when k zero bytes follow it.
using CrcSlices = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcSlices MakeCrcSlices() {
    CrcSlices t{};
    t[0] = MakeCrcTable();
    // Each slice feeds one more zero byte to the entries of the slice before it, so k has to rise
    // from 1.
    for (unsigned k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr CrcSlices kCrcSlices = MakeCrcSlices();

double DoubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

const uint8_t kDwgSentinelHeader[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                        0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t kDwgSentinelClasses[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                         0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const uint8_t kDwgSentinelPreviewStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                              0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const uint8_t kDwgSentinelPreviewEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                            0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

// Codes 6 and 8 ignore the stored value, and codes other than these four are taken as absolute.
// Code 12 with value 3 and base 0x50 gives 0x4D; the unsigned arithmetic wraps.
uint32_t DwgAbsoluteHandle(const DwgHandle& h, uint32_t base) {
    switch (h.code) {
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + h.value;
    case 12: return base - h.value;
    default: return h.value;
    }
}

uint16_t DwgCrc16(const uint8_t* data, size_t length, uint16_t seed) {
    uint16_t reg = seed;
    size_t i = 0;
    // Every R2010 and later object is checked: eight bytes a step.
    for (; i + 8 <= length; i += 8) {
        const uint8_t* d = data + i;
        // The 16-bit register is used up by the first two bytes, so the other six index their
        // slices directly. d[0] has seven bytes after it and therefore takes slice 7, down to
        // slice 0 for d[7].
        reg = static_cast<uint16_t>(
            kCrcSlices[7][(reg ^ d[0]) & 0xFF] ^ kCrcSlices[6][((reg >> 8) ^ d[1]) & 0xFF] ^
            kCrcSlices[5][d[2]] ^ kCrcSlices[4][d[3]] ^ kCrcSlices[3][d[4]] ^ kCrcSlices[2][d[5]] ^
            kCrcSlices[1][d[6]] ^ kCrcSlices[0][d[7]]);
    }
    // The up to seven bytes left over go one at a time; with a length of 0 the seed comes back
    // unchanged.
    for (; i < length; ++i)
        reg = static_cast<uint16_t>((reg >> 8) ^ kCrcTable[(reg ^ data[i]) & 0xFF]);
    return reg;
}

int64_t DwgFindSentinel(const uint8_t* data, size_t size, const uint8_t sentinel[16]) {
    // The size test also keeps the unsigned subtraction below from wrapping.
    if (!data || size < 16) return -1;
    const size_t last = size - 16;
    for (size_t i = 0; i <= last; ++i) {
        if (data[i] == sentinel[0] && std::memcmp(data + i, sentinel, 16) == 0)
            return static_cast<int64_t>(i);
    }
    return -1;
}

// Takes `width` bits from a window of two bytes. The offset is at most 7 and the width at most 8,
// so they end within its 16 bits: 8 bits from bit 6 end at 14, are shifted down by 2 and leave the
// cursor at bit 6 of the next byte.
uint8_t DwgBitStream::ReadBits(unsigned width) {
    const unsigned k = bitIndex;
    const uint32_t mask = (1u << width) - 1;
    if (byteIndex >= size) {  // nothing left at all (also an empty buffer)
        overrun_ = true;
        return 0;
    }
    const uint32_t current = buffer[byteIndex];
    if (byteIndex < size - 1) {
        const uint32_t window = (current << 8) | buffer[byteIndex + 1];
        const unsigned end = k + width;
        byteIndex += end / 8;
        bitIndex = static_cast<uint8_t>(end % 8);
        return static_cast<uint8_t>((window >> (16 - end)) & mask);
    }
    // The last byte: the bits that would come after it are 0.
    const uint32_t window = current << 8;
    const unsigned end = k + width;
    if (end <= 7) {
        bitIndex = static_cast<uint8_t>(end);
        if (clamped_) overrun_ = true;
    } else {
        // Ending exactly at 8 uses the last bit and is no overrun. The cursor stays on this byte
        // all the same, so clamped_ records that nothing is left and makes the next read an
        // overrun.
        if (end > 8 || clamped_) overrun_ = true;
        clamped_ = true;
        bitIndex = 7;
    }
    return static_cast<uint8_t>((window >> (16 - end)) & mask);
}

uint8_t DwgBitStream::ReadB() { return ReadBits(1); }
uint8_t DwgBitStream::ReadBB() { return ReadBits(2); }
uint8_t DwgBitStream::ReadRC() { return ReadBits(8); }

// The two reads are separate statements because their order matters: the low byte comes first, so
// 0x34 0x12 is 0x1234.
uint16_t DwgBitStream::ReadRS() {
    const uint16_t lo = ReadRC();
    const uint16_t hi = ReadRC();
    return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t DwgBitStream::ReadRL() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(ReadRC()) << (8 * i);
    return v;
}

double DwgBitStream::ReadRD() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(ReadRC()) << (8 * i);
    return DoubleFromBits(bits);
}

// The bit pair alone stands for the values 0 and 256; code 1 widens an unsigned byte, so a stored
// 200 stays 200.
uint16_t DwgBitStream::ReadBS() {
    switch (ReadBB()) {
    case 0: return ReadRS();
    case 1: return ReadRC();
    case 2: return 0;
    default: return 256;
    }
}

uint32_t DwgBitStream::ReadBL() {
    switch (ReadBB()) {
    case 0: return ReadRL();
    case 1: return ReadRC();
    case 2: return 0;
    default: return 256;
    }
}

double DwgBitStream::ReadBD() {
    switch (ReadBB()) {
    case 0: return ReadRD();
    case 1: return 1.0;
    case 2: return 0.0;
    // All 64 bits set make a NaN, which fails every ordered comparison; the overrun flag is not
    // touched.
    default: return DoubleFromBits(~0ull);
    }
}

// Patches the low bytes of the default and keeps its highest two, with sign and exponent. On a
// little-endian machine, a default of 1.0 with code 1 and the bytes 00 00 00 80 becomes 1 + 2^-21.
double DwgBitStream::ReadDD(double defaultValue) {
    const uint8_t code = ReadBB();
    if (code == 0) return defaultValue;
    if (code == 3) return ReadRD();
    uint8_t image[8];
    std::memcpy(image, &defaultValue, 8);
    // Bytes 4 and 5 come before bytes 0 to 3 in the stream, so this step has to run first.
    if (code == 2) {
        image[4] = ReadRC();
        image[5] = ReadRC();
    }
    for (int i = 0; i < 4; ++i) image[i] = ReadRC();
    double d;
    std::memcpy(&d, image, 8);
    return d;
}

double DwgBitStream::ReadBT() {
    // The release is tested first so that no flag bit is consumed before R2000, where the field is
    // a plain BD.
    if (release >= kDwgR2000 && ReadB()) return 0.0;
    return ReadBD();
}

void DwgBitStream::Read3BD(double& x, double& y, double& z) {
    x = ReadBD();
    y = ReadBD();
    z = ReadBD();
}

void DwgBitStream::ReadBE(double& x, double& y, double& z) {
    // A set flag bit stands for the usual extrusion (0, 0, 1), and no coordinates follow it.
    if (release >= kDwgR2000 && ReadB()) {
        x = 0.0;
        y = 0.0;
        z = 1.0;
        return;
    }
    Read3BD(x, y, z);
}

// Seven bits a byte, lowest group first, while 0x80 is set. In the last byte 0x40 is the sign,
// leaving six bits: 0x82 0x41 is -(2 + (1 << 7)) = -130. At most 27 bits are gathered, so the
// negation cannot overflow.
int32_t DwgBitStream::ReadMC() {
    uint32_t result = 0;
    unsigned shift = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t b = ReadRC();
        if (b & 0x80) {
            result |= (b & 0x7F) << shift;
            shift += 7;
            continue;
        }
        if (b & 0x40) {
            result |= (b & 0x3F) << shift;
            return -static_cast<int32_t>(result);
        }
        result |= b << shift;
        return static_cast<int32_t>(result);
    }
    // Four bytes that all ask for another give 0, without marking an overrun.
    return 0;
}

// Fifteen bits a word, lowest first: 0x8005 0x0002 is 5 + (2 << 15) = 65541. A second word with
// its high bit set gives 0.
uint32_t DwgBitStream::ReadMS() {
    uint32_t result = 0;
    unsigned shift = 0;
    for (int i = 0; i < 2; ++i) {
        const uint32_t w = ReadRS();
        if (w & 0x8000) {
            result |= (w & 0x7FFF) << shift;
            shift += 15;
            continue;
        }
        return result | (w << shift);
    }
    return 0;
}

DwgHandle DwgBitStream::ReadH() {
    DwgHandle h;
    const uint8_t first = ReadRC();
    h.code = first >> 4;
    h.counter = first & 0x0F;
    if (h.counter > 4) {
        // The value is stored highest byte first, so the bytes beyond four are the leading ones;
        // they are read only to move the cursor, and the low 32 bits remain.
        for (unsigned i = 4; i < h.counter; ++i) ReadRC();
        h.counter = 4;
    }
    for (unsigned i = 0; i < h.counter; ++i) h.value = (h.value << 8) | ReadRC();
    return h;
}

std::string DwgBitStream::ReadT() {
    if (release >= kDwgR2007) return strings ? strings->ReadTU() : std::string();
    const uint32_t length = ReadBS();
    std::string text;
    // Checked before the string is sized, so a count the buffer cannot hold allocates nothing.
    if (!CanHold(length, 8)) {
        // Not in the buffer: consume what is there and leave the stream overrun.
        overrun_ = true;
        SetPosition(size);
        return text;
    }
    text.resize(length);
    // The bytes are kept as stored, in the drawing's code page; decoding them is left to the
    // caller.
    for (uint32_t i = 0; i < length; ++i) text[i] = static_cast<char>(ReadRC());
    return text;
}

std::string DwgBitStream::ReadTU() {
    const uint32_t units = ReadBS();
    std::string text;
    if (!CanHold(units, 16)) {
        overrun_ = true;
        SetPosition(size);
        return text;
    }
    text.reserve(units);
    auto put = [&text](uint32_t c) {  // as UTF-8
        if (c < 0x80) {
            text.push_back(char(c));
        } else if (c < 0x800) {
            text.push_back(char(0xC0 | (c >> 6)));
            text.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            text.push_back(char(0xE0 | (c >> 12)));
            text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(char(0x80 | (c & 0x3F)));
        } else {
            text.push_back(char(0xF0 | (c >> 18)));
            text.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    for (uint32_t i = 0; i < units; ++i) {
        uint32_t c = ReadRS();
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            // A surrogate pair is one character.
            const uint32_t low = ReadRS();
            ++i;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate followed
            // by anything else takes that unit with it, and the two become one U+FFFD.
            c = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        // Only a zero in the last place is dropped; one further forward stays in the text.
        if (c == 0 && i + 1 == units) break;  // a closing zero unit
        put(c);
    }
    return text;
}

// A 0 bit ends the code early, so the results are 0 for 0, 2 for 10, 6 for 110 and 7 for 111.
uint8_t DwgBitStream::Read3B() {
    uint8_t v = 0;
    for (int i = 0; i < 3; ++i) {
        v = static_cast<uint8_t>(v << 1);
        if (!ReadB()) break;
        v |= 1;
    }
    return v;
}

uint64_t DwgBitStream::ReadBLL() {
    uint8_t length = 0;
    // The count is at most 7, so the shifts below stay under 64.
    for (int i = 0; i < 3; ++i) length = uint8_t(length << 1 | ReadB());
    uint64_t v = 0;
    for (uint8_t i = 0; i < length; ++i) v |= uint64_t(ReadRC()) << (8 * i);
    return v;
}

uint32_t DwgBitStream::ReadObjectType() {
    switch (ReadBB()) {
    case 0: return ReadRC();
    // A byte of 4 gives 0x1F4 = 500, where the type numbers looked up among the file's classes
    // begin.
    case 1: return uint32_t(ReadRC()) + 0x1F0;
    default: return ReadRS();
    }
}

uint32_t DwgBitStream::ReadUnsignedMC() {
    uint32_t result = 0;
    unsigned shift = 0;
    for (int i = 0; i < 5; ++i) {
        const uint32_t b = ReadRC();
        // Unlike in ReadMC, 0x40 is a value bit here: 0x85 0x01 is 5 + (1 << 7) = 133. Of a fifth
        // byte only the low four bits fit.
        result |= (b & 0x7F) << shift;
        if (!(b & 0x80)) return result;
        shift += 7;
    }
    overrun_ = true;  // longer than any 32-bit size
    return 0;
}

DwgColor DwgBitStream::ReadCMC() {
    DwgColor c;
    // From R2004 on this index is replaced below, but it still has to be read to reach the colour
    // word.
    c.value = ReadBS();
    if (release >= kDwgR2004) {
        const uint32_t word = ReadBL();
        // A word of 0xC2FF8000 splits into method 0xC2 and value 0xFF8000, which is then the true
        // colour too.
        c.value = word & 0xFFFFFF;
        c.method = static_cast<uint8_t>(word >> 24);
        if ((word >> 24) == 0xC2) c.trueRgb = int32_t(c.value);
        c.flags = ReadRC();
        if (c.flags & 1) c.colorName = ReadT();
        if (c.flags & 2) c.bookName = ReadT();
    }
    return c;
}

// Does not check the range and keeps the overrun flag, so an earlier overrun survives a move;
// ClearOverrun resets it.
void DwgBitStream::SetPosition(uint32_t byte) {
    byteIndex = byte;
    bitIndex = 0;
    clamped_ = false;
}

void DwgBitStream::SetBitPosition(uint64_t bit) {
    // A target at or past the end is no overrun yet; the next read there makes it one.
    if (bit >= uint64_t(size) * 8) {
        SetPosition(size);
        return;
    }
    byteIndex = static_cast<uint32_t>(bit / 8);
    bitIndex = static_cast<uint8_t>(bit % 8);
    clamped_ = false;
}

void DwgBitStream::SkipBytes(uint32_t count) {
    if (!CanHold(count, 8)) {
        overrun_ = true;
        SetPosition(size);
        return;
    }
    // Reading instead of adding to byteIndex keeps the bit offset and leaves the cursor held at
    // the last byte when the skip ends there.
    for (uint32_t i = 0; i < count; ++i) ReadRC();
}

void DwgBitStream::Align() {
    if (bitIndex != 0) {
        byteIndex += 1;
        bitIndex = 0;
        // From a held cursor the step lands on `size`, which marks the end by itself.
        clamped_ = false;
    }
}

uint64_t DwgBitStream::RemainingBits() const {
    // A held cursor stands at bit 7 and would otherwise count one bit too many, which CanHold
    // would pass on.
    if (byteIndex >= size || clamped_) return 0;
    return static_cast<uint64_t>(size - byteIndex) * 8 - bitIndex;
}
