// The Linux code page decoder: iconv from "CP<number>" to UTF-32 in the
// machine's byte order, one iconv descriptor per decoder.
#include "platform/CodePageDecoder.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <iconv.h>

namespace {

// The iconv names of the pages whose "CP<n>" name glibc does not know.
const char* IconvName(unsigned page, char* buf, size_t size) {
    switch (page) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    default: break;
    }
    if (page >= 28591 && page <= 28599) {
        std::snprintf(buf, size, "ISO-8859-%u", page - 28590);
        return buf;
    }
    std::snprintf(buf, size, "CP%u", page);
    return buf;
}

class IconvDecoder final : public CodePageDecoder {
public:
    explicit IconvDecoder(iconv_t cd) : cd_(cd) {}
    ~IconvDecoder() override { iconv_close(cd_); }

    void Decode(const char* bytes, size_t n, std::u32string& out) override {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial shift state
        char32_t buf[256];
        char* in = const_cast<char*>(bytes);
        size_t inLeft = n;
        while (inLeft > 0) {
            char* o = reinterpret_cast<char*>(buf);
            size_t oLeft = sizeof buf;
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buf, (sizeof buf - oLeft) / sizeof(char32_t));
            if (r != size_t(-1)) break;
            if (errno == E2BIG) continue;
            // An invalid sequence (EILSEQ) or one cut at the end (EINVAL):
            // one replacement character, then on after its first byte.
            out.push_back(U'\uFFFD');
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t cd_;
};

}  // namespace

std::unique_ptr<CodePageDecoder> CodePageDecoder::Open(unsigned codePage) {
    char name[32];
    const char* from = IconvName(codePage, name, sizeof name);
    const uint16_t probe = 1;
    const char* to = *reinterpret_cast<const char*>(&probe) == 1 ? "UTF-32LE" : "UTF-32BE";
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return nullptr;
    return std::make_unique<IconvDecoder>(cd);
}
