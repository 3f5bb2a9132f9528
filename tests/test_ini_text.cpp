// The INI text code follows the private profile functions' rules.
#include "platform/IniText.h"

#include <gtest/gtest.h>

namespace {

// Each row feeds one call of GetString, whose result must equal expected. The reads and the writes
// both work on text held in memory: SetString hands back the whole new text, so a test can compare
// every byte, line ends included, and no test depends on another.
struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* def;
    // Counts a terminator as well, so 10 leaves room for nine characters: "123456789012" comes
    // back as "123456789". With 0 the result is empty even when the key is there.
    size_t capacity;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; a failure then shows the row's name instead of raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheProfileValue) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ini::GetString(c.text, c.section, c.key, c.def, c.capacity), c.expected);
}

// The default stands in only for a missing key: "DXF_W=" gives an empty string, while a bare
// "DXF_W" without an equals sign counts as missing. The default is cut and loses its trailing
// blanks too. Only the first section of a name is searched.
const ReadCase kReads[] = {
    {"EmptyText", "", "Plugins", "DXF_W", "1024", 10, "1024"},
    {"MissingKey", "[Plugins]\r\nDXF_H=600\r\n", "Plugins", "DXF_W", "1024", 10, "1024"},
    {"PlainValue", "[Plugins]\r\nDXF_W=2000\r\n", "Plugins", "DXF_W", "1024", 10, "2000"},
    {"CaseOfNames", "[plugins]\ndxf_w=2000\n", "Plugins", "DXF_W", "1024", 10, "2000"},
    {"BlanksAroundKeyAndValue", "[Plugins]\n  DXF_W  =  2000  \n", "Plugins", "DXF_W", "", 10, "2000"},
    {"CutToNine", "[Plugins]\nDXF_W=123456789012\n", "Plugins", "DXF_W", "", 10, "123456789"},
    {"DefaultCutToNine", "", "Plugins", "DXF_W", "abcdefghijkl", 10, "abcdefghi"},
    {"DefaultTrailingBlanks", "", "Plugins", "DXF_W", "12  ", 10, "12"},
    {"EmptyValue", "[Plugins]\nDXF_W=\n", "Plugins", "DXF_W", "1024", 10, ""},
    {"BareKeyIsMissing", "[Plugins]\nDXF_W\n", "Plugins", "DXF_W", "1024", 10, "1024"},
    {"Quoted", "[Plugins]\nDXF_W=\"12 34\"\n", "Plugins", "DXF_W", "", 10, "12 34"},
    {"SingleQuoteKept", "[Plugins]\nDXF_W=\"\n", "Plugins", "DXF_W", "", 10, "\""},
    {"OtherSection", "[Other]\nDXF_W=5\n[Plugins]\nDXF_H=6\n", "Plugins", "DXF_W", "d", 10, "d"},
    {"FirstKeyWins", "[Plugins]\nDXF_W=1\nDXF_W=2\n", "Plugins", "DXF_W", "", 10, "1"},
    {"FirstSectionOnly", "[Plugins]\nA=1\n[Plugins]\nDXF_W=2\n", "Plugins", "DXF_W", "d", 10, "d"},
    {"KeyBeforeAnySection", "DXF_W=3\n[Plugins]\n", "Plugins", "DXF_W", "d", 10, "d"},
    {"CommentLine", "[Plugins]\n;DXF_W=3\n", "Plugins", "DXF_W", "d", 10, "d"},
    {"NoFinalNewline", "[Plugins]\nDXF_W=77", "Plugins", "DXF_W", "d", 10, "77"},
    {"ZeroCapacity", "[Plugins]\nDXF_W=77", "Plugins", "DXF_W", "d", 0, ""},
    {"EqualsInValue", "[Plugins]\nDXF_W=a=b\n", "Plugins", "DXF_W", "d", 10, "a=b"},
};

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniRead, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(IniWrite, CreatesSectionInEmptyText) {
    EXPECT_EQ(ini::SetString("", "Plugins", "DXF_W", "2000"), "[Plugins]\nDXF_W=2000\n");
}

// Names match whatever their case, and the key keeps the spelling it has in the text.
TEST(IniWrite, ReplacesInPlaceAndKeepsOtherLines) {
    std::string text = "; host settings\r\n[Plugins]\r\nDXF_W=1\r\nDXF_H=2\r\n[Later]\r\nX=1\r\n";
    EXPECT_EQ(ini::SetString(text, "plugins", "dxf_w", "3"),
              "; host settings\r\n[Plugins]\r\nDXF_W=3\r\nDXF_H=2\r\n[Later]\r\nX=1\r\n");
}

// The new line goes before the blank line that parts the sections, and takes the text's \r\n.
TEST(IniWrite, AppendsNewKeyAfterLastEntryOfSection) {
    std::string text = "[Plugins]\r\nDXF_W=1\r\n\r\n[Later]\r\nX=1\r\n";
    EXPECT_EQ(ini::SetString(text, "Plugins", "DXF_H", "768"),
              "[Plugins]\r\nDXF_W=1\r\nDXF_H=768\r\n\r\n[Later]\r\nX=1\r\n");
}

// The last line is ended first, or the new header would run on from "X=1".
TEST(IniWrite, AppendsSectionAtEndOfTextWithoutNewline) {
    EXPECT_EQ(ini::SetString("[A]\nX=1", "Plugins", "K", "v"), "[A]\nX=1\n[Plugins]\nK=v\n");
}

// Replacing a value adds no newline of its own.
TEST(IniWrite, LastLineWithoutNewlineIsReplaced) {
    EXPECT_EQ(ini::SetString("[Plugins]\nK=1", "Plugins", "K", "2"), "[Plugins]\nK=2");
}

TEST(IniWrite, LeadingBlanksOfValueDropped) {
    std::string text = ini::SetString("", "Plugins", "K", "  v ");
    EXPECT_EQ(ini::GetString(text, "Plugins", "K", "", 10), "v");
}

// Each call takes the text the last one returned, so keys stand in the order they were set.
TEST(IniWrite, WritesInOrderReadBack) {
    std::string text;
    text = ini::SetString(text, "Plugins", "DXF_W", "2000");
    text = ini::SetString(text, "Plugins", "DXF_H", "768");
    text = ini::SetString(text, "Plugins", "DXF_Ratio", "1");
    text = ini::SetString(text, "Plugins", "DXF_BlackBackground", "0");
    EXPECT_EQ(text, "[Plugins]\nDXF_W=2000\nDXF_H=768\nDXF_Ratio=1\nDXF_BlackBackground=0\n");
}

}  // namespace
