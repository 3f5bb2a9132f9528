// A conversion cancelled from another thread through its flag
// (DrawingDatabase::cancel): the readers and the draw loop stop within a
// bounded amount of work, and no image is made.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "render/Canvas.h"
#include "tests/dwg/DwgFixture.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// `lines` lines in model space, and a reference to a block of `blockLines` lines.
std::string Drawing(int lines, int blockLines) {
    std::string d = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nMANY\n70\n0\n10\n0\n20\n0\n";
    for (int i = 0; i < blockLines; ++i)
        d += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n50\n";
    d += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < lines; ++i)
        d += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n100\n21\n" + std::to_string(i) + "\n";
    if (blockLines > 0) d += "0\nINSERT\n8\n0\n2\nMANY\n10\n0\n20\n0\n";
    return d + "0\nENDSEC\n0\nEOF\n";
}

class CancelTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plotvane_cancel_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::wstring Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.wstring();
    }
    fs::path dir_;
};

// Counts the colours the draw loop sets (one an entity drawn, one a child of
// a reference) and sets the flag at the `at`-th.
class CancellingCanvas final : public SinkCanvas {
public:
    CancellingCanvas(std::atomic<bool>& flag, int at) : flag_(flag), at_(at) {}
    void Color(float, float, float) override {
        if (++colors == at_) flag_ = true;
    }
    bool Measuring() const override { return false; }
    int colors = 0;

private:
    std::atomic<bool>& flag_;
    int at_;
};

}  // namespace

TEST_F(CancelTest, ReadersStopOnASetFlag) {
    std::atomic<bool> flag{false};
    const std::wstring dxf = Write("d.dxf", Drawing(2000, 0));
    dwgtest::DwgFixture fx;
    const std::vector<uint8_t> built = fx.Build();
    const std::wstring dwg = Write("d.dwg", std::string(built.begin(), built.end()));
    for (bool set : {false, true}) {
        flag = set;
        DrawingDatabase a;
        a.ResetDrawing(false, false);
        a.cancel = &flag;
        // Set before the read, the flag lets the reader take only the first
        // window of the file.
        EXPECT_EQ(ReadDxfFile(a, dxf), !set);
        if (set) EXPECT_LT(a.entities.size(), 1000u);
        else EXPECT_EQ(a.entities.size(), 2000u);
        DrawingDatabase b;
        b.ResetDrawing(true, false);
        b.cancel = &flag;
        char message[64] = {};
        EXPECT_EQ(ReadDwgFile(b, dwg, message, sizeof message), !set) << message;
    }
}

// Set while the loop draws, the flag stops it before the next entity, and
// inside a reference before the block's next entity.
TEST_F(CancelTest, TheDrawLoopStopsAtTheNextEntity) {
    struct Case {
        int lines, blockLines, at;
    } const cases[] = {{200, 0, 10}, {0, 500, 10}, {5, 500, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, a block of " + std::to_string(c.blockLines));
        std::atomic<bool> flag{false};
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(db, Write("d.dxf", Drawing(c.lines, c.blockLines))));
        db.cancel = &flag;
        Extents frame{};
        int W = 0, H = 0;
        ASSERT_TRUE(FrameDrawing(db, 200, 0, false, frame, W, H));
        CancellingCanvas counting(flag, c.at);
        DrawLoop(db, FitView(W, H, frame), counting);
        EXPECT_EQ(counting.colors, c.at);
        EXPECT_EQ(RenderView(db, FitView(W, H, frame)), nullptr);  // no image once cancelled
    }
}
