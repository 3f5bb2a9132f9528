/*
 * Turns a drawing's text bytes into code points and resolves the codes written inside them.
 * DrawnTextFromBytes decodes with a TextDecoder and hands the result to DrawnText, which resolves
 * character escapes first, then the formatting codes of paragraph and dimension texts, then the %%
 * codes. Height, colour, face and stack state travels inside the string as values above the
 * Unicode range. TextDecoder keeps the platform decoders it has opened, and the \M+ escapes share
 * them. ResolveCaretCodes is not part of that path; a caller that needs it runs it itself.
 */
#include "entities/ReaderText.h"

#include "platform/CodePageDecoder.h"
#include "render/Cp1252.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the UTF-8 sequence at s[i] and its code point, or 0 when it is
// not well-formed.
size_t Utf8Sequence(const std::string& s, size_t i, char32_t& cp) {
    // The caller guarantees i < s.size(). Bytes 80 to C1 are refused as leads: they are
    // continuation bytes or could only start overlong forms.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms, surrogates or values past U+10FFFF: E0
    // 80 80 passes the loop with cp 0 and is refused here.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Whether the bytes are well-formed UTF-8 holding a multi-byte character.
bool LooksUtf8(const std::string& s) {
    // Pure ASCII answers false, since it is no evidence for UTF-8; Decode has returned such text
    // before it asks.
    bool multi = false;
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = Utf8Sequence(s, i, cp);
        if (n == 0) return false;
        multi = true;
        i += n;
    }
    return multi;
}

int HexValue(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// The value of four hex digits at t[i], or -1.
long Hex4(const std::u32string& t, size_t i) {
    // A text that ends before the fourth digit is malformed, so \U+41 at the end stays as written.
    if (i + 4 > t.size()) return -1;
    long v = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int h = HexValue(t[i + k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Folds ASCII letters only; other code points pass unchanged.
char32_t Lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

unsigned CodePageFromName(const std::string& name) {
    if (name.empty() || name.size() > 16) return 0;
    std::string n;
    for (char c : name) n.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    struct Named {
        const char* name;
        unsigned page;
    };
    static const Named kNamed[] = {
        {"UTF8", 65001},     {"UTF-8", 65001},    {"BIG5", 950},       {"GB2312", 936},
        {"KSC5601", 949},    {"JOHAB", 1361},     {"MACINTOSH", 10000}, {"ASCII", 20127},
        {"US-ASCII", 20127},
    };
    for (const Named& k : kNamed)
        if (n == k.name) return k.page;
    // Yields 0 for anything but one to five digits, and 0 matches no page in the checks below. The
    // length cap keeps the value at 99999 or less, so it cannot overflow.
    auto number = [](const std::string& digits) -> unsigned {
        if (digits.empty() || digits.size() > 5) return 0;
        unsigned v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + unsigned(c - '0');
        }
        return v;
    };
    if (n.rfind("ANSI_", 0) == 0) {
        const unsigned v = number(n.substr(5));
        switch (v) {
        case 874: case 932: case 936: case 949: case 950: case 1361:
            return v;
        // ANSI_1300, for example, gives 0, which a TextDecoder treats as no page named.
        default: return v >= 1250 && v <= 1258 ? v : 0;
        }
    }
    if (n.rfind("DOS", 0) == 0) {
        const unsigned v = number(n.substr(3));
        switch (v) {
        case 437: case 850: case 852: case 855: case 857: case 860: case 861: case 863: case 864:
        case 865: case 866: case 869: case 932: case 936: case 949: case 950:
            return v;
        default: return 0;
        }
    }
    if (n.rfind("ISO8859-", 0) == 0) {
        const unsigned v = number(n.substr(8));
        // Parts 1 to 9 map to consecutive pages: ISO8859-5 gives 28595.
        return v >= 1 && v <= 9 ? 28590 + v : 0;
    }
    return 0;
}

unsigned CodePageFromDwgIndex(unsigned index) {
    // The position in the table is the file's index, so inserting or removing an entry shifts all
    // later ones. Indexes 0 and 43 hold 0, the same answer as an index past the end.
    static const unsigned kPages[] = {
        0,     20127, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598,  // 0..9
        28599, 437,   850,   852,   855,   857,   860,   861,   863,   864,    // 10..19
        865,   869,   932,   10000, 950,   949,   1361,  866,   1250,  1251,   // 20..29
        1252,  936,   1253,  1254,  1255,  1256,  1257,  874,   932,   936,    // 30..39
        949,   950,   1361,  0,     1258,                                      // 40..44
    };
    return index < sizeof kPages / sizeof kPages[0] ? kPages[index] : 0;
}

std::u32string Utf8ToCodePoints(const std::string& s) {
    std::u32string out;
    // Each code point uses up at least one byte, so this reserve is enough.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = Utf8Sequence(s, i, cp);
        if (n == 0) {
            // For E2 82 41, E2 becomes U+FFFD, 82 is skipped and 41 is read afresh as A.
            out.push_back(kReplacement);
            ++i;
            // The continuation bytes of the broken sequence go with it.
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::u32string Utf16ToCodePoints(const std::u16string& t) {
    std::u32string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        // A high surrogate counts only with a low one right after it. For D83D DE00, 3D << 10 is
        // F400; adding 200 and 10000 (all hex) gives U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string CodePointsToUtf8(const std::u32string& t) {
    std::string out;
    for (char32_t c : t) {
        // Must come before the range check, which would turn the switches into U+FFFD. The under-
        // and overline switches lie inside the Unicode range and are encoded like characters.
        if (IsFormatSwitch(c)) continue;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC takes this branch: its top 4, middle 6 and low 6 bits give E2 82 AC.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

TextDecoder::TextDecoder(unsigned codePage) : page_(codePage) {}
// Defined here because the header only forward-declares CodePageDecoder, and destroying the map's
// unique_ptrs needs the complete type.
TextDecoder::~TextDecoder() = default;

// Affects later calls only; decoders already opened stay cached and are reused if their page comes
// back.
void TextDecoder::SetCodePage(unsigned codePage) { page_ = codePage; }

// Opens a page's decoder on first use. The map owns it and nothing here removes one, so the
// pointer stays valid as long as this TextDecoder lives. On null the caller has to fall back.
CodePageDecoder* TextDecoder::DecoderFor(unsigned page) {
    const auto it = decoders_.find(page);
    if (it != decoders_.end()) return it->second.get();
    // A page that failed to open is not tried again for later texts. Once eight decoders are open,
    // a further page gets null without being marked unavailable.
    if (unavailable_.count(page) || decoders_.size() >= 8) return nullptr;
    std::unique_ptr<CodePageDecoder> d = CodePageDecoder::Open(page);
    if (!d) {
        unavailable_[page] = true;
        return nullptr;
    }
    return (decoders_[page] = std::move(d)).get();
}

std::u32string TextDecoder::Decode(const std::string& bytes) {
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    // Seven-bit text, empty text included, skips the page entirely, so its bytes keep their ASCII
    // meaning whatever page is set.
    if (ascii) return std::u32string(bytes.begin(), bytes.end());
    if (page_ == 65001) return Utf8ToCodePoints(bytes);
    // A lone byte E9 is not well-formed UTF-8 and is read as Windows-1252; C3 A9 is, and gives one
    // character.
    if (page_ == 0) return LooksUtf8(bytes) ? Utf8ToCodePoints(bytes) : Cp1252ToCodePoints(bytes);
    if (page_ == 1252) return Cp1252ToCodePoints(bytes);
    if (CodePageDecoder* d = DecoderFor(page_)) {
        std::u32string out;
        out.reserve(bytes.size());
        d->Decode(bytes.data(), bytes.size(), out);
        return out;
    }
    return Cp1252ToCodePoints(bytes);
}

// Unlike Decode, this has no Windows-1252 fallback, which would turn a double-byte character into
// two unrelated ones.
std::u32string TextDecoder::DecodeIn(unsigned page, const std::string& bytes) {
    if (CodePageDecoder* d = DecoderFor(page)) {
        std::u32string out;
        d->Decode(bytes.data(), bytes.size(), out);
        return out;
    }
    return std::u32string(1, kReplacement);
}

std::u32string ResolveUnicodeEscapes(const std::u32string& t, TextDecoder* decoder) {
    // Indexed by the digit after \M+, which is checked to be 1 to 5; slot 0 only keeps the digits
    // aligned.
    static const unsigned kMbcsPages[] = {0, 932, 950, 949, 1361, 936};
    std::u32string out;
    out.reserve(t.size());
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = t[i];
        if (c == '\\' && i + 2 < n && t[i + 2] == '+') {
            const char32_t code = Lower(t[i + 1]);
            if (code == 'u') {
                const long v = Hex4(t, i + 3);
                if (v >= 0) {
                    // Four digits reach no further than U+FFFF, and a surrogate half is no
                    // character: a pair written as two escapes becomes two U+FFFD.
                    out.push_back((v >= 0xD800 && v <= 0xDFFF) ? kReplacement : char32_t(v));
                    // With the loop's own step this passes the seven characters of \U+XXXX.
                    i += 6;
                    continue;
                }
            } else if (code == 'm' && i + 3 < n && t[i + 3] >= '1' && t[i + 3] <= '5') {
                const long v = Hex4(t, i + 4);
                if (v >= 0) {
                    // \M+18140 gives v = 0x8140, so bytes 81 and 40 are decoded in page 932.
                    const std::string bytes{char(v >> 8), char(v & 0xFF)};
                    std::u32string ch = decoder ? decoder->DecodeIn(kMbcsPages[t[i + 3] - '0'], bytes)
                                                : std::u32string(1, kReplacement);
                    // One escape stands for one character, so a result of none or several is
                    // replaced.
                    if (ch.size() != 1) ch = std::u32string(1, kReplacement);
                    out += ch;
                    i += 7;
                    continue;
                }
            }
        }
        // For a malformed escape only the backslash is copied now; the rest follows as ordinary
        // characters in later rounds.
        out.push_back(c);
    }
    return out;
}

std::u32string ResolveCaretCodes(const std::u32string& t) {
    if (t.find(U'^') == std::u32string::npos) return t;
    std::u32string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        // A caret at the very end has nothing to combine with and stays.
        if (c != '^' || i + 1 >= t.size()) {
            out.push_back(c);
            continue;
        }
        const char32_t k = t[i + 1];
        if (k == ' ') {
            out.push_back('^');
        } else if (k >= '@' && k <= '_') {
            // Only tab and line feed leave something in the text; for the other controls both
            // characters vanish, so ^M is dropped, and ^^ as well.
            if (k == 'I') out.push_back(' ');
            if (k == 'J') out.push_back('\n');
        } else {
            // The next character is not consumed but examined in its own right. Lower case lands
            // here, so ^j stays as written.
            out.push_back(c);
            continue;
        }
        ++i;
    }
    return out;
}

std::u32string ExpandSpecialCodes(const std::u32string& t) {
    std::u32string out;
    out.reserve(t.size());
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        // A trailing %% without a character after it is copied as it is.
        if (t[i] != '%' || i + 2 >= n || t[i + 1] != '%') {
            out.push_back(t[i]);
            continue;
        }
        const char32_t k = Lower(t[i + 2]);
        char32_t ch = 0;
        switch (k) {
        case 'c': ch = 0x00D8; break;
        case 'd': ch = 0x00B0; break;
        case 'p': ch = 0x00B1; break;
        case '%': ch = '%'; break;
        case 'u': ch = kUnderlineSwitch; break;
        case 'o': ch = kOverlineSwitch; break;
        default: break;
        }
        if (ch) {
            out.push_back(ch);
            i += 2;
            continue;
        }
        // Exactly three digits count: %%065 gives the letter A, while %%65 stays as written.
        // Values from 256 to 999 are taken as code points.
        if (i + 4 < n && k >= '0' && k <= '9' && t[i + 3] >= '0' && t[i + 3] <= '9' && t[i + 4] >= '0' &&
            t[i + 4] <= '9') {
            const unsigned v = unsigned(k - '0') * 100 + unsigned(t[i + 3] - '0') * 10 + unsigned(t[i + 4] - '0');
            out.push_back(v < 256 ? Cp1252ToUnicode(uint8_t(v)) : char32_t(v));
            i += 4;
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}

namespace {

// The number written from `from` up to `end` (at most 40 characters read),
// and whether an 'x' follows it; false when there is none.
bool CodeNumber(const std::u32string& t, size_t from, size_t end, double& value, bool& relative) {
    // strtod needs a terminated char string, so the characters a number may hold are copied. Their
    // order is not checked here: from 2-3 strtod reads just the 2.
    std::string digits;
    size_t k = from;
    for (; k < end && digits.size() < 40; ++k) {
        const char32_t c = t[k];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) break;
        digits.push_back(char(c));
    }
    // Looked up where the number's characters stop: 0.7x is relative, 2.5 is not.
    relative = k < end && (t[k] == 'x' || t[k] == 'X');
    if (digits.empty()) return false;
    char* stop = nullptr;
    value = std::strtod(digits.c_str(), &stop);
    // A run without a number, such as a lone sign, leaves stop at the start; an overflow to
    // infinity is refused too.
    return stop && stop != digits.c_str() && std::isfinite(value);
}

// Height and colour from one place of an MTEXT text on.
struct MTextFormat {
    char32_t face = 0;  // the face switch in force (0: none yet, the text's own face)
    char32_t color = kColorEntitySwitch;
    bool absolute = false;
    double height = 1.0;  // factor of the text height, or drawing units

    char32_t HeightSwitch() const {
        // Thousandths go in the low 24 bits: 2.5 becomes 2500. The lower bound keeps a tiny height
        // from becoming 0.
        const double v = std::fmin(std::fmax(std::round(height * 1000.0), 1.0), double(kSwitchValueMask));
        return (absolute ? kHeightAbsoluteSwitch : kHeightFactorSwitch) | char32_t(v);
    }
};

// Walks the text once. With keepFormat it tracks the state in force, saves it at each opening
// brace and writes switches only where the state changes; otherwise it writes none. Without faces,
// font codes are dropped in either mode.
std::u32string StripMTextCodes(const std::u32string& t, bool keepFormat, const TextFaceResolver* faces = nullptr) {
    const size_t n = t.size();
    std::u32string out;
    out.reserve(n);
    MTextFormat now;
    std::vector<MTextFormat> groups;  // the state at each open brace
    // Moves from the current state to the given one, for closing braces and for codes alike.
    // Heights are compared as switches, so a change lost in rounding to thousandths writes
    // nothing.
    auto restore = [&](const MTextFormat& was) {
        // Face 0 has no switch of its own, so returning to it names the text's own face.
        if (was.face != now.face) out.push_back(was.face ? was.face : kFaceSwitch | (faces ? faces->own : 0));
        if (was.color != now.color) out.push_back(was.color);
        if (was.HeightSwitch() != now.HeightSwitch()) out.push_back(was.HeightSwitch());
        now = was;
    };
    size_t nextSemicolon = 0;  // first ';' at or after the position searched last
    // The position only moves forward, so all searches together cost one pass over the text. A
    // result of n means no semicolon is left.
    auto semicolonFrom = [&](size_t i) {
        if (nextSemicolon < i) nextSemicolon = i;
        while (nextSemicolon < n && t[nextSemicolon] != ';') ++nextSemicolon;
        return nextSemicolon;
    };
    for (size_t i = 0; i < n;) {
        const char32_t c = t[i];
        if (c == '{' || c == '}') {
            if (keepFormat && c == '{') groups.push_back(now);
            // A closing brace without an opening one is dropped and changes nothing.
            if (keepFormat && c == '}' && !groups.empty()) {
                restore(groups.back());
                groups.pop_back();
            }
            ++i;
            continue;
        }
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= n) break;  // a last backslash goes alone
        const char32_t code = t[i + 1];
        switch (code) {
        case 'P': out.push_back('\n'); i += 2; continue;
        case '~': out.push_back(0x00A0); i += 2; continue;
        case '\\': case '{': case '}': out.push_back(code); i += 2; continue;
        case 'S': {
            const size_t end = semicolonFrom(i + 2);
            // Without a semicolon only \S itself is dropped, and what follows is read as ordinary
            // text.
            if (end >= n) break;
            if (keepFormat) {
                // The first separator not escaped names the kind.
                size_t at = end;
                // The character after a backslash is skipped, so in 1\/2#3 the separator is the #.
                for (size_t k = i + 2; k < end && at == end; ++k) {
                    if (t[k] == '\\')
                        ++k;
                    else if (t[k] == '^' || t[k] == '/' || t[k] == '#')
                        at = k;
                }
                auto characters = [&](size_t from, size_t to) {
                    // A backslash gives way to the character it escapes, but is kept when it is
                    // the last character of its part.
                    for (size_t k = from; k < to; ++k) out.push_back(t[k] == '\\' && k + 1 < to ? t[++k] : t[k]);
                };
                if (at == end) {
                    characters(i + 2, end);
                } else {
                    out.push_back(t[at] == '^' ? kStackTolerance : t[at] == '/' ? kStackFraction : kStackDiagonal);
                    characters(i + 2, at);
                    out.push_back(kStackSeparator);
                    if (t[at] == '#') {
                        out.push_back('/');
                        out.push_back(kStackSeparator);
                    }
                    characters(at + 1, end);
                    out.push_back(kStackEnd);
                }
                i = end + 1;
                continue;
            }
            // The stacked parts side by side with a slash between.
            bool separated = false;
            // Only the first separator becomes a slash; later ones are copied, so 1^2^3 gives
            // 1/2^3.
            for (size_t k = i + 2; k < end; ++k) {
                const char32_t s = t[k];
                if (s == '\\' && k + 1 < end) {
                    out.push_back(t[++k]);
                } else if (!separated && (s == '^' || s == '/' || s == '#')) {
                    separated = true;
                    // "a^ " is a superscript alone: no slash before nothing.
                    bool rest = false;
                    for (size_t r = k + 1; r < end && !rest; ++r) rest = t[r] != ' ';
                    if (rest) out.push_back('/');
                } else {
                    out.push_back(s);
                }
            }
            i = end + 1;
            continue;
        }
        case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T': case 'W': case 'p': {
            const size_t end = semicolonFrom(i + 2);
            if (end < n) {
                if (keepFormat && faces && faces->choose && (code == 'f' || code == 'F')) {
                    MTextFormat next = now;
                    const uint16_t face = faces->choose(FontOfCode(t.substr(i + 2, end - i - 2), code == 'F'));
                    // A 16-bit index fits below the bits that name the kind of switch.
                    next.face = kFaceSwitch | face;
                    restore(next);
                    i = end + 1;
                    continue;
                }
                double v = 0;
                bool relative = false;
                // An argument that is no number changes no state, but the code is still dropped up
                // to its semicolon.
                if (keepFormat && (code == 'C' || code == 'c' || code == 'H') && CodeNumber(t, i + 2, end, v, relative)) {
                    MTextFormat next = now;
                    if (code == 'H' && v > 0) {
                        // A relative height builds on the current one and keeps its kind: after
                        // \H2.5; the code \H0.7x; gives an absolute 1.75, while at the start of a
                        // text it gives a factor of 0.7.
                        next.absolute = relative ? now.absolute : true;
                        // At 16000 the switch holds 16000000, which still fits the mask's
                        // 16777215.
                        next.height = std::fmin(relative ? now.height * v : v, 16000.0);
                    } else if (code == 'C' && v >= 0 && v <= 256) {
                        const unsigned index = unsigned(v);
                        // 0 and 256 are AutoCAD's ByBlock and ByLayer, not fixed colours, so both
                        // return to the entity's own.
                        next.color = index == 0 || index == 256 ? kColorEntitySwitch : (kColorAciSwitch | index);
                    } else if (code == 'c' && v >= 0 && v <= double(kSwitchValueMask)) {
                        next.color = kColorTrueSwitch | char32_t(v);
                    }
                    // A value out of range has left next equal to now, so nothing is written.
                    restore(next);
                }
                i = end + 1;
                continue;
            }
            break;
        }
        default: break;
        }
        // Reached by codes without an argument and by those whose semicolon is missing: backslash
        // and letter go, the text after them stays.
        i += 2;
    }
    return out;
}

}  // namespace

std::u32string StripMTextFormatting(const std::u32string& t) { return StripMTextCodes(t, false); }

std::u32string StripMTextKeepingFormat(const std::u32string& t) { return StripMTextCodes(t, true); }

std::u32string DrawnText(const std::u32string& decoded, TextKind kind, TextDecoder* decoder,
                         const TextFaceResolver* faces) {
    // Must come first: StripMTextCodes would take \U for an unknown code and drop it, leaving
    // +XXXX in the text.
    std::u32string t = ResolveUnicodeEscapes(decoded, decoder);
    if (kind == TextKind::Paragraphs) t = StripMTextCodes(t, true, faces);
    // Passes no faces, so font codes in dimension texts are dropped, while heights, colours and
    // stacks are kept.
    if (kind == TextKind::Dimension) t = StripMTextKeepingFormat(t);
    // Runs for each kind; the switches written before pass through unchanged.
    return ExpandSpecialCodes(t);
}

std::u32string DrawnTextFromBytes(const std::string& bytes, TextKind kind, TextDecoder& decoder,
                                  const TextFaceResolver* faces) {
    // The same decoder also serves the \M+ escapes, so pages opened for them stay cached for later
    // texts.
    return DrawnText(decoder.Decode(bytes), kind, &decoder, faces);
}

// Arial|b1|i0 gives the name Arial with bold on and italic off; file only decides which field
// receives the name.
TextStyleFont FontOfCode(const std::u32string& argument, bool file) {
    TextStyleFont font;
    size_t i = 0;
    while (i < argument.size() && argument[i] != '|') ++i;
    // As UTF-8: family names may be of any script.
    const std::string name = CodePointsToUtf8(argument.substr(0, i));
    // The flags: "|b1", "|i1" (others, such as the code page and pitch, do not choose a face).
    while (i < argument.size()) {
        // Each round starts on a '|', so this step keeps the loop moving even past an empty flag,
        // as in "||".
        ++i;  // the '|'
        if (i + 1 < argument.size() && (argument[i] == 'b' || argument[i] == 'i')) {
            const bool on = argument[i + 1] == '1';
            (argument[i] == 'b' ? font.bold : font.italic) = on;
        }
        while (i < argument.size() && argument[i] != '|') ++i;
    }
    (file ? font.file : font.family) = name;
    return font;
}
