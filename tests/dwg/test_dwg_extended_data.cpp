// The TrueType family and flags a DWG STYLE keeps in its extended data.
#include "dwg/DwgExtendedData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back(uint8_t(x));
    return v;
}

}  // namespace

TEST(DwgExtendedData, StyleFamilyBeforeR2007IsAByteString) {
    // 70 item, string "Arial" (count, code page), 71 item 0x02000022.
    const auto data = Bytes({70, 1, 0, 0, 5, 0x1E, 0x00, 'A', 'r', 'i', 'a', 'l', 71, 0x22, 0, 0, 0x02});
    std::string family;
    long flags = 0;
    ASSERT_TRUE(DwgStyleFamily(data, false, family, flags));
    EXPECT_EQ(family, "Arial");
    EXPECT_EQ(flags, 0x02000022L);
}

TEST(DwgExtendedData, StyleFamilyFromR2007IsUtf16) {
    // "宋体" (U+5B8B U+4F53) as UTF-16, then the flags.
    const auto data = Bytes({0, 2, 0, 0x8B, 0x5B, 0x53, 0x4F, 71, 0, 0, 0, 0x01});
    std::string family;
    long flags = 0;
    ASSERT_TRUE(DwgStyleFamily(data, true, family, flags));
    EXPECT_EQ(family, "\xE5\xAE\x8B\xE4\xBD\x93");
    EXPECT_EQ(flags, 0x01000000L);
}

TEST(DwgExtendedData, ItemsThatRunPastTheDataOrHoldNoPairGiveNothing) {
    std::string family;
    long flags = 0;
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        Bytes({0, 9, 0, 0, 'A'}),                 // string longer than the data
        Bytes({0, 200, 0, 'A', 0}),               // UTF-16 count past the end
        Bytes({71, 1, 2}),                        // a long cut short
        Bytes({0, 1, 0, 0, 'A', 70, 1, 0}),       // a string with no flags after it
        Bytes({0, 1, 0, 0, 'A', 99, 0, 0, 0, 0}), // not an item code
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(DwgStyleFamily(bad[i], i == 2, family, flags)) << i;
    }
    EXPECT_TRUE(family.empty());
}
