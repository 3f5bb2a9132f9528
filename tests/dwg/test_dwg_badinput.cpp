#include "dwg/DwgFileReader.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

int Read(const std::vector<uint8_t>& bytes, DwgFile& file) {
    return ReadDwgBuffer(bytes.data(), bytes.size(), file);
}

// The smallest R2000 file of the corpus, or empty.
std::vector<uint8_t> SmallR2000() {
    std::vector<uint8_t> best;
    for (const auto& path : dwgtest::CorpusDwgFiles()) {
        std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        if (dwgtest::VersionOf(bytes) == "AC1015" && (best.empty() || bytes.size() < best.size()))
            best = std::move(bytes);
    }
    return best;
}

}  // namespace

TEST(DwgBadInput, EmptyAndVersionOnlyFiles) {
    DwgFile empty;
    EXPECT_EQ(ReadDwgBuffer(nullptr, 0, empty), -1);
    EXPECT_EQ(empty.release, kDwgUnknown);
    const std::string version = "AC1015";
    DwgFile six;
    EXPECT_EQ(Read(std::vector<uint8_t>(version.begin(), version.end()), six), -1);
    EXPECT_EQ(six.release, kDwgR2000);
    DwgFile missing;
    EXPECT_EQ(ReadDwgFileData("/nonexistent/drawing.dwg", missing), -1);
    EXPECT_EQ(missing.release, kDwgUnknown);
}

TEST(DwgBadInput, RandomBytesAfterAVersionString) {
    std::mt19937 random(1234);
    for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> bytes(version, version + 6);
            const size_t n = 20 + random() % 4000;
            for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(random()));
            DwgFile file;
            EXPECT_EQ(Read(bytes, file), -1);
        }
    }
}

TEST(DwgBadInput, TruncatedCorpusFileFails) {
    const std::vector<uint8_t> whole = SmallR2000();
    if (whole.empty()) GTEST_SKIP() << "no DWG corpus";
    for (int k = 0; k < 16; ++k) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + whole.size() * k / 16);
        DwgFile file;
        EXPECT_EQ(Read(part, file), -1) << k << "/16";
    }
    DwgFile file;
    EXPECT_EQ(Read(whole, file), 0);
}

TEST(DwgBadInput, FlippedByteInEachSection) {
    const std::vector<uint8_t> whole = SmallR2000();
    if (whole.empty()) GTEST_SKIP() << "no DWG corpus";
    DwgFile good;
    ASSERT_EQ(Read(whole, good), 0);
    testing::internal::CaptureStdout();
    // The file header, the header variables, the classes and the object map
    // are guarded by CRCs: any flipped byte inside them fails the read.
    std::vector<std::pair<uint32_t, uint32_t>> guarded = {{0, 25 + 9 * static_cast<uint32_t>(good.locators.size())}};
    for (int i = 0; i < 2; ++i) guarded.push_back({good.locators[i].seeker + 16, good.locators[i].size - 32});
    guarded.push_back({good.locators[2].seeker, good.locators[2].size});
    for (const auto& [start, length] : guarded) {
        for (uint32_t at : {start, start + length / 2, start + length - 1}) {
            std::vector<uint8_t> bytes = whole;
            bytes[at] ^= 0x5A;
            DwgFile file;
            EXPECT_EQ(Read(bytes, file), -1) << "byte " << at;
        }
    }
    // Object data carries no CRC the reader checks: a flipped byte there
    // gives a read that either fails or completes, never more.
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = whole;
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        DwgFile file;
        const int result = Read(bytes, file);
        EXPECT_TRUE(result == 0 || result == -1);
        EXPECT_LE(file.objects.size(), bytes.size());
    }
    testing::internal::GetCapturedStdout();
}
