// Conversion of TEXT and MTEXT records into mmText and mmMText.
#include "dxf/DxfConvert.h"
#include "dxf/DxfConvertText.h"

#include "drawing/DrawingDatabase.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "render/Cp1252.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Length of the UTF-8 sequence starting at s[i] and its code point, or 0.
size_t Utf8Sequence(const std::string& s, size_t i, uint32_t& cp) {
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
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string DxfTextTo8Bit(const std::string& bytes) {
    // Files of AutoCAD 2007 and later hold UTF-8; earlier ones the 8-bit code
    // page. A text that is well-formed UTF-8 with at least one multi-byte
    // character is decoded; any other text is taken byte for byte.
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = Utf8Sequence(bytes, i, cp);
        if (n == 0) return bytes;
        multiByte = true;
        i += n;
    }
    if (!multiByte) return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = Utf8Sequence(bytes, i, cp);
        out.push_back(char(UnicodeToCp1252(cp)));
        i += n;
    }
    return out;
}

std::string RemoveMTextFormatting(const std::string& text) {
    // One pass, left to right, equal to removing the first code again and
    // again: a removal never joins characters into a new code before it.
    // Codes that carry an argument end at the next semicolon; any other code
    // is the backslash and the one character after it.
    static const char kArgumentCodes[] = "ACcFfHpQSTW";
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    size_t nextSemicolon = 0;  // first ';' at or after the position searched last
    for (size_t i = 0; i < n;) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        if (i + 1 >= n) break;  // a last backslash goes alone
        const char code = text[i + 1];
        if (code != '\0' && std::strchr(kArgumentCodes, code)) {
            if (nextSemicolon < i) nextSemicolon = i;
            while (nextSemicolon < n && text[nextSemicolon] != ';') ++nextSemicolon;
            if (nextSemicolon < n) {
                i = nextSemicolon + 1;
                continue;
            }
        }
        i += 2;
    }
    return out;
}

EntityPtr ConvertDxfText(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    const DxfTextRecord& r = rec.text;
    const GlyphCache& glyphs = destination.drawing.glyphs;
    auto t = std::make_shared<mmText>(DxfTextTo8Bit(r.text), glyphs);
    t->CopyCommonProperties(properties);
    t->SetInsertionPoint(r.insertion.x, r.insertion.y);
    t->SetHeight(r.height, glyphs);
    t->rotation = r.rotation;
    t->Layout(glyphs);
    return t;
}

EntityPtr ConvertDxfMText(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    const DxfMTextRecord& r = rec.mtext;
    const GlyphCache& glyphs = destination.drawing.glyphs;
    auto t = std::make_shared<mmMText>(RemoveMTextFormatting(DxfTextTo8Bit(r.text)), glyphs);
    t->CopyCommonProperties(properties);
    t->SetInsertionPoint(r.insertion.x, r.insertion.y);
    t->height = r.height;
    t->SetText(t->text, glyphs);
    // The rotation is group 50; a text that gives only its direction
    // (groups 11 and 21) is turned by that.
    double rotation = r.rotation;
    if (rotation == 0 && (r.direction.x != 0 || r.direction.y != 0) && std::isfinite(r.direction.x) &&
        std::isfinite(r.direction.y))
        rotation = std::atan2(r.direction.y, r.direction.x) * 180.0 / 3.141592653589793;
    t->rotation = rotation;
    t->attachment = r.attachment;
    // Laid out with its rotation and attachment, so its extents are right
    // before the first draw.
    t->Layout(glyphs);
    return t;
}
