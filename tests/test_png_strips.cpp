// The strip-parallel PNG writer: what libpng reads back is every pixel given,
// at any size and thread count, and the bytes do not depend on the threads.
#include "cli/PngStrips.h"

#include "CliHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

uint8_t Channel(int x, int y, int c) { return uint8_t((x * 7 + y * 13 + c * 101 + (x / 5) * (y / 3)) & 0xFF); }

PngStripsImage Pattern(int w, int h, bool alpha) {
    PngStripsImage image;
    image.width = w;
    image.height = h;
    image.alpha = alpha;
    image.row = [w, alpha](int y, uint8_t* row) {
        const int n = alpha ? 4 : 3;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) row[x * n + c] = Channel(x, y, c);
    };
    return image;
}

// The file the writer makes, "" when it fails.
std::string Encode(const PngStripsImage& image, unsigned threads) {
    std::FILE* f = std::tmpfile();
    if (!f) return "";
    std::string error, bytes;
    if (WritePngStrips(f, image, threads, error)) {
        std::fflush(f);
        bytes.resize(size_t(std::ftell(f)));
        std::rewind(f);
        if (std::fread(&bytes[0], 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    std::fclose(f);
    return bytes;
}

}  // namespace

TEST(PngStrips, ReadsBackEveryPixelAtAnySizeAndThreadCount) {
    struct Case {
        int w, h;
        bool alpha;
    };
    // One pixel; one row; rows of a few strips (about 1 MB each); a last
    // strip of one row; a tall narrow image of many strips.
    for (const Case c : {Case{1, 1, false}, Case{3000, 1, true}, Case{2000, 700, false}, Case{2000, 523, true},
                         Case{40, 30000, false}}) {
        const PngStripsImage image = Pattern(c.w, c.h, c.alpha);
        const std::string one = Encode(image, 1);
        ASSERT_FALSE(one.empty()) << c.w << "x" << c.h;
        EXPECT_EQ(Encode(image, 5), one) << c.w << "x" << c.h;
        clitest::Png png;
        ASSERT_TRUE(clitest::ReadPng(one, png)) << c.w << "x" << c.h;
        ASSERT_EQ(png.width, unsigned(c.w));
        ASSERT_EQ(png.height, unsigned(c.h));
        EXPECT_EQ(png.alpha, c.alpha);
        size_t wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint8_t* p = png.rgba.data() + (size_t(y) * size_t(c.w) + size_t(x)) * 4;
                for (int k = 0; k < 3; ++k) wrong += p[k] != Channel(x, y, k);
                wrong += p[3] != (c.alpha ? Channel(x, y, 3) : 255);
            }
        EXPECT_EQ(wrong, 0u) << c.w << "x" << c.h;
    }
}

TEST(PngStrips, WritesTheResolutionWhenGiven) {
    PngStripsImage image = Pattern(4, 4, false);
    EXPECT_EQ(Encode(image, 1).find("pHYs"), std::string::npos);
    image.dpi = 300;
    const std::string bytes = Encode(image, 1);
    const size_t at = bytes.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // 300 dpi = 11811 pixels a metre on both axes, in metres (1).
    const std::string expect("\x00\x00\x2e\x23\x00\x00\x2e\x23\x01", 9);
    EXPECT_EQ(bytes.substr(at + 4, 9), expect);
}

TEST(PngStrips, FailsWithAReasonOnAFullDevice) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Unbuffered, so that the first write fails rather than the close.
    std::setvbuf(full, nullptr, _IONBF, 0);
    std::string error;
    EXPECT_FALSE(WritePngStrips(full, Pattern(500, 900, false), 3, error));
    EXPECT_FALSE(error.empty());
    std::fclose(full);

    PngStripsImage empty;
    EXPECT_FALSE(WritePngStrips(stdout, empty, 1, error));
}
