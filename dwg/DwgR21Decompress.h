// The LZ77 variant that compresses the pages of R2007 files: literal runs
// are stored in a byte order of their own, back references count back from
// the end of the output.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of DwgR21Decompress.
namespace R21Decompress {
constexpr int Ok = 0;          // the input was used up
constexpr int BadOpcode = 1;   // an opcode that cannot start the data, or a distance of 0
constexpr int OutOfBounds = 2; // a read past the input, a write past the output or a
                               // reference before the start of the output
}  // namespace R21Decompress

// No input makes more output than this many bytes per byte: the longest
// back reference, 65,791 bytes, takes five bytes of input.
constexpr uint64_t kR21MaxRatio = 13159;

// Decompresses input[0 .. inputSize) into output[0 .. outputCapacity).
// `written` receives the number of bytes produced, also on failure. With a
// null `output` nothing is written: `written` says how many bytes the input
// produces (up to outputCapacity), in time linear in the input.
int DwgR21Decompress(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputCapacity,
                     size_t& written);
