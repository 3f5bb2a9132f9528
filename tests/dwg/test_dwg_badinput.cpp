/*
 * Feeds the DWG reader empty, random, truncated, altered and oversized input and checks that it
 * reports failure, or completes where damage cannot be detected, instead of crashing. Most tests
 * build a byte vector and pass it through Read, where 0 means success and -1 failure; the last one
 * goes through real files on disk. The truncation and flipping tests start from the smallest R2000
 * corpus drawing and are skipped without one. Random data comes from fixed seeds, so a failing
 * round can be repeated.
 */
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgReader.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

int Read(const std::vector<uint8_t>& bytes, DwgFile& file) {
    return ReadDwgBuffer(bytes.data(), bytes.size(), file);
}

// The smallest R2000 file of the corpus, or empty.
std::vector<uint8_t> SmallR2000() {
    // The smallest file keeps the hundreds of repeated reads quick. An empty result tells the
    // caller to skip.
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
    // The release is set even though the read fails: six bytes are enough to recognise the
    // version, and the error message depends on it.
    EXPECT_EQ(six.release, kDwgR2000);
    DwgFile missing;
    EXPECT_EQ(ReadDwgFileData("/nonexistent/drawing.dwg", missing), -1);
    EXPECT_EQ(missing.release, kDwgUnknown);
}

TEST(DwgBadInput, RandomBytesAfterAVersionString) {
    std::mt19937 random(1234);
    for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
        for (int round = 0; round < 200; ++round) {
            // The range stops after six characters, leaving out the string's terminating zero.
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
        // Multiplying before dividing keeps the fraction: for 1600 bytes, k = 0 gives an empty
        // file and k = 15 gives 1500 bytes. The full length is not among the cuts.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + whole.size() * k / 16);
        DwgFile file;
        EXPECT_EQ(Read(part, file), -1) << k << "/16";
    }
    DwgFile file;
    // The uncut file must read, which shows that the failures above come from the cutting.
    EXPECT_EQ(Read(whole, file), 0);
}

TEST(DwgBadInput, FlippedByteInEachSection) {
    const std::vector<uint8_t> whole = SmallR2000();
    if (whole.empty()) GTEST_SKIP() << "no DWG corpus";
    DwgFile good;
    // The intact read supplies the section positions and sizes used to choose the bytes to flip.
    ASSERT_EQ(Read(whole, good), 0);
    // Keeps what the many failing reads print out of the test log; it must be paired with the
    // GetCapturedStdout call at the end.
    testing::internal::CaptureStdout();
    // The file header, the header variables, the classes and the object map
    // are guarded by CRCs: any flipped byte inside them fails the read.
    std::vector<std::pair<uint32_t, uint32_t>> guarded = {{0, 25 + 9 * static_cast<uint32_t>(good.locators.size())}};
    // Leaves out 16 bytes at each end of the first two sections: one at 1000 of size 200 gives
    // start 1016 and length 168, so the last byte tried is 1183.
    for (int i = 0; i < 2; ++i) guarded.push_back({good.locators[i].seeker + 16, good.locators[i].size - 32});
    guarded.push_back({good.locators[2].seeker, good.locators[2].size});
    for (const auto& [start, length] : guarded) {
        // First, middle and last byte: start 100 and length 10 give 100, 105 and 109.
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
        // The mask lies between 1 and 255, never 0, so the chosen byte really changes.
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        DwgFile file;
        const int result = Read(bytes, file);
        EXPECT_TRUE(result == 0 || result == -1);
        // A damaged count must not make the reader hold more objects than the file has bytes.
        EXPECT_LE(file.objects.size(), bytes.size());
    }
    testing::internal::GetCapturedStdout();
}

// Files far larger than any drawing, made sparse (they take no disk): the read
// looks at the version string, then refuses them before reading the rest.
TEST(DwgBadInput, HugeFilesAreRefusedFromTheirFirstBytes) {
    // Widened before the shift, as 4 << 30 does not fit a 32-bit int.
    const uint64_t k4GiB = uint64_t(4) << 30;
    struct Case {
        std::string start;
        uint64_t size;
        const char* message;
    } const cases[] = {
        {"", k4GiB, "DWG file versions <R13 are not supported at this moment!"},
        {"AC1015", k4GiB, "Error reading DWG file!"},
        {"AC1018", kMaxDwgFileBytes + 1, "Error reading DWG file!"},
        {"AC1012", k4GiB + 7, "Error reading DWG file!"},
        {"AC1024", k4GiB, "Error reading DWG file!"},
        {"AC1032", kMaxDwgFileBytes + 1, "Error reading DWG file!"},
        {"AC1021", k4GiB, "Error reading DWG file!"},
    };
    // The process id keeps test processes running side by side from sharing the file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("plotvane_huge_" + std::to_string(getpid()) + ".dwg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + " " + std::to_string(c.size));
        // The temporary stream closes at the end of this statement, so the version string is in
        // the file before it is resized.
        std::ofstream(path, std::ios::binary) << c.start;
        std::error_code ec;
        std::filesystem::resize_file(path, c.size, ec);
        if (ec) {
            std::filesystem::remove(path, ec);
            GTEST_SKIP() << "no sparse file of " << c.size << " bytes here: " << ec.message();
        }
        char message[64] = {};
        DrawingDatabase drawing;
        EXPECT_FALSE(ReadDwgFile(drawing, path.wstring(), message, sizeof message));
        EXPECT_STREQ(message, c.message);
        DwgFile file;
        // The lower-level entry point must refuse the same file too, not only the one that fills
        // in a message.
        EXPECT_EQ(ReadDwgFileData(path, file), -1);
        std::filesystem::remove(path, ec);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
