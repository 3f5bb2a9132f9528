#include "dwg/DwgR21Decompress.h"

#include <cstring>

namespace {

struct Run {
    uint8_t count, from;
};

// How a literal run of up to 32 bytes lands in the output: pieces written
// one after the other, each the run of length `count` (itself laid out by
// its own row) whose source starts at `from`.
struct RunOrder {
    uint8_t pieces;
    Run run[5];
};

const RunOrder kRunOrder[32] = {
    {0, {}},
    {1, {{1, 0}}},
    {2, {{1, 1}, {1, 0}}},
    {3, {{1, 2}, {1, 1}, {1, 0}}},
    {4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {2, {{1, 4}, {4, 0}}},
    {3, {{1, 5}, {4, 1}, {1, 0}}},
    {3, {{2, 5}, {4, 1}, {1, 0}}},
    {2, {{4, 0}, {4, 4}}},
    {2, {{1, 8}, {8, 0}}},
    {3, {{1, 9}, {8, 1}, {1, 0}}},
    {3, {{2, 9}, {8, 1}, {1, 0}}},
    {2, {{4, 8}, {8, 0}}},
    {3, {{1, 12}, {4, 8}, {8, 0}}},
    {4, {{1, 13}, {4, 9}, {8, 1}, {1, 0}}},
    {4, {{2, 13}, {4, 9}, {8, 1}, {1, 0}}},
    {2, {{8, 8}, {8, 0}}},
    {3, {{8, 9}, {1, 8}, {8, 0}}},
    {3, {{1, 17}, {16, 1}, {1, 0}}},
    {2, {{3, 16}, {16, 0}}},
    {2, {{4, 16}, {16, 0}}},
    {3, {{1, 20}, {4, 16}, {16, 0}}},
    {3, {{2, 20}, {4, 16}, {16, 0}}},
    {3, {{3, 20}, {4, 16}, {16, 0}}},
    {2, {{8, 16}, {16, 0}}},
    {3, {{8, 17}, {1, 16}, {16, 0}}},
    {4, {{1, 25}, {8, 17}, {1, 16}, {16, 0}}},
    {4, {{2, 25}, {8, 17}, {1, 16}, {16, 0}}},
    {3, {{4, 24}, {8, 16}, {16, 0}}},
    {4, {{1, 28}, {4, 24}, {8, 16}, {16, 0}}},
    {4, {{2, 28}, {4, 24}, {8, 16}, {16, 0}}},
    {5, {{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}}},
};

struct Decoder {
    const uint8_t* in;
    size_t inSize;
    size_t i = 0;
    uint8_t* out;
    size_t capacity;
    size_t o = 0;
    int error = R21Decompress::Ok;

    uint32_t Byte() {
        if (i >= inSize) {
            error = R21Decompress::OutOfBounds;
            return 0;
        }
        return in[i++];
    }

    // The length of a literal run from an opcode whose high nibble is 0.
    size_t LiteralLength(uint32_t op) {
        size_t length = op + 8;
        if (length == 0x17) {
            uint32_t n = Byte();
            length += n;
            if (n == 0xFF) {
                do {
                    n = Byte();
                    n |= Byte() << 8;
                    length += n;
                    // Each step adds at least one byte of input, so the
                    // loop ends with the input.
                } while (n == 0xFFFF && error == R21Decompress::Ok);
            }
        }
        return length;
    }

    void CopyLiteral(size_t length) {
        if (error) return;
        if (length > inSize - i || length > capacity - o) {
            error = R21Decompress::OutOfBounds;
            return;
        }
        if (!out) {
            i += length;
            o += length;
            return;
        }
        // Whole blocks of 32 bytes keep their four 8-byte groups, last first.
        while (length >= 32) {
            for (int g = 0; g < 4; ++g) std::memcpy(out + o + 8 * g, in + i + 24 - 8 * g, 8);
            i += 32;
            o += 32;
            length -= 32;
        }
        CopyRun(in + i, length);
        i += length;
    }

    // Lays out a run shorter than 32 bytes (the rows nest at most four deep).
    void CopyRun(const uint8_t* from, size_t length) {
        if (length == 1) {
            out[o++] = *from;
            return;
        }
        const RunOrder& order = kRunOrder[length];
        for (int p = 0; p < order.pieces; ++p) CopyRun(from + order.run[p].from, order.run[p].count);
    }

    // Reads the rest of a back reference that starts with `op`; returns the
    // byte that follows it (whose low three bits give a literal run).
    uint32_t BackReference(uint32_t op, size_t& distance, size_t& length) {
        switch (op >> 4) {
        case 0: {
            const uint32_t b1 = Byte(), b2 = Byte();
            length = (op & 0x0F) + 0x13 + ((b2 >> 3) & 0x10);
            distance = b1 + 1 + ((b2 & 0x78) << 5);
            return b2;
        }
        case 1: {
            const uint32_t b1 = Byte(), b2 = Byte();
            length = (op & 0x0F) + 3;
            distance = b1 + 1 + ((b2 & 0xF8) << 5);
            return b2;
        }
        case 2: {
            const uint32_t b1 = Byte(), b2 = Byte();
            distance = b1 | (b2 << 8);
            length = op & 7;
            if ((op & 8) == 0) {
                const uint32_t b3 = Byte();
                length += b3 & 0xF8;
                return b3;
            }
            distance += 1;
            const uint32_t b3 = Byte();
            length += size_t(b3) << 3;
            const uint32_t b4 = Byte();
            length += (size_t(b4 & 0xF8) << 8) + 0x100;
            return b4;
        }
        default: {
            const uint32_t b1 = Byte();
            length = op >> 4;
            distance = (op & 0x0F) + 1 + ((b1 & 0xF8) << 1);
            return b1;
        }
        }
    }

    void CopyBack(size_t distance, size_t length) {
        if (error) return;
        if (distance == 0) {
            error = R21Decompress::BadOpcode;
            return;
        }
        if (distance > o || length > capacity - o) {
            error = R21Decompress::OutOfBounds;
            return;
        }
        if (!out) {
            o += length;
            return;
        }
        for (size_t k = 0; k < length; ++k, ++o) out[o] = out[o - distance];
    }

    void Run() {
        uint32_t op = Byte();
        size_t literal = 0;
        if ((op >> 4) == 2) {
            // Three bytes follow this opcode; the last gives the literal run.
            if (inSize < 4) {
                error = R21Decompress::OutOfBounds;
                return;
            }
            i = 4;
            literal = in[3] & 7;
        } else if ((op >> 4) == 0) {
            literal = LiteralLength(op);
        } else {
            error = R21Decompress::BadOpcode;
            return;
        }
        while (!error) {
            CopyLiteral(literal);
            if (error || i >= inSize) return;
            size_t distance = 0, length = 0;
            op = BackReference(Byte(), distance, length);
            for (;;) {
                CopyBack(distance, length);
                if (error) return;
                literal = op & 7;
                if (literal != 0) break;
                if (i >= inSize) return;
                op = Byte();
                if ((op >> 4) == 0) {
                    literal = LiteralLength(op);
                    break;
                }
                if ((op >> 4) == 15) op &= 0x0F;
                op = BackReference(op, distance, length);
            }
        }
    }
};

}  // namespace

int DwgR21Decompress(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputCapacity,
                     size_t& written) {
    written = 0;
    if (inputSize == 0) return R21Decompress::OutOfBounds;
    Decoder d{input, inputSize, 0, output, outputCapacity};
    d.Run();
    written = d.o;
    return d.error;
}
