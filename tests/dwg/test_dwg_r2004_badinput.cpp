// Damaged R2004 and R2000 drawings through the whole conversion: a message
// and no drawing, or a drawing of what decoded; never more.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFileReader.h"
#include "render/Canvas.h"
#include "view/Renderer.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<uint8_t> Smallest(const std::string& version) {
    std::vector<uint8_t> best;
    for (const auto& path : dwgtest::CorpusDwgFiles()) {
        std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        if (dwgtest::VersionOf(bytes) == version && (best.empty() || bytes.size() < best.size()))
            best = std::move(bytes);
    }
    return best;
}

// Decodes, converts and measures; the number of model space entities, or -1
// when the read failed.
long Convert(const std::vector<uint8_t>& bytes) {
    DwgFile file;
    const int rc = ReadDwgBuffer(bytes.data(), bytes.size(), file);
    if (rc != 0) return -1;
    DrawingDatabase drawing;
    drawing.ResetDrawing(true, false);
    ConvertDwgDrawing(file, drawing);
    ReleaseDwgFile(file);
    MeasureDrawing(drawing);
    return long(drawing.entities.size());
}

}  // namespace

TEST(DwgR2004BadInput, TruncatedAndFlippedDrawingsConvertWhatDecoded) {
    for (const char* version : {"AC1018", "AC1015"}) {
        const std::vector<uint8_t> whole = Smallest(version);
        if (whole.empty()) GTEST_SKIP() << "no DWG corpus";
        SCOPED_TRACE(version);
        const long full = Convert(whole);
        ASSERT_GT(full, 0);
        testing::internal::CaptureStdout();
        for (int k = 0; k < 32; ++k) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + whole.size() * k / 32);
            const long n = Convert(part);
            EXPECT_LE(n, full) << k << "/32";
        }
        std::mt19937 random(7);
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> bytes = whole;
            for (int flips = 1 + random() % 4; flips > 0; --flips)
                bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
            const long n = Convert(bytes);
            EXPECT_GE(n, -1);
            EXPECT_LE(size_t(n < 0 ? 0 : n), bytes.size());
        }
        testing::internal::GetCapturedStdout();
    }
}

TEST(DwgR2004BadInput, DamagedPageMapFailsTheRead) {
    const std::vector<uint8_t> whole = Smallest("AC1018");
    if (whole.empty()) GTEST_SKIP() << "no DWG corpus";
    // The masked page map address points past the end of the file.
    std::vector<uint8_t> bytes = whole;
    for (int i = 0; i < 4; ++i) bytes[0x80 + 0x54 + i] ^= 0x7F;
    DwgFile file;
    EXPECT_EQ(ReadDwgBuffer(bytes.data(), bytes.size(), file), -1);
    EXPECT_EQ(file.release, kDwgR2004);
    // A file cut inside its masked header.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 0xA0);
    DwgFile shortFile;
    EXPECT_EQ(ReadDwgBuffer(cut.data(), cut.size(), shortFile), -1);
}
