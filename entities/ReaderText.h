// Texts as the readers find them, made into the code points the text
// entities draw: one path for the DXF and the DWG reader.
//
// A reader decodes the bytes of its file with a TextDecoder (the code page
// the file names, or UTF-8), or has UTF-16 it joins with Utf16ToCodePoints;
// DrawnText then resolves what the text's kind writes in codes. Every step
// is linear in the text's length and never reads past it.
#pragma once

#include "render/TextStyleFont.h"

#include <cstdint>
#include <map>
#include <memory>
#include <functional>
#include <string>

class CodePageDecoder;

// The Windows code page a DXF header names ("ANSI_1251", "ANSI_936",
// "DOS866", "UTF8", ...; case ignored), or 0 when the name is none of them.
unsigned CodePageFromName(const std::string& name);

// The Windows code page of a DWG file header's code page number (30:
// 1252, 29: 1251, 39: 936, ...), or 0 for none known.
unsigned CodePageFromDwgIndex(unsigned index);

// Well-formed UTF-8 decoded; every invalid or cut sequence is one U+FFFD.
std::u32string Utf8ToCodePoints(const std::string& bytes);

// UTF-16 joined into code points; a lone surrogate becomes U+FFFD.
std::u32string Utf16ToCodePoints(const std::u16string& text);

// Code points as UTF-8 (for messages and tests); the MTEXT format switches
// (below) are no characters and are left out.
std::string CodePointsToUtf8(const std::u32string& text);

class TextDecoder {
public:
    // Code page 0: the text is UTF-8 when it is well-formed UTF-8 with a
    // multi-byte character, else Windows-1252 (files that name no page).
    // 65001: UTF-8. 1252 and pages the platform cannot convert: Windows-1252.
    explicit TextDecoder(unsigned codePage = 0);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    void SetCodePage(unsigned codePage);
    unsigned CodePage() const { return page_; }

    // The code points of a text's bytes in this decoder's page.
    std::u32string Decode(const std::string& bytes);
    // The code points of bytes in another page (the "\M+n" escapes); U+FFFD
    // when the platform cannot convert it.
    std::u32string DecodeIn(unsigned codePage, const std::string& bytes);

private:
    CodePageDecoder* DecoderFor(unsigned codePage);

    unsigned page_ = 0;
    std::map<unsigned, std::unique_ptr<CodePageDecoder>> decoders_;  // a few pages at most
    std::map<unsigned, bool> unavailable_;
};

// The characters that switch under- and overlining on and off in a text
// (%%u and %%o): Unicode noncharacters, never text of their own.
constexpr char32_t kUnderlineSwitch = 0xFDD0;
constexpr char32_t kOverlineSwitch = 0xFDD1;

// What a text's codes mean.
enum class TextKind {
    Line,        // TEXT, ATTRIB: %% special codes
    Paragraphs,  // MTEXT: formatting codes, "\P" as a line break ('\n')
    Dimension,   // a dimension's text: both
};

// What a reader gives DrawnText to turn an MTEXT text's font codes ("\f
// family|b1|i0|...;" and "\F file;") into face switches: the face index of
// the text's own style, and the face index a code's font gets.
struct TextFaceResolver {
    uint16_t own = 0;
    std::function<uint16_t(const TextStyleFont&)> choose;
};

// The text as drawn from a reader's decoded text: "\U+XXXX" and "\M+nXXXX"
// become their characters (through `decoder` for the "\M+" pages; nullptr:
// U+FFFD), then the codes of the kind are resolved (font codes into face
// switches when `faces` is given, else dropped).
std::u32string DrawnText(const std::u32string& decoded, TextKind kind, TextDecoder* decoder = nullptr,
                         const TextFaceResolver* faces = nullptr);

// The same for bytes: decoded by `decoder` first.
std::u32string DrawnTextFromBytes(const std::string& bytes, TextKind kind, TextDecoder& decoder,
                                  const TextFaceResolver* faces = nullptr);

// "\U+XXXX" (hex, up to 6 digits) and "\M+nXXXX" (n 1 to 5: pages 932, 950,
// 949, 1361, 936; XXXX the two bytes in hex) as their characters; anything
// malformed stays as written.
std::u32string ResolveUnicodeEscapes(const std::u32string& text, TextDecoder* decoder);

// The caret form DXF gives control characters in text values: "^" and a
// character from '@' to '_' is that control character (^I a tab, shown as
// a space; ^J a line break '\n'; the others, such as ^M, nothing), "^ " is
// the caret itself; any other caret stays.
std::u32string ResolveCaretCodes(const std::u32string& text);

// The %% codes of a one-line text: %%c Ø, %%d °, %%p ±, %%% %, %%nnn the
// character nnn; %%u and %%o become kUnderlineSwitch and kOverlineSwitch;
// any other "%%x" stays.
std::u32string ExpandSpecialCodes(const std::u32string& text);

// An MTEXT text without its formatting: "\P" becomes '\n', "\~" a
// non-breaking space, "\\" "\{" "\}" the characters, grouping braces are
// removed, "\S a^b;" and "\S a/b;" become "a/b", "\S a#b;" "a/b"; codes with
// an argument (\A \C \c \F \f \H \Q \T \W \p) go up to their semicolon;
// other codes (\L \l \O \o \K \k ...) go with their letter.
// (StripMTextKeepingFormat keeps the stacks as stack switches instead.)
std::u32string StripMTextFormatting(const std::u32string& text);

// The format switches an MTEXT text keeps in place of its height and colour
// codes: values above the Unicode range, so no decoded character is one.
// Each holds the state from its place on: a colour (an ACI index, a true
// colour 0xRRGGBB, or the entity's own), or a height in thousandths (of the
// text height, or of a drawing unit). A group's closing brace restores the
// state of its opening one with switches of its own.
constexpr char32_t kFormatSwitch = 0x01000000;  // every switch is at or above this
constexpr char32_t kColorAciSwitch = 0x01000000;
constexpr char32_t kColorTrueSwitch = 0x02000000;
constexpr char32_t kColorEntitySwitch = 0x03000000;
constexpr char32_t kHeightFactorSwitch = 0x04000000;
constexpr char32_t kHeightAbsoluteSwitch = 0x05000000;
constexpr char32_t kSwitchValueMask = 0x00FFFFFF;
inline bool IsFormatSwitch(char32_t c) { return c >= kFormatSwitch; }
inline bool IsColorSwitch(char32_t c) { return c >= kColorAciSwitch && c < kHeightFactorSwitch; }
inline bool IsHeightSwitch(char32_t c) { return c >= kHeightFactorSwitch && c < kHeightAbsoluteSwitch + 0x01000000; }

// Face switches: the face index (DrawPass::Glyphs, GlyphCache::Face) the
// glyphs come from from their place on. A group's closing brace restores
// the face of its opening one.
constexpr char32_t kFaceSwitch = 0x07000000;
inline bool IsFaceSwitch(char32_t c) { return c >= kFaceSwitch && c < kFaceSwitch + 0x01000000; }

// The font an MTEXT font code names: "\f" a family and its "b1"/"i1" flags
// ("Arial|b1|i0|c0|p34"), "\F" a font file ("romans.shx", "txt|c0").
TextStyleFont FontOfCode(const std::u32string& argument, bool file);

// Stacks ("\S a^b;" tolerance, "\S a/b;" fraction with a bar, "\S a#b;"
// diagonal): a switch naming the kind before the numerator, a separator
// switch before the denominator and an end switch after it. A diagonal stack
// carries its slash as a part of its own: [#] a [sep] '/' [sep] b [end].
// Inside a stack "\^", "\/", "\#" (and any escaped character) are that
// character; a stack without a separator stays its characters.
constexpr char32_t kStackSwitch = 0x06000000;  // every stack switch is at or above this
constexpr char32_t kStackTolerance = kStackSwitch | 1;
constexpr char32_t kStackFraction = kStackSwitch | 2;
constexpr char32_t kStackDiagonal = kStackSwitch | 3;
constexpr char32_t kStackSeparator = kStackSwitch | 4;
constexpr char32_t kStackEnd = kStackSwitch | 5;
inline bool IsStackSwitch(char32_t c) { return c >= kStackSwitch && c < kStackSwitch + 0x01000000; }
inline bool IsStackBegin(char32_t c) { return c >= kStackTolerance && c <= kStackDiagonal; }

// StripMTextFormatting keeping "\H" heights (absolute, or relative with an
// "x") and "\C" (ACI) and "\c" (true colour) colours as format switches,
// and the stacks as stack switches.
std::u32string StripMTextKeepingFormat(const std::u32string& text);
