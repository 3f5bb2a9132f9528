// The read cursor over a bit-packed DWG stream and every field encoding the
// reader decodes, the DWG CRC-16 and the section sentinels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Release of a DWG file, from the six-character version string at its start.
enum DwgRelease : int32_t {
    kDwgUnknown = 0,
    kDwgR13 = 1,    // "AC1012"
    kDwgR14 = 2,    // "AC1014"
    kDwgR2000 = 3,  // "AC1015"
    kDwgR2004 = 4,  // "AC1018"
    kDwgR2007 = 5,  // "AC1021", its own container
    kDwgR2010 = 6,  // "AC1024"
    kDwgR2013 = 7,  // "AC1027"
    kDwgR2018 = 8,  // "AC1032"
};

// The value of one H field as read.
struct DwgHandle {
    uint8_t code = 0;     // high nibble of the first byte
    uint8_t counter = 0;  // value bytes kept, at most 4
    uint32_t value = 0;   // low 32 bits of the handle
};

// A decoded CMC field.
struct DwgColor {
    uint32_t value = 0;       // colour index; from R2004 on the 24-bit value
    uint8_t flags = 0;        // R2004 and later: 1 = colour name, 2 = book name
    std::string colorName;    // present when flags & 1
    std::string bookName;     // present when flags & 2
    int32_t trueRgb = -1;     // R2004 and later: 0xRRGGBB of a true colour, else -1
    uint8_t method = 0;       // R2004 and later: the high byte of the colour word
                              // (0xC0 by layer, 0xC1 by block, 0xC2 RGB, 0xC3 index)
};

// Absolute handle of a reference stored as `h` inside the object whose own
// handle value is `base` (codes 6, 8, 10 and 12 are relative to it).
uint32_t DwgAbsoluteHandle(const DwgHandle& h, uint32_t base);

// CRC-16 of the DWG sections: the reflected 0xA001 table, register started
// at `seed` (0xC0C1 for every section of an R13 to R2000 file).
uint16_t DwgCrc16(const uint8_t* data, size_t length, uint16_t seed = 0xC0C1);

// The 16-byte sentinels.
extern const uint8_t kDwgSentinelHeader[16];
extern const uint8_t kDwgSentinelClasses[16];
extern const uint8_t kDwgSentinelPreviewStart[16];
extern const uint8_t kDwgSentinelPreviewEnd[16];

// First offset at which the 16 bytes of `sentinel` start inside the buffer,
// or -1 when none does.
int64_t DwgFindSentinel(const uint8_t* data, size_t size, const uint8_t sentinel[16]);

// Cursor over one buffer of DWG data; the caller owns the buffer. Reads never
// leave the buffer: a read that would need bits past the last byte takes them
// as 0 and leaves the cursor at bit 7 of the last byte. The stream remembers
// that such a read happened (Overrun), so the readers above it can refuse
// data that does not fit in its section or object.
class DwgBitStream {
public:
    DwgBitStream() = default;
    DwgBitStream(const uint8_t* data, uint32_t size, int32_t release = kDwgUnknown)
        : buffer(data), size(size), release(release) {}

    const uint8_t* buffer = nullptr;
    uint32_t size = 0;
    uint32_t byteIndex = 0;
    uint8_t bitIndex = 0;  // 0 is the most significant bit
    int32_t release = kDwgUnknown;

    // Raw reads.
    uint8_t ReadB();
    uint8_t ReadBB();
    uint8_t ReadRC();
    uint16_t ReadRS();
    uint32_t ReadRL();
    double ReadRD();
    // Compressed reads.
    uint16_t ReadBS();
    uint32_t ReadBL();
    double ReadBD();
    double ReadDD(double defaultValue);
    double ReadBT();
    void ReadBE(double& x, double& y, double& z);
    void Read3BD(double& x, double& y, double& z);
    int32_t ReadMC();
    uint32_t ReadMS();
    DwgHandle ReadH();
    // A text: from R2007 on a TU read from the string stream (empty when
    // the object has none), before that the bytes of a T.
    std::string ReadT();
    // A TU at the cursor: BS count of UTF-16 units, then the units, as
    // UTF-8 (U+FFFD for a lone surrogate).
    std::string ReadTU();
    DwgColor ReadCMC();
    // R2010 and later: the bit triplet (0 to 7), a BLL (a byte count in
    // three plain bits, most significant first, then that many bytes, least
    // significant first: the header's REQUIREDVERSIONS of every R2013 and
    // R2018 corpus drawing takes three zero bits), the object type (bit
    // pair, then a byte, a byte plus 0x1F0 or a short) and the unsigned MC
    // of the handle stream size.
    uint8_t Read3B();
    uint64_t ReadBLL();
    uint32_t ReadObjectType();
    uint32_t ReadUnsignedMC();

    // Positioning.
    void SetPosition(uint32_t byte);
    void SetBitPosition(uint64_t bit);
    uint64_t BitPosition() const { return uint64_t(byteIndex) * 8 + bitIndex; }
    void SkipBytes(uint32_t count);
    void Align();

    // Bits left between the cursor and the end of the buffer.
    uint64_t RemainingBits() const;
    // True when `count` items of at least `bitsEach` bits can still follow.
    bool CanHold(uint64_t count, uint64_t bitsEach) const {
        return bitsEach == 0 || count <= RemainingBits() / bitsEach;
    }
    // True once a read wanted bits that are not in the buffer.
    bool Overrun() const { return overrun_; }
    void ClearOverrun() { overrun_ = false; clamped_ = false; }
    // Marks the stream as having run past its data (a count or size that
    // cannot fit in what is left).
    void MarkOverrun() { overrun_ = true; }

    // Items (points, knots, edges, ...) that the type decoders may still
    // fill arrays with, shared by the streams of one file; null when
    // unbounded. An item takes only a few bits of a stream but many bytes
    // once decoded, so a file is held to a number of them linear in its size.
    uint64_t* itemBudget = nullptr;

    // From R2007 on an object (and the header and class sections) keeps its
    // texts and its references in streams of their own; null when the
    // stream is this one's data (before R2007) or absent (no texts).
    DwgBitStream* strings = nullptr;
    DwgBitStream* handles = nullptr;
    // The stream the references are read from.
    DwgBitStream& HandleStream() { return handles ? *handles : *this; }
    const DwgBitStream& HandleStream() const { return handles ? *handles : *this; }
    // Takes `count` items from the budget: false, and nothing taken, when
    // fewer are left.
    bool TakeItems(uint64_t count) const {
        if (!itemBudget) return true;
        if (count > *itemBudget) return false;
        *itemBudget -= count;
        return true;
    }

private:
    uint8_t ReadBits(unsigned width);  // width 1, 2 or 8

    bool overrun_ = false;
    bool clamped_ = false;  // the cursor was held at the last byte
};
