// The Windows code page decoder: MultiByteToWideChar with the page number
// (MB_ERR_INVALID_CHARS to find the invalid bytes), UTF-16 joined into code
// points.
#include "platform/CodePageDecoder.h"

#include <windows.h>


namespace {

class WinDecoder final : public CodePageDecoder {
public:
    explicit WinDecoder(unsigned page) : page_(page) {}

    // A character at a time: linear, and an invalid byte costs one call.
    void Decode(const char* bytes, size_t n, std::u32string& out) override {
        size_t i = 0;
        while (i < n) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                out.push_back(char32_t(bytes[i]));
                ++i;
                continue;
            }
            i += OneCharacter(bytes + i, n - i, out);
        }
    }

private:
    // One character of one or two bytes (the lead bytes of the page), or
    // U+FFFD for one byte.
    size_t OneCharacter(const char* p, size_t n, std::u32string& out) {
        const size_t take = (n >= 2 && IsDBCSLeadByteEx(page_, BYTE(p[0]))) ? 2 : 1;
        wchar_t w[2];
        const int len = MultiByteToWideChar(page_, MB_ERR_INVALID_CHARS, p, int(take), w, 2);
        if (len <= 0) {
            out.push_back(U'\uFFFD');
            return 1;
        }
        AppendUtf16(w, size_t(len), out);
        return take;
    }

    static void AppendUtf16(const wchar_t* w, size_t n, std::u32string& out) {
        for (size_t k = 0; k < n; ++k) {
            const char32_t c = char32_t(w[k]) & 0xFFFF;
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n && (char32_t(w[k + 1]) & 0xFC00) == 0xDC00) {
                out.push_back(0x10000 + ((c - 0xD800) << 10) + ((char32_t(w[k + 1]) & 0xFFFF) - 0xDC00));
                ++k;
            } else {
                out.push_back(c);
            }
        }
    }

    unsigned page_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> CodePageDecoder::Open(unsigned codePage) {
    if (!IsValidCodePage(codePage)) return nullptr;
    return std::make_unique<WinDecoder>(codePage);
}
