// Decoding 8-bit and multi-byte text of a Windows code page into Unicode
// code points, through the platform's converter (iconv on Linux,
// MultiByteToWideChar on Windows).
//
// A decoder is made for one code page and used by one reader at a time;
// decoders share nothing, so conversions on different threads each hold
// their own.
#pragma once

#include <memory>
#include <string>

class CodePageDecoder {
public:
    virtual ~CodePageDecoder() = default;

    // A decoder for a Windows code page number (1250, 1251, 932, 936, 949,
    // 950, 874, 437, 850, 866, ...), or nullptr when the platform has none.
    static std::unique_ptr<CodePageDecoder> Open(unsigned codePage);

    // Appends the code points of `n` bytes to `out`: every byte sequence not
    // valid in the page (and a sequence cut at the end) becomes U+FFFD, and
    // decoding goes on after it. Linear in n.
    virtual void Decode(const char* bytes, size_t n, std::u32string& out) = 0;
};
