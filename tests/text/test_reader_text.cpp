// The shared reader text path: code pages, escapes, special codes, and
// hostile texts converted in linear time.
#include "entities/ReaderText.h"
#include "dxf/DxfHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts decoded code points back to UTF-8, so that expected values can be written as plain byte
// strings and a failure prints readable text on both sides.
std::string U8(const std::u32string& s) { return CodePointsToUtf8(s); }

}  // namespace

// Page 0 is the answer when there is no page to name: an unknown name, an empty one, a bare
// "ANSI_" prefix and an index out of range must all give it. Names match without regard to case.
TEST(ReaderText, CodePageNamesAndDwgNumbers) {
    const struct {
        const char* name;
        unsigned page;
    } names[] = {
        {"ANSI_1251", 1251}, {"ansi_1250", 1250}, {"ANSI_1258", 1258}, {"ANSI_874", 874}, {"ANSI_932", 932},
        {"ANSI_936", 936},   {"ANSI_949", 949},   {"ANSI_950", 950},   {"DOS866", 866},   {"DOS437", 437},
        {"BIG5", 950},       {"GB2312", 936},     {"ISO8859-5", 28595}, {"ANSI_1259", 0},  {"ANSI_", 0},
        {"DOS999", 0},       {"", 0},
    };
    for (const auto& k : names) EXPECT_EQ(CodePageFromName(k.name), k.page) << k.name;
    EXPECT_EQ(CodePageFromName(std::string(1000, 'A')), 0u);  // a name of a thousand characters
    EXPECT_EQ(CodePageFromDwgIndex(30), 1252u);
    EXPECT_EQ(CodePageFromDwgIndex(29), 1251u);
    EXPECT_EQ(CodePageFromDwgIndex(38), 932u);
    EXPECT_EQ(CodePageFromDwgIndex(39), 936u);
    EXPECT_EQ(CodePageFromDwgIndex(41), 950u);
    EXPECT_EQ(CodePageFromDwgIndex(44), 1258u);
    // An index far above the others tried here must give 0, the same answer as an unknown name.
    EXPECT_EQ(CodePageFromDwgIndex(60000), 0u);
    // DXF: 2007 and later are UTF-8 whatever the code page says.
    EXPECT_EQ(DxfTextCodePage("AC1024", "ANSI_1251"), 65001u);
    EXPECT_EQ(DxfTextCodePage("AC1015", "ANSI_1251"), 1251u);
    // The DXF path reports 1252 as 0, although DWG index 30 gives 1252 itself, so callers must not
    // compare the two results directly.
    EXPECT_EQ(DxfTextCodePage("AC1015", "ANSI_1252"), 0u);
    EXPECT_EQ(DxfTextCodePage("", ""), 0u);
}

TEST(ReaderText, BytesDecodeInTheirCodePage) {
    // Literals are split after some hex escapes because C++ would read a following letter such as
    // b as another hex digit. In the mixed UTF-8 case FF gives one U+FFFD, and the cut pair E4 B8
    // at the end gives one as well, not two.
    const struct {
        unsigned page;
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {1251, "\xC8\xE7\xEC. \xCB\xE8\xF1\xF2", "\xD0\x98\xD0\xB7\xD0\xBC. \xD0\x9B\xD0\xB8\xD1\x81\xD1\x82"},
        {936, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},          // zhong wen
        {950, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},          // the same in Big5
        {932, "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},          // nihon
        {949, "\xC7\xD1", "\xED\x95\x9C"},                              // han
        {1253, "\xE1", "\xCE\xB1"},                                     // alpha
        {866, "\x80", "\xD0\x90"},                                      // A, DOS Cyrillic
        {65001, "\xD0\x96", "\xD0\x96"},
        // Invalid and cut sequences become U+FFFD, and decoding goes on.
        {65001, "a\xFF" "b\xE4\xB8", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {936, "a\xD6", "a\xEF\xBF\xBD"},
        {932, "x\x81", "x\xEF\xBF\xBD"},
    };
    for (const auto& k : cases) {
        // A new decoder for each case keeps a cut sequence in one case from affecting the next.
        TextDecoder d(k.page);
        EXPECT_EQ(U8(d.Decode(k.bytes)), k.utf8) << k.page;
    }
}

TEST(ReaderText, EscapesAndSpecialCodes) {
    TextDecoder d(0);
    // In the third case %%d gives the degree sign, %%p plus-minus, %%% a single percent sign and
    // %%065 the character numbered 65, 'A'; %%1 has too few digits and stays. The underline and
    // overline codes become the marker code points U+FDD0 and U+FDD1, and %%u and %%U give the
    // same marker.
    const struct {
        TextKind kind;
        const char* in;
        const char* out;
    } cases[] = {
        {TextKind::Line, "%%c28", "\xC3\x98" "28"},
        {TextKind::Line, "\\U+00D828", "\xC3\x98" "28"},
        {TextKind::Line, "90%%d %%p0.1 100%%% %%065", "90\xC2\xB0 \xC2\xB1" "0.1 100% A"},
        {TextKind::Line, "%%uunder%%U %%O%%C", "\xEF\xB7\x90under\xEF\xB7\x90 \xEF\xB7\x91\xC3\x98"},
        {TextKind::Line, "\\U+4E2D\\u+6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {TextKind::Line, "\\M+193FA", "\xE6\x97\xA5"},  // nichi in the Shift-JIS page
        {TextKind::Line, "\\M+5D6D0", "\xE4\xB8\xAD"},  // zhong in the GB page
        // Malformed escapes and codes stay as written.
        {TextKind::Line, "\\U+12", "\\U+12"},
        {TextKind::Line, "\\U+GHIJ", "\\U+GHIJ"},
        {TextKind::Line, "\\M+9ABCD", "\\M+9ABCD"},
        {TextKind::Line, "%%", "%%"},
        {TextKind::Line, "%%x%%1", "%%x%%1"},
        {TextKind::Paragraphs, "{\\H2;\\U+00D8}5\\P%%d", "\xC3\x98" "5\n\xC2\xB0"},
    };
    // The decoder is passed on to DrawnText as well, since \M+ escapes carry bytes of another
    // page: in \M+193FA the digit 1 picks Shift-JIS and 93FA are the two bytes.
    for (const auto& k : cases) EXPECT_EQ(U8(DrawnText(d.Decode(k.in), k.kind, &d)), k.out) << k.in;
}

TEST(ReaderText, HostileTextsConvertInLinearTimeAndBoundedMemory) {
    TextDecoder d(0);
    std::string escapes;
    // Each escape is seven characters long and must shrink to one, so seven million characters
    // become one million.
    for (int i = 0; i < 1000000; ++i) escapes += "\\U+0416";
    const std::u32string drawn = DrawnTextFromBytes(escapes, TextKind::Line, d);
    ASSERT_EQ(drawn.size(), 1000000u);
    EXPECT_EQ(drawn[999999], char32_t(0x416));
    // Truncated escapes and stacking codes, a million of each.
    std::string cut(1000000, '\\');
    cut += "U+";
    // No hex digits follow the last U+, so a line keeps all 1000002 characters as written.
    EXPECT_EQ(DrawnTextFromBytes(cut, TextKind::Line, d).size(), cut.size());
    // In paragraphs a double backslash stands for one. The million backslashes give 500000 and
    // "U+" adds two: 1000002 / 2 - 1 + 2 = 500002.
    EXPECT_EQ(DrawnTextFromBytes(cut, TextKind::Paragraphs, d).size(), cut.size() / 2 - 1 + 2);
    std::string stacks;
    for (int i = 0; i < 200000; ++i) stacks += "\\S1^";
    // The stacks are never closed by a semicolon. Only an upper bound is checked: the result may
    // not outgrow its input.
    EXPECT_LE(DrawnTextFromBytes(stacks, TextKind::Paragraphs, d).size(), stacks.size());
    // Every byte value in every page converts.
    std::string all;
    for (int i = 1; i < 256; ++i) all.push_back(char(i));
    for (unsigned page : {0u, 1250u, 1251u, 874u, 932u, 936u, 949u, 950u, 866u, 65001u}) {
        TextDecoder p(page);
        // Many of these bytes are invalid or incomplete in the multibyte pages, so the check asks
        // only that something comes out, not what.
        EXPECT_FALSE(p.Decode(all).empty()) << page;
    }
}

// A caret and a letter stand for a control character: ^J breaks the line, and the carriage return
// of ^M leaves nothing behind. A caret before a space is the caret itself, and one before a digit
// or at the end of the text stays as written.
TEST(ReaderText, DxfCaretCodesAreControlCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SET AX-ROT = 0^M", "SET AX-ROT = 0"}, {"a^Ib", "a b"}, {"a^Jb", "a\nb"},
        {"x^ y", "x^y"},                       {"2^3", "2^3"},  {"end^", "end^"},
    };
    for (const auto& k : cases) EXPECT_EQ(U8(ResolveCaretCodes(Utf8ToCodePoints(k.in))), k.out) << k.in;
}
