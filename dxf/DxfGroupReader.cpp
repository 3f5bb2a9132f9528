#include "dxf/DxfGroupReader.h"

#include "dxf/DxfBinaryGroup.h"

#include "platform/MappedFile.h"
#include "platform/PathText.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {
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
    std::shared_ptr<const MappedFile> file = MappedFile::Open(p);
    if (!file) return nullptr;

    std::unique_ptr<DxfReader> r(new DxfReader());
    r->file_ = std::move(file);
    r->bytes_ = r->file_->Data();
    r->fileLength = r->file_->Size();
    r->open_ = true;
    const int32_t n = kDxfBinarySentinelLength;
    if (r->fileLength >= n && std::memcmp(r->bytes_, kDxfBinarySentinel, size_t(n)) == 0) {
        r->binarySentinel = true;
        r->position = r->mark = n;
        // The first group is (0, SECTION): a 2-byte code 0 puts a second
        // byte 0 before the text, a 1-byte code does not.
        r->binaryShortCodes = r->fileLength > n + 1 && r->bytes_[n + 1] == 0;
    }
    return r;
}

std::unique_ptr<DxfReader> DxfReader::Share(int64_t at) const {
    std::unique_ptr<DxfReader> r(new DxfReader());
    r->file_ = file_;
    r->bytes_ = bytes_;
    r->fileLength = fileLength;
    r->open_ = open_;
    r->binarySentinel = binarySentinel;
    r->binaryShortCodes = binaryShortCodes;
    r->sectionKind = sectionKind;
    r->tableKind = tableKind;
    r->insideBlock = insideBlock;
    r->sectionOpen = sectionOpen;
    r->cancel = cancel;
    r->options.threads = 1;
    r->position = r->mark = std::min(std::max<int64_t>(at, 0), fileLength);
    return r;
}

DxfReader::~DxfReader() = default;

void DxfReader::Release(int64_t from, int64_t to) const {
    if (file_) file_->Release(from, to);
}

bool DxfReader::Close() {
    if (!open_) return false;
    open_ = false;
    file_.reset();
    bytes_ = "";
    return true;
}

namespace {
// The first CR or LF in [p, end), or end. A byte 0 on the way sets nul.
inline const char* ScanLineEnd(const char* p, const char* end, bool& nul) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    while (true) {
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            // High bit set in the lowest byte below 14 (CR, LF, NUL, tab,
            // ...) and possibly in bytes above it; the lowest flag is exact.
            const uint64_t low = (w - 14 * kOnes) & ~w & kHigh;
            if (low != 0) {
                p += __builtin_ctzll(low) >> 3;
                break;
            }
            p += 8;
        }
        while (p < end && static_cast<unsigned char>(*p) >= 14) ++p;
        if (p >= end) return end;
        if (*p == '\n' || *p == '\r') return p;
        if (*p == 0) nul = true;
        ++p;  // a tab or another control byte inside the line
    }
}
}  // namespace

// The position of the first CR or LF at or after `from`, or the end of the
// file. A byte 0 on the way is noted (sawNul).
inline int64_t DxfReader::LineEnd(int64_t from) {
    return ScanLineEnd(bytes_ + from, bytes_ + fileLength, sawNul) - bytes_;
}

// The position after the line end at `at` (LF, CR LF or a lone CR); `at` at
// the end of the file stays.
inline int64_t DxfReader::StepLineEnd(int64_t at) const {
    if (at >= fileLength) return at;
    if (bytes_[at] == '\r' && at + 1 < fileLength && bytes_[at + 1] == '\n') return at + 2;
    return at + 1;
}

bool DxfReader::ReadLine(char* buf, int32_t* length) {
    const int64_t end = LineEnd(position);
    const int64_t n = std::min<int64_t>(end - position, kDxfLineCapacity - 1);
    std::memcpy(buf, bytes_ + position, size_t(n));
    buf[n] = 0;
    if (length) *length = int32_t(n);
    if (end - position > n) {  // a 256th character: cut, it stays for the next line
        position += n;
        return false;
    }
    position = StepLineEnd(end);
    return true;
}

void DxfReader::NoteGroupZero(const DxfGroup& g) {
    if (g.length == 7 && std::memcmp(g.text, "SECTION", 7) == 0) {
        sectionOpen = true;
        ++sectionMarks;
    } else if ((g.length == 6 && std::memcmp(g.text, "ENDSEC", 6) == 0) ||
               (g.length == 3 && std::memcmp(g.text, "EOF", 3) == 0)) {
        sectionOpen = false;
        ++sectionMarks;
    }
}

namespace {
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
}  // namespace

void DxfReader::LookAtCancel() {
    cancelAt_ = position + kCancelStep;
    if (cancel && cancel->load(std::memory_order_relaxed)) {
        readError = true;
        fileLength = position;  // cancelled: the file ends here
    }
}

int32_t DxfReader::ReadGroup(DxfGroup& g) {
    if (position >= cancelAt_) LookAtCancel();
    if (binarySentinel) return ReadBinaryGroup(g);
    // Nearly every code line is up to three spaces and up to four digits
    // before its line end: read at once when eight bytes are there to look
    // at; anything else by the rules of ParseInteger.
    const char* p = bytes_ + position;
    int64_t codeEnd = -1;
    int32_t code = 0;
    if (fileLength - position >= 8) {
        int i = 0;
        while (i < 3 && p[i] == ' ') ++i;
        const int first = i;
        while (i < first + 4 && static_cast<unsigned char>(p[i] - '0') < 10) code = code * 10 + (p[i++] - '0');
        if (i > first && (p[i] == '\n' || p[i] == '\r')) codeEnd = position + i;
    }
    if (codeEnd < 0) {
        codeEnd = LineEnd(position);
        code = ParseInteger(p, size_t(std::min<int64_t>(codeEnd - position, kDxfLineCapacity - 1)));
    }
    if (codeEnd - position > kDxfLineCapacity - 1) {
        // A code line of more than 255 characters: the group stays as it
        // was, and the rest of the line is read as the next line.
        lastCodeCut = true;
        position += kDxfLineCapacity - 1;
        return g.code;
    }
    lastCodeCut = false;
    g.code = code;
    const int64_t valueAt = StepLineEnd(codeEnd);
    const int64_t valueEnd = LineEnd(valueAt);
    const int64_t length = valueEnd - valueAt;
    g.text = bytes_ + valueAt;
    g.cut = length > kDxfLineCapacity - 1;
    g.length = int32_t(g.cut ? kDxfLineCapacity - 1 : length);
    if (g.cut) {
        fullText_ = g.text;
        fullLength_ = size_t(std::min<int64_t>(length, int64_t(kDxfLongValueLimit)));
    }
    position = StepLineEnd(valueEnd);
    if (g.code == 0) NoteGroupZero(g);
    return g.code;
}

bool DxfReader::ReadBinaryBytes(unsigned char* out, int32_t n) {
    if (fileLength - position < n) return false;
    std::memcpy(out, bytes_ + position, size_t(n));
    position += n;
    return true;
}

bool DxfReader::ReadBinaryString(DxfGroup& g) {
    // Bytes up to a byte 0 inside the file, where they lie: the first 255
    // the group's value, the whole (up to kDxfLongValueLimit) its full value.
    const char* p = bytes_ + position;
    const void* zero = std::memchr(p, 0, size_t(fileLength - position));
    if (!zero) return false;  // no byte 0 before the end
    const size_t total = size_t(static_cast<const char*>(zero) - p);
    position += int64_t(total) + 1;
    g.text = p;
    g.cut = total > size_t(kDxfLineCapacity - 1);
    g.length = int32_t(std::min(total, size_t(kDxfLineCapacity - 1)));
    if (g.cut) {
        fullText_ = p;
        fullLength_ = std::min(total, kDxfLongValueLimit);
    }
    return true;
}

bool DxfReader::ReadBinaryChunk(DxfGroup& g) {
    // A length byte and that many bytes, written as hexadecimal text.
    unsigned char bytes[256];
    if (!ReadBinaryBytes(bytes, 1)) return false;
    const int32_t n = bytes[0];
    if (!ReadBinaryBytes(bytes, n)) return false;
    static const char kHex[] = "0123456789ABCDEF";
    chunkText_.clear();
    for (int32_t i = 0; i < n; ++i) {
        chunkText_ += kHex[bytes[i] >> 4];
        chunkText_ += kHex[bytes[i] & 15];
    }
    g.cut = chunkText_.size() > size_t(kDxfLineCapacity - 1);
    g.length = int32_t(std::min(chunkText_.size(), size_t(kDxfLineCapacity - 1)));
    std::memcpy(g.own, chunkText_.data(), size_t(g.length));
    g.text = g.own;
    if (g.cut) {
        fullText_ = chunkText_.data();
        fullLength_ = chunkText_.size();
    }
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
    g.text = g.own;
}

int32_t DxfReader::ReadBinaryGroup(DxfGroup& g) {
    lastCodeCut = false;
    if (readError) {
        FailBinaryGroup(g);
        return 0;
    }
    if (position >= fileLength) {  // the end of the file: an empty group, as in text
        g.code = 0;
        g.length = 0;
        g.cut = false;
        g.text = g.own;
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
        g.text = g.own;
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
            if (ok) g.length = FormatDxfInteger(b[0], g.own);
            break;
        case DxfBinaryType::Int16:
            ok = ReadBinaryBytes(b, 2);
            if (ok) g.length = FormatDxfInteger(int16_t(uint16_t(little(2))), g.own);
            break;
        case DxfBinaryType::Int32:
            ok = ReadBinaryBytes(b, 4);
            if (ok) g.length = FormatDxfInteger(int32_t(uint32_t(little(4))), g.own);
            break;
        case DxfBinaryType::Int64:
            ok = ReadBinaryBytes(b, 8);
            if (ok) g.length = FormatDxfInteger(int64_t(little(8)), g.own);
            break;
        case DxfBinaryType::Double:
            ok = ReadBinaryBytes(b, 8);
            if (ok) {
                const uint64_t bits = little(8);
                double v;
                std::memcpy(&v, &bits, 8);
                g.length = FormatDxfReal(v, g.own);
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

bool DxfReader::FindGroupZero(const char* wanted, const char* stop1, const char* stop2) {
    Mark();
    const int64_t start = mark;
    DxfGroup g;
    while (position < fileLength) {
        ReadGroup(g);
        if (lastCodeCut) return false;
        if (g.code != 0) continue;
        if (g.ValueIs(wanted)) return true;
        if ((stop1 && g.ValueIs(stop1)) || (stop2 && g.ValueIs(stop2))) break;
    }
    mark = start;
    Rewind();
    return false;
}

int32_t ParseInteger(const char* text, size_t n) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + n;
    return ParseIntegerAt(begin, [end](const unsigned char* p) { return p < end; });
}

int32_t ParseInteger(const char* text) {
    return ParseIntegerAt(reinterpret_cast<const unsigned char*>(text), [](const unsigned char*) { return true; });
}

namespace {
// Whether the decimal number at p (digits, an optional point and digits, an
// optional exponent) lies above 1 in magnitude: a number std::from_chars
// finds out of range overflows then, and underflows otherwise.
bool AboveOne(const char* p, const char* end) {
    int64_t magnitude = 0;  // digits before the point, or minus the zeros after it
    bool seen = false;      // a digit other than 0
    while (p < end && *p == '0') ++p;
    while (p < end && IsDigit(static_cast<unsigned char>(*p))) {
        ++magnitude;
        seen = true;
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        while (!seen && p < end && *p == '0') {
            --magnitude;
            ++p;
        }
        while (p < end && IsDigit(static_cast<unsigned char>(*p))) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        int64_t e = 0;
        while (p < end && IsDigit(static_cast<unsigned char>(*p))) {
            if (e < 1000000) e = e * 10 + (*p - '0');
            ++p;
        }
        magnitude += negative ? -e : e;
    }
    return magnitude > 0;
}
}  // namespace

double ParseReal(const char* text, size_t n) {
    const char* p = text;
    const char* end = text + n;
    while (p < end && IsSpace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A digit, or a point and a digit, start a number; anything else
    // ("inf", "nan", a second sign) is none.
    if (p == end || !(IsDigit(static_cast<unsigned char>(*p)) ||
                      (*p == '.' && p + 1 < end && IsDigit(static_cast<unsigned char>(p[1])))))
        return 0.0;
    if (end - p <= 16) {
        // A short number without exponent (at most 16 digits) from its
        // digits and one exact division: correctly rounded when the digits
        // make at most 2^53.
        static const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
        uint64_t mantissa = 0;
        int decimals = 0;
        const char* q = p;
        while (q < end && IsDigit(static_cast<unsigned char>(*q))) mantissa = mantissa * 10 + uint64_t(*q++ - '0');
        if (q < end && *q == '.')
            for (++q; q < end && IsDigit(static_cast<unsigned char>(*q)); ++q, ++decimals)
                mantissa = mantissa * 10 + uint64_t(*q - '0');
        if ((q == end || (*q != 'e' && *q != 'E')) && mantissa <= (uint64_t(1) << 53)) {
            const double v = double(mantissa) / kPow10[decimals];
            return negative ? -v : v;
        }
    }
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        v = AboveOne(p, end) ? std::numeric_limits<double>::infinity() : 0.0;  // as strtod
    else if (r.ec != std::errc())
        v = 0.0;
    return negative ? -v : v;
}

double ParseReal(const char* text) { return ParseReal(text, std::strlen(text)); }
