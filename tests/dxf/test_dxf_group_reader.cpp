/*
 * Tests a reader that takes a DXF file as groups, each a code line followed by a value line, and
 * two number parsers that work on plain strings. The reader tests write bytes to a file, open it
 * and check what comes back along with the reader's position. They share two helpers, one that
 * builds the reader and one that drains it to the end. Position and mark carry the state between
 * calls: a read moves the position on, and a rewind sets it back to the mark.
 */
#include "dxf/DxfGroupReader.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace dxftest;

namespace {
// Writes the bytes unchanged and opens the result, so each test controls its exact line ends.
// Callers assert the returned pointer before they use it.
std::unique_ptr<DxfReader> OpenText(const std::string& name, const std::string& bytes) {
    auto p = WriteFile(name, bytes);
    return DxfReader::Open(p.wstring());
}

// Starts at the current position, not at the start of the file. Values are stored as strings, so
// the list stays usable after the reader is gone.
std::vector<std::pair<int, std::string>> AllGroups(DxfReader& r) {
    std::vector<std::pair<int, std::string>> out;
    DxfGroup g;
    while (!r.AtEnd()) {
        r.ReadGroup(g);
        out.emplace_back(g.code, g.Str());
    }
    return out;
}
}  // namespace

TEST(DxfGroupReader, LineEndsLfCrLfAndLoneCrGiveTheSameGroups) {
    // The spaces around 1.5 are expected back, since values are not trimmed.
    const std::vector<std::pair<int, std::string>> expected = {{0, "SECTION"}, {2, "ENTITIES"}, {10, " 1.5 "}};
    std::vector<std::pair<int, std::string>> results[3];
    const char* ends[3] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 3; ++i) {
        std::string s;
        for (const auto& g : expected) s += std::to_string(g.first) + ends[i] + g.second + ends[i];
        auto r = OpenText("ends" + std::to_string(i) + ".dxf", s);
        ASSERT_TRUE(r);
        results[i] = AllGroups(*r);
        EXPECT_EQ(results[i], expected) << "line end " << i;
    }
}

TEST(DxfGroupReader, LastLineWithoutLineEndIsWhole) {
    auto r = OpenText("noend.dxf", "  0\nEOF");
    ASSERT_TRUE(r);
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 0);
    EXPECT_EQ(g.Text(), "EOF");
    EXPECT_TRUE(r->AtEnd());
    // Past the end every read gives an empty line and the position stays.
    char line[kDxfLineCapacity];
    const int64_t at = r->position;
    // True means that the line was not cut, not that there was data, so a loop has to test AtEnd
    // to stop.
    EXPECT_TRUE(r->ReadLine(line));
    EXPECT_STREQ(line, "");
    EXPECT_EQ(r->position, at);
}

TEST(DxfGroupReader, CodesParseWithLeadingSpaceAndValuesAreNotTrimmed) {
    auto r = OpenText("spaces.dxf", "  0\nSECTION \n0\nSECTION\n");
    ASSERT_TRUE(r);
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 0);
    EXPECT_EQ(g.Text(), "SECTION ");
    EXPECT_FALSE(g.ValueIs("SECTION"));
    r->Rewind();  // mark is 0
    EXPECT_TRUE(r->FindGroupZero("SECTION"));
    // The first value, "SECTION " with its trailing space, does not match, so the search runs on
    // to the second group, whose value ends the file.
    EXPECT_EQ(r->position, r->fileLength);  // it was the second group
}

TEST(DxfGroupReader, LineOf255IsWholeAnd256IsCut) {
    const std::string l255(255, 'a'), l256 = std::string(255, 'b') + "c";
    auto r = OpenText("long.dxf", l255 + "\n" + l256 + "\nz\n");
    ASSERT_TRUE(r);
    char line[kDxfLineCapacity];
    int32_t n = 0;
    EXPECT_TRUE(r->ReadLine(line, &n));
    EXPECT_EQ(n, 255);
    EXPECT_EQ(std::string(line), l255);
    // False reports the cut. The rest of the line is not dropped: the next ReadLine returns the
    // remaining "c" as a line of its own.
    EXPECT_FALSE(r->ReadLine(line, &n));
    EXPECT_EQ(std::string(line), std::string(255, 'b'));
    EXPECT_TRUE(r->ReadLine(line, &n));
    EXPECT_STREQ(line, "c");
    EXPECT_TRUE(r->ReadLine(line));
    EXPECT_STREQ(line, "z");
}

TEST(DxfGroupReader, LongValueLineIsReadWholeAndKeepsTheGroupsAligned) {
    std::string big(5000, 'x');
    big[4999] = 'y';
    auto r = OpenText("longvalue.dxf", "  1\n" + big + "\r\n  8\nLayer\n");
    ASSERT_TRUE(r);
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 1);
    // Unlike ReadLine, ReadGroup moves past the whole long value, so the next group starts at code
    // 8. The text holds the first 255 bytes, while FullValue and FullLength give all 5000 without
    // the CR LF.
    EXPECT_TRUE(g.cut);
    EXPECT_EQ(g.length, 255);
    EXPECT_EQ(std::string(r->FullValue(g), r->FullLength(g)), big);
    EXPECT_EQ(r->ReadGroup(g), 8);
    EXPECT_EQ(g.Text(), "Layer");
    EXPECT_FALSE(g.cut);
}

TEST(DxfGroupReader, CutCodeLineKeepsThePreviousGroup) {
    auto r = OpenText("longcode.dxf", "  8\nA\n" + std::string(300, '7') + "\nB\n");
    ASSERT_TRUE(r);
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 8);
    // The 300-digit code line cannot be used, so code 8 and text "A" stay from the group before,
    // and only lastCodeCut tells the caller.
    EXPECT_EQ(r->ReadGroup(g), 8);
    EXPECT_TRUE(r->lastCodeCut);
    EXPECT_EQ(g.Text(), "A");
}

TEST(DxfGroupReader, HighBytesKeepTheirValue) {
    auto r = OpenText("latin1.dxf", "1\ncaf\xE9\n");
    ASSERT_TRUE(r);
    DxfGroup g;
    r->ReadGroup(g);
    ASSERT_EQ(g.length, 4);
    // Where char is signed this byte reads as -23, so without the cast the comparison with 0xE9
    // would fail.
    EXPECT_EQ(static_cast<unsigned char>(g.text[3]), 0xE9);
}

TEST(DxfGroupReader, FindGroupZeroMissingValueLeavesThePosition) {
    auto r = OpenText("find.dxf", Groups({{999, "comment"}, {0, "SECTION"}, {2, "X"}, {0, "LINE"}, {8, "0"}}));
    ASSERT_TRUE(r);
    DxfGroup g;
    r->ReadGroup(g);
    const int64_t start = r->position;
    EXPECT_FALSE(r->FindGroupZero("ENDSEC"));
    EXPECT_EQ(r->position, start);
    // A successful search ends just after the matching group, so the next read gives code 8.
    EXPECT_TRUE(r->FindGroupZero("LINE"));
    EXPECT_EQ(r->ReadGroup(g), 8);
    // A stop value ends the search where it began.
    r->mark = 0;
    r->Rewind();
    // SECTION comes before LINE, so the stop value is met first and the search fails.
    EXPECT_FALSE(r->FindGroupZero("LINE", "SECTION"));
    EXPECT_EQ(r->position, 0);
    // Only code 0 groups are compared.
    r->mark = 0;
    r->Rewind();
    EXPECT_FALSE(r->FindGroupZero("X"));
    EXPECT_EQ(r->position, 0);
}

TEST(DxfGroupReader, RewindNearOrFarGivesTheSameGroupsAndValuesStayWhereTheyLie) {
    // Groups "  5\nNNNNN\n" of 10 bytes each.
    std::string s;
    for (int i = 0; i < 4000; ++i) {
        char buf[16];
        // Group n starts at byte 10 * n, which the positions below rely on. The text takes 10
        // bytes plus the terminator, so it fits the buffer.
        std::snprintf(buf, sizeof buf, "  5\n%05d\n", i);
        s += buf;
    }
    auto r = OpenText("window.dxf", s);
    ASSERT_TRUE(r);
    DxfGroup g;
    r->ReadGroup(g);
    // One group has been read, so the mark is 10. Rewind does not use it up, and it serves again
    // after the long run forward.
    r->Mark();
    r->ReadGroup(g);
    EXPECT_EQ(g.Text(), "00001");
    // The value is a view of the file's bytes, and a copy views the same.
    EXPECT_EQ(g.text, r->Bytes() + 14);
    const DxfGroup copy = g;
    EXPECT_EQ(copy.text, g.text);
    r->Rewind();
    r->ReadGroup(g);
    EXPECT_EQ(g.Text(), "00001");

    // Far back: from group 3276 to group 1.
    while (r->position < 32760) r->ReadGroup(g);
    // The loop stops at position 32760, the start of group 3276.
    r->ReadGroup(g);
    EXPECT_EQ(g.Text(), "03276");
    r->Rewind();
    EXPECT_EQ(r->position, 10);
    r->ReadGroup(g);
    EXPECT_EQ(g.Text(), "00001");
    r->mark = 32770;
    r->Rewind();
    r->ReadGroup(g);
    EXPECT_EQ(g.Text(), "03277");
    const auto rest = AllGroups(*r);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().second, "03999");
    // Groups 0 to 3277 lie behind the position, which leaves 3278 to 3999, or 722 groups.
    EXPECT_EQ(rest.size(), 4000u - 3278u);
}

TEST(DxfGroupReader, PositionsBeyondTwoGigabytes) {
    // A sparse file of 2.5 GiB with a group written past 2^31.
    auto p = TempDir() / "huge.dxf";
    {
        std::ofstream f(p, std::ios::binary);
        f << "999\nstart\n";
        f.seekp(std::streamoff(2684354560LL));
        f << "  0\nSECTION\n  2\nENTITIES\n";
    }
    auto r = DxfReader::Open(p.wstring());
    ASSERT_TRUE(r);
    // The four lines after the gap take 4 + 8 + 4 + 9 = 25 bytes.
    EXPECT_EQ(r->fileLength, 2684354560LL + 25);
    // Setting the mark by hand jumps over the gap. The offset does not fit in 32 signed bits, so a
    // narrowed position would land elsewhere.
    r->mark = 2684354560LL;
    r->Rewind();
    DxfGroup g;
    EXPECT_EQ(r->ReadGroup(g), 0);
    EXPECT_EQ(g.Text(), "SECTION");
    EXPECT_EQ(r->ReadGroup(g), 2);
    EXPECT_EQ(g.Text(), "ENTITIES");
    EXPECT_TRUE(r->AtEnd());
    // The file is closed before it is removed, because Windows normally refuses to delete a file
    // that is still open.
    r->Close();
    std::filesystem::remove(p);
}

TEST(DxfGroupReader, ParseIntegerCases) {
    // Parsing stops at the first character that does not fit, gives 0 when no digit was found, and
    // clamps to the int32_t limits. A sign must touch its digits, so "- 5" gives 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", 0},           {"  0", 0},         {"\t 42", 42},     {"+12", 12},
        {"-7", -7},         {"12abc", 12},      {"abc", 0},        {"", 0},
        {"- 5", 0},         {"2147483647", 2147483647},            {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},   {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},      {"  370 ", 370},   {"1.9", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(DxfGroupReader, ParseRealCases) {
    // An exponent without digits is ignored, so "1e+" gives 1. A comma ends the number, and hex,
    // "inf" and "nan" give 0, where strtod would accept them.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0.0},       {"  1.5", 1.5},    {"-2.25", -2.25}, {"+3", 3.0},      {".5", 0.5},
        {"5.", 5.0},      {"1e3", 1000.0},   {"1E-2", 0.01},   {"1e", 1.0},      {"1e+", 1.0},
        {"abc", 0.0},     {"", 0.0},         {".", 0.0},       {"-", 0.0},       {"7,5", 7.0},
        {"0x10", 0.0},    {"inf", 0.0},      {"nan", 0.0},     {"12abc", 12.0},  {"1e-400", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseReal(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(ParseReal("1e400")));
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(ParseReal("-0.0")));
}

TEST(DxfGroupReader, ParseRealMatchesStrtodBitForBit) {
    // strtod takes its decimal point from the locale; under one with a comma it would stop at the
    // point and give wrong reference values.
    std::setlocale(LC_NUMERIC, "C");
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    // Edge cases for rounding and range: 9007199254740993 is 2^53 + 1, halfway between two
    // doubles, and 4.9e-324 gives the smallest positive double.
    const char* fixed[] = {"0.1", "0.30000000000000004", "123456789012345678901234567890",
                           "9007199254740993", "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308",
                           "0.000000000000000000000000001", "1234.5678901234567890123", "-0.000123e-5",
                           "179769313486231570000000000000000000000000000000000000000000000000000000000"};
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        if (rng() & 1) t += '-';
        const int intDigits = int(rng() % 12), fracDigits = int(rng() % 20);
        for (int k = 0; k < intDigits; ++k) t += char('0' + rng() % 10);
        if (fracDigits) {
            t += '.';
            for (int k = 0; k < fracDigits; ++k) t += char('0' + rng() % 10);
        }
        // Ensures at least one digit before an exponent may follow.
        if (intDigits + fracDigits == 0) t += '0';
        // The exponent runs from -40 to 39. The cast comes before the subtraction, which would
        // wrap around in unsigned arithmetic.
        if (rng() % 4 == 0) t += "e" + std::to_string(int(rng() % 80) - 40);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const double want = std::strtod(t.c_str(), nullptr), got = ParseReal(t.c_str());
        // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << t << ": " << want << " vs " << got;
    }
}
