// Host paths on Linux: any bytes, carried to the system unchanged.
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes the readers would hand to the system for `bytes`.
std::string RoundTrip(const std::string& bytes) {
    std::wstring wide;
    if (!PathToWide(bytes, wide)) return "<refused>";
    return NativePath(wide).native();
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
        out += ' ';
    }
    return out;
}

}  // namespace

TEST(PathText, EveryByteStringComesBackUnchanged) {
    const std::string cases[] = {
        "/tmp/plan.dxf",
        "/tmp/pl\xe9n.dxf",                  // Latin-1
        "/tmp/pl\xc3\xa4n \xe2\x82\xac.dwg",  // UTF-8
        "\xf0\x9f\x98\x80",                   // four-byte UTF-8
        "\xc3",                               // sequence cut short at the end
        "\xc3\x41",                           // lead byte without its continuation
        "\xe2\x82",                           // three-byte sequence cut short
        "\xc0\x80",                           // overlong zero
        "\xe0\x80\xaf",                       // overlong slash
        "\xed\xb3\xa9",                       // UTF-8 form of the surrogate U+DCE9
        "\xed\xa0\x80\xed\xb0\x80",           // a surrogate pair written as UTF-8
        "\xf4\x90\x80\x80",                   // beyond U+10FFFF
        "\xf8\x88\x80\x80\x80",               // five-byte form
        "\x80\xbf\xfe\xff",                   // bare continuations and bytes never in UTF-8
        "caf\xe9\xc3\xa9",                    // Latin-1 next to UTF-8
    };
    for (const std::string& bytes : cases) EXPECT_EQ(Hex(RoundTrip(bytes)), Hex(bytes));

    // Every byte and every pair of bytes (zero aside, which no name holds).
    for (int a = 1; a < 256; ++a) {
        const std::string one(1, char(a));
        ASSERT_EQ(Hex(RoundTrip(one)), Hex(one));
        for (int b = 1; b < 256; ++b) {
            const std::string two = one + char(b);
            ASSERT_EQ(Hex(RoundTrip(two)), Hex(two));
        }
    }
}

TEST(PathText, UnicodeNamesDecodeToTheirCharacters) {
    std::wstring wide;
    ASSERT_TRUE(PathToWide("pl\xc3\xa4n \xe2\x82\xac\xf0\x9f\x98\x80", wide));
    EXPECT_EQ(wide, std::wstring(L"pl\u00e4n \u20ac") + wchar_t(0x1F600));
    // A byte that is no UTF-8 is held apart from the character of the same value.
    ASSERT_TRUE(PathToWide("\xe9", wide));
    std::wstring accented;
    ASSERT_TRUE(PathToWide("\xc3\xa9", accented));
    EXPECT_EQ(accented, L"\u00e9");
    EXPECT_NE(wide, accented);
}

TEST(PathText, ZeroBytesAndUnnamedCharactersOpenNothing) {
    std::wstring wide = L"stale";
    EXPECT_FALSE(PathToWide(std::string("a\0b", 3), wide));
    EXPECT_TRUE(wide.empty());
    EXPECT_TRUE(NativePath(std::wstring(1, wchar_t(0xD800))).empty());
    EXPECT_TRUE(NativePath(std::wstring(L"a") + wchar_t(0) + L"b").empty());
    EXPECT_TRUE(NativePath(std::wstring(1, wchar_t(0x110000))).empty());
}
