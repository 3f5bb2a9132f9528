#include "dxf/DxfGroupReader.h"

#include "dxf/DxfBinaryGroup.h"

#include "platform/PathText.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {
inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::unique_ptr<DxfReader> DxfReader::Open(const std::wstring& path) {
    if (path.empty()) return nullptr;
    std::error_code ec;
    const std::filesystem::path p = NativePath(path);
    if (p.empty()) return nullptr;
    // A directory, a device or a pipe is no drawing (and a pipe could block).
    if (!std::filesystem::is_regular_file(p, ec) || ec) return nullptr;

    std::unique_ptr<DxfReader> r(new DxfReader());
    r->file_.pubsetbuf(nullptr, 0);  // the window is the only buffer
    if (!r->file_.open(p, std::ios::in | std::ios::binary)) return nullptr;
    std::streampos end = r->file_.pubseekoff(0, std::ios::end, std::ios::in);
    if (end == std::streampos(-1)) return nullptr;
    r->fileLength = int64_t(std::streamoff(end));
    if (r->fileLength < 0) return nullptr;
    if (r->file_.pubseekpos(0, std::ios::in) == std::streampos(-1)) return nullptr;
    r->filePos_ = 0;
    r->open_ = true;
    r->FillWindowAt(0);
    const int32_t n = kDxfBinarySentinelLength;
    if (r->windowCount >= n && std::memcmp(r->window_, kDxfBinarySentinel, size_t(n)) == 0) {
        r->binarySentinel = true;
        r->sawNul = false;  // byte 0 belongs to the binary form
        r->position = r->mark = n;
        // The first group is (0, SECTION): a 2-byte code 0 puts a second
        // byte 0 before the text, a 1-byte code does not.
        r->binaryShortCodes = r->windowCount > n + 1 && r->window_[n + 1] == 0;
    }
    return r;
}

DxfReader::~DxfReader() {
    if (open_) file_.close();
}

bool DxfReader::Close() {
    if (!open_) return false;
    open_ = false;
    return file_.close() != nullptr;
}

void DxfReader::FillWindowAt(int64_t start) {
    ++fileReads;
    windowStart = start;
    windowCount = 0;
    if (start >= fileLength) return;
    if (cancel && cancel->load(std::memory_order_relaxed)) {
        readError = true;
        fileLength = start;  // cancelled: the file ends here
        return;
    }
    if (start != filePos_) {
        if (file_.pubseekpos(std::streampos(std::streamoff(start)), std::ios::in) == std::streampos(-1)) {
            readError = true;
            fileLength = start;  // nothing more can be read: end the file here
            return;
        }
        filePos_ = start;
    }
    const int64_t want = std::min<int64_t>(kDxfWindowSize, fileLength - start);
    int64_t got = 0;
    while (got < want) {
        std::streamsize n = file_.sgetn(window_ + got, std::streamsize(want - got));
        if (n <= 0) break;
        got += n;
    }
    filePos_ = start + got;
    windowCount = int32_t(got);
    if (got < want) {
        // The file shrank or a read failed: what was read is all there is.
        readError = true;
        fileLength = start + got;
    }
    if (!binarySentinel && got > 0 && std::memchr(window_, 0, size_t(got)) != nullptr) sawNul = true;
}

// Makes the window hold the byte at position; false at the end of the file.
inline bool DxfReader::EnsureByte() {
    if (position >= fileLength) return false;
    const int64_t off = position - windowStart;
    if (off >= 0 && off < windowCount) return true;
    FillWindowAt(position);
    return windowCount > 0 && position < fileLength;
}

void DxfReader::SkipLineEnd() {
    // position is on a CR or an LF.
    const char c = window_[position - windowStart];
    ++position;
    if (c == '\r' && EnsureByte() && window_[position - windowStart] == '\n') ++position;
}

bool DxfReader::ReadLine(char* buf, int32_t* length) {
    int32_t n = 0;
    bool whole = true;
    while (true) {
        if (!EnsureByte()) break;  // end of the file ends the line
        const char* p = window_ + (position - windowStart);
        const int32_t avail = int32_t(windowCount - (position - windowStart));
        const int32_t room = (kDxfLineCapacity - 1) - n;
        if (room == 0) {
            if (IsLineEnd(*p)) SkipLineEnd();
            else whole = false;  // a 256th character: cut, it stays for the next line
            break;
        }
        const int32_t take = avail < room ? avail : room;
        int32_t i = 0;
        while (i < take && !IsLineEnd(p[i])) {
            buf[n + i] = p[i];
            ++i;
        }
        n += i;
        position += i;
        if (i < take) {
            SkipLineEnd();
            break;
        }
    }
    buf[n] = 0;
    if (length) *length = n;
    return whole;
}

void DxfReader::ConsumeRestOfLine(std::string* keep) {
    while (EnsureByte()) {
        const char* p = window_ + (position - windowStart);
        const int32_t avail = int32_t(windowCount - (position - windowStart));
        int32_t i = 0;
        while (i < avail && !IsLineEnd(p[i])) ++i;
        if (keep && keep->size() < kDxfLongValueLimit)
            keep->append(p, std::min<size_t>(size_t(i), kDxfLongValueLimit - keep->size()));
        position += i;
        if (i < avail) {
            SkipLineEnd();
            return;
        }
    }
}

void DxfReader::NoteGroupZero(const DxfGroup& g) {
    if (g.length == 7 && std::memcmp(g.value, "SECTION", 7) == 0)
        sectionOpen = true;
    else if ((g.length == 6 && std::memcmp(g.value, "ENDSEC", 6) == 0) ||
             (g.length == 3 && std::memcmp(g.value, "EOF", 3) == 0))
        sectionOpen = false;
}

namespace {
// Length of the line at p up to its CR or LF, looking at no more than max
// bytes (max when no line end comes first). Reads up to 8 bytes past the
// max-th byte: the caller guarantees they lie inside the window.
inline int32_t LineLength(const char* p, int32_t max) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    int32_t i = 0;
    while (i < max) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // High bit set in the lowest byte below 14 (CR, LF, tab, ...) and
        // possibly in bytes above it; the lowest flag is exact.
        const uint64_t low = (w - 14 * kOnes) & ~w & kHigh;
        if (low == 0) {
            i += 8;
            continue;
        }
        const int32_t at = i + (__builtin_ctzll(low) >> 3);
        if (at >= max) return max;
        if (p[at] == '\n' || p[at] == '\r') return at;
        i = at + 1;  // a tab or another control byte inside the line
    }
    return max;
}

// The integer of ParseInteger at p; `more(p)` says whether p is still inside
// the text (a NUL-terminated text needs no check: NUL ends every step).
template <class More>
inline int32_t ParseIntegerAt(const unsigned char* p, More more) {
    while (more(p) && IsSpace(*p)) ++p;
    bool negative = false;
    if (more(p) && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int64_t v = 0;
    while (more(p) && IsDigit(*p)) {
        if (v <= (int64_t(1) << 33)) v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// ParseInteger over n characters (not NUL-terminated).
inline int32_t ParseIntegerN(const char* text, int32_t n) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + n;
    return ParseIntegerAt(begin, [end](const unsigned char* p) { return p < end; });
}
}  // namespace

int32_t DxfReader::ReadGroup(DxfGroup& g) {
    if (binarySentinel) return ReadBinaryGroup(g);
    // Fast path: both lines lie well inside the window and are not cut.
    const int64_t off = position - windowStart;
    if (off >= 0 && windowCount - off >= 2 * kDxfLineCapacity + 8) {
        const char* p = window_ + off;
        const int32_t codeLength = LineLength(p, kDxfLineCapacity);
        if (codeLength < kDxfLineCapacity) {
            int32_t step = codeLength + 1 + (p[codeLength] == '\r' && p[codeLength + 1] == '\n');
            const char* v = p + step;
            const int32_t valueLength = LineLength(v, kDxfLineCapacity);
            if (valueLength < kDxfLineCapacity) {
                lastCodeCut = false;
                g.code = ParseIntegerN(p, codeLength);
                std::memcpy(g.value, v, size_t(valueLength));
                g.value[valueLength] = 0;
                g.length = valueLength;
                g.cut = false;
                step += valueLength + 1 + (v[valueLength] == '\r' && v[valueLength + 1] == '\n');
                position += step;
                if (g.code == 0) NoteGroupZero(g);
                return g.code;
            }
        }
    }
    char code[kDxfLineCapacity];
    lastCodeCut = !ReadLine(code);
    if (lastCodeCut) return g.code;  // the group stays as it was
    g.code = ParseInteger(code);
    g.cut = !ReadLine(g.value, &g.length);
    if (g.cut) {
        longValue_.assign(g.value, size_t(g.length));
        ConsumeRestOfLine(&longValue_);
    }
    if (g.code == 0) NoteGroupZero(g);
    return g.code;
}

bool DxfReader::ReadBinaryBytes(unsigned char* out, int32_t n) {
    int32_t i = 0;
    while (i < n) {
        if (!EnsureByte()) return false;
        const int64_t off = position - windowStart;
        const int32_t take = std::min<int32_t>(n - i, int32_t(windowCount - off));
        std::memcpy(out + i, window_ + off, size_t(take));
        i += take;
        position += take;
    }
    return true;
}

bool DxfReader::ReadBinaryString(DxfGroup& g) {
    // Bytes up to a byte 0 inside the file; the first 255 in g, the whole
    // (up to kDxfLongValueLimit) in longValue_ when longer.
    longValue_.clear();
    size_t total = 0;
    while (true) {
        if (!EnsureByte()) return false;  // no byte 0 before the end
        const int64_t off = position - windowStart;
        const char* p = window_ + off;
        const size_t avail = size_t(windowCount - off);
        const void* zero = std::memchr(p, 0, avail);
        const size_t n = zero ? size_t(static_cast<const char*>(zero) - p) : avail;
        if (total < size_t(kDxfLineCapacity - 1))
            std::memcpy(g.value + total, p, std::min(n, size_t(kDxfLineCapacity - 1) - total));
        if (longValue_.size() < kDxfLongValueLimit)
            longValue_.append(p, std::min(n, kDxfLongValueLimit - longValue_.size()));
        total += n;
        position += int64_t(n);
        if (zero) {
            ++position;
            break;
        }
    }
    g.cut = total > size_t(kDxfLineCapacity - 1);
    g.length = int32_t(std::min(total, size_t(kDxfLineCapacity - 1)));
    g.value[g.length] = 0;
    return true;
}

bool DxfReader::ReadBinaryChunk(DxfGroup& g) {
    // A length byte and that many bytes, written as hexadecimal text.
    unsigned char bytes[256];
    if (!ReadBinaryBytes(bytes, 1)) return false;
    const int32_t n = bytes[0];
    if (!ReadBinaryBytes(bytes, n)) return false;
    static const char kHex[] = "0123456789ABCDEF";
    longValue_.clear();
    for (int32_t i = 0; i < n; ++i) {
        longValue_ += kHex[bytes[i] >> 4];
        longValue_ += kHex[bytes[i] & 15];
    }
    g.cut = longValue_.size() > size_t(kDxfLineCapacity - 1);
    g.length = int32_t(std::min(longValue_.size(), size_t(kDxfLineCapacity - 1)));
    std::memcpy(g.value, longValue_.data(), size_t(g.length));
    g.value[g.length] = 0;
    return true;
}

void DxfReader::FailBinaryGroup(DxfGroup& g) {
    // A group that runs past the end of the file: the read fails and
    // nothing more is delivered.
    readError = true;
    position = fileLength;
    g.code = 0;
    g.length = 0;
    g.cut = false;
    g.value[0] = 0;
}

int32_t DxfReader::ReadBinaryGroup(DxfGroup& g) {
    lastCodeCut = false;
    if (readError) {
        FailBinaryGroup(g);
        return 0;
    }
    if (!EnsureByte()) {  // the end of the file: an empty group, as in text
        g.code = 0;
        g.length = 0;
        g.cut = false;
        g.value[0] = 0;
        return 0;
    }
    unsigned char b[8];
    int32_t code = 0;
    bool ok;
    if (binaryShortCodes) {
        ok = ReadBinaryBytes(b, 2);
        code = int16_t(uint16_t(b[0] | (b[1] << 8)));
    } else {
        ok = ReadBinaryBytes(b, 1);
        code = b[0];
        if (ok && code == 255) {
            ok = ReadBinaryBytes(b, 2);
            code = int16_t(uint16_t(b[0] | (b[1] << 8)));
        }
    }
    if (ok) {
        g.code = code;
        g.cut = false;
        auto little = [&b](int32_t n) {
            uint64_t v = 0;
            for (int32_t i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
            return v;
        };
        switch (DxfBinaryTypeOfCode(code)) {
        case DxfBinaryType::String: ok = ReadBinaryString(g); break;
        case DxfBinaryType::Chunk: ok = ReadBinaryChunk(g); break;
        case DxfBinaryType::Int8:
            ok = ReadBinaryBytes(b, 1);
            if (ok) g.length = FormatDxfInteger(b[0], g.value);
            break;
        case DxfBinaryType::Int16:
            ok = ReadBinaryBytes(b, 2);
            if (ok) g.length = FormatDxfInteger(int16_t(uint16_t(little(2))), g.value);
            break;
        case DxfBinaryType::Int32:
            ok = ReadBinaryBytes(b, 4);
            if (ok) g.length = FormatDxfInteger(int32_t(uint32_t(little(4))), g.value);
            break;
        case DxfBinaryType::Int64:
            ok = ReadBinaryBytes(b, 8);
            if (ok) g.length = FormatDxfInteger(int64_t(little(8)), g.value);
            break;
        case DxfBinaryType::Double:
            ok = ReadBinaryBytes(b, 8);
            if (ok) {
                const uint64_t bits = little(8);
                double v;
                std::memcpy(&v, &bits, 8);
                g.length = FormatDxfReal(v, g.value);
            }
            break;
        }
    }
    if (!ok) {
        FailBinaryGroup(g);
        return 0;
    }
    if (g.code == 0) NoteGroupZero(g);
    return g.code;
}

void DxfReader::Rewind() {
    position = mark;
    const int64_t off = mark - windowStart;
    if (off >= 0 && off <= windowCount) return;  // at the window's end the next read moves it on
    FillWindowAt(mark);
}

bool DxfReader::FindGroupZero(const char* wanted, const char* stop1, const char* stop2) {
    Mark();
    const int64_t start = mark;
    DxfGroup g;
    while (position < fileLength) {
        ReadGroup(g);
        if (lastCodeCut) return false;
        if (g.code != 0) continue;
        if (std::strcmp(g.value, wanted) == 0) return true;
        if ((stop1 && std::strcmp(g.value, stop1) == 0) || (stop2 && std::strcmp(g.value, stop2) == 0)) break;
    }
    mark = start;
    Rewind();
    return false;
}

int32_t ParseInteger(const char* text) {
    return ParseIntegerAt(reinterpret_cast<const unsigned char*>(text), [](const unsigned char*) { return true; });
}

double ParseReal(const char* text) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    while (IsSpace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* body = p;

    // Fast path: up to 19 significant digits and a small power of ten give a
    // correctly rounded result from one exact multiplication or division.
    uint64_t mantissa = 0;
    int digits = 0;        // significant digits kept in mantissa
    bool dropped = false;  // a nonzero digit did not fit
    int exp10 = 0;
    bool any = false;
    while (IsDigit(static_cast<unsigned char>(*p))) {
        any = true;
        if (digits < 19) {
            mantissa = mantissa * 10 + uint64_t(*p - '0');
            if (mantissa) ++digits;
        } else {
            ++exp10;
            if (*p != '0') dropped = true;
        }
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(static_cast<unsigned char>(*p))) {
            any = true;
            if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(*p - '0');
                if (mantissa) ++digits;
                --exp10;
            } else if (*p != '0') {
                dropped = true;
            }
            ++p;
        }
    }
    if (!any) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool eneg = false;
        if (*q == '+' || *q == '-') {
            eneg = *q == '-';
            ++q;
        }
        if (IsDigit(static_cast<unsigned char>(*q))) {
            int e = 0;
            while (IsDigit(static_cast<unsigned char>(*q))) {
                if (e < 100000) e = e * 10 + (*q - '0');
                ++q;
            }
            exp10 += eneg ? -e : e;
            p = q;
        }
    }
    if (!dropped && mantissa <= (uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
        double v = double(mantissa);
        v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
        return negative ? -v : v;
    }

    // Everything else: a correctly rounded conversion of the same text.
    double v = 0.0;
    std::from_chars_result r = std::from_chars(body, p, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as strtod does.
        v = exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        v = 0.0;
    }
    return negative ? -v : v;
}
