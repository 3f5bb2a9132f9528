// A small bit writer for building DWG byte fixtures in tests: the exact
// inverse of the stream's field encodings.
#pragma once

#include "dwg/DwgBitStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Packs values bit by bit, highest bit first, into a growing byte vector and builds the DWG field
// types on top. Fields follow one another without padding, and release picks the form of those
// that differ between versions. bit_ counts the bits used in the last byte; 0 means the next bit
// opens a new one.
class DwgBitWriter {
public:
    explicit DwgBitWriter(int32_t release = kDwgR2000) : release(release) {}

    std::vector<uint8_t> bytes;
    int32_t release;

    // After 10 bits there are two bytes and bit_ is 2, so this gives 16 - 6 = 10, and BytePosition
    // gives 1.
    size_t BitPosition() const { return bytes.size() * 8 - (bit_ ? 8 - bit_ : 0); }
    size_t BytePosition() const { return bytes.size() - (bit_ ? 1 : 0); }

    void Bits(uint32_t value, unsigned width) {
        for (int i = static_cast<int>(width) - 1; i >= 0; --i) {
            // New bytes start at zero, so only set bits need writing and unused ones stay 0.
            if (bit_ == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> bit_);
            bit_ = (bit_ + 1) % 8;
        }
    }
    void B(unsigned v) { Bits(v & 1, 1); }
    void BB(unsigned v) { Bits(v & 3, 2); }
    void RC(unsigned v) { Bits(v & 0xFF, 8); }
    void RS(unsigned v) { RC(v); RC(v >> 8); }
    void RL(uint32_t v) { for (int i = 0; i < 4; ++i) RC(v >> (8 * i)); }
    void RD(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i) RC(static_cast<unsigned>(bits >> (8 * i)));
    }
    // The two-bit code spares bytes for common values: 0 and 256 take 2 bits, 255 takes 10, and
    // 300 takes 18.
    void BS(unsigned v) {
        if (v == 0) BB(2);
        else if (v == 256) BB(3);
        else if (v < 256) { BB(1); RC(v); }
        else { BB(0); RS(v); }
    }
    void BL(uint32_t v) {
        if (v == 0) BB(2);
        else if (v == 256) BB(3);
        else if (v < 256) { BB(1); RC(v); }
        else { BB(0); RL(v); }
    }
    void BD(double d) {
        // Negative zero equals 0.0, so the sign test sends it to the full form, which keeps its
        // sign.
        if (d == 1.0) BB(1);
        else if (d == 0.0 && !std::signbit(d)) BB(2);
        else { BB(0); RD(d); }
    }
    void ThreeBD(double x, double y, double z) { BD(x); BD(y); BD(z); }
    void BT(double d) {
        if (release >= kDwgR2000) {
            if (d == 0.0) { B(1); return; }
            B(0);
        }
        BD(d);
    }
    void BE(double x, double y, double z) {
        if (release >= kDwgR2000) {
            if (x == 0 && y == 0 && z == 1) { B(1); return; }
            B(0);
        }
        ThreeBD(x, y, z);
    }
    // Handle with its value bytes, most significant first.
    void H(unsigned code, uint32_t value) {
        // Counts the bytes without leading zeros: code 5 with 0x1000 gives 52 10 00, and value 0
        // gives the code byte alone.
        unsigned n = 0;
        for (uint32_t v = value; v; v >>= 8) ++n;
        RC((code << 4) | n);
        for (int i = static_cast<int>(n) - 1; i >= 0; --i) RC(value >> (8 * i));
    }
    void T(const std::string& s) {
        BS(static_cast<unsigned>(s.size()));
        for (char c : s) RC(static_cast<uint8_t>(c));
    }
    void CMC(unsigned index) {
        BS(index);
        if (release >= kDwgR2004) { BL(index); RC(0); }
    }
    // Modular char and short, as the object map and object sizes use them.
    void MC(int32_t value) {
        bool negative = value < 0;
        uint32_t v = negative ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
        while (true) {
            // The last byte keeps 0x40 for the sign, leaving six value bits. 100 does not fit, so
            // it becomes E4 00; -5 becomes 45.
            if (v < 0x40) {
                RC(v | (negative ? 0x40 : 0));
                return;
            }
            RC((v & 0x7F) | 0x80);
            v >>= 7;
        }
    }
    void MS(uint32_t value) {
        if (value < 0x8000) { RS(value); return; }
        // The top bit says another short follows: 0x12345 is written as 0xA345, then 2.
        RS((value & 0x7FFF) | 0x8000);
        RS(value >> 15);
    }
    void Align() { bit_ = 0; }
    // Whole bytes are appended, so a partly used last byte must be closed first.
    void Raw(const uint8_t* p, size_t n) { Align(); bytes.insert(bytes.end(), p, p + n); }

private:
    unsigned bit_ = 0;
};
