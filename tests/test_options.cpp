/*
 * Checks how ParseOptions turns a text of key=value pairs into a width, a height and two flags.
 * Each table row is parsed on its own and its four fields compared, with the text printed on
 * failure. Numbers out of range stop at the 32-bit limits, and a text of 50 characters or more
 * leaves the defaults.
 */
#include "plugin/ConversionOptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(Options, ParseTable) {
    struct Case {
        const char* text;
        int32_t width, height;
        bool ratio, black;
    } cases[] = {
        {"w=800;h=600;prop=0;blackbg=1;", 800, 600, false, true},
        {"h=300", 0, 300, false, false},
        {"", 0, 0, false, false},
        {"blackbg=1;w=640", 640, 0, false, true},
        {"w=1024;h=768;prop=1;blackbg=0;", 1024, 768, true, false},
        {"prop=7;", 0, 0, true, false},
        {"w=;h=5;", 0, 5, false, false},         // empty value: width stays 0
        {"w= +12px;h=-3", 12, -3, false, false},  // white space and sign, stop at the first other character
        {"w=abc;prop=x;", 0, 0, false, false},   // no digits give 0
        {"W=800;H=600", 0, 0, false, false},     // keys are case-sensitive
        {"xw=5;w=6", 5, 0, false, false},        // the first occurrence counts, anywhere in the text
        {"w=99999999999;h=-99999999999", 2147483647, -2147483647 - 1, false, false},
        {"w=1;w=2;h=3;prop=1;blackbg=1;12345678901234567890", 1, 3, true, true},    // 49 characters
        {"w=1;w=2;h=3;prop=1;blackbg=1;123456789012345678901", 0, 0, false, false}, // 50 characters
    };
    for (const Case& c : cases) {
        ConversionOptions o = ParseOptions(c.text);
        EXPECT_EQ(o.width, c.width) << '"' << c.text << '"';
        EXPECT_EQ(o.height, c.height) << '"' << c.text << '"';
        EXPECT_EQ(o.keepRatio, c.ratio) << '"' << c.text << '"';
        EXPECT_EQ(o.blackBackground, c.black) << '"' << c.text << '"';
    }
    // Guards the table's boundary row: 29 characters of options plus 20 digits make 49, the
    // longest text still parsed.
    EXPECT_EQ(std::string("w=1;w=2;h=3;prop=1;blackbg=1;12345678901234567890").size(), 49u);
}

TEST(Options, UnterminatedBufferIsReadNoFurtherThan50Bytes) {
    char buffer[50];
    for (char& c : buffer) c = 'x';
    buffer[0] = 'w';
    buffer[1] = '=';
    buffer[2] = '9';
    ConversionOptions o = ParseOptions(buffer);  // no terminator inside the 50 bytes
    // The buffer starts with w=9, so a parsed text would give 9. Zero shows that the whole text
    // was turned down.
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(ParseOptions(nullptr).width, 0);
}
