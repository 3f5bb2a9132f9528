// Array inserts (MINSERT) nested as deep as the block nesting rule allows:
// every copy pushes the canvas's transform twice, and the depth the image
// takes is that of the drawing's own rule, not of OpenGL's matrix stack.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "render/Bitmap.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// `levels` array inserts, each of two copies (spaced 0, on top of each
// other) of the next block; the innermost block holds one red solid hatch
// of 10 x 10 units.
std::string NestedArraysDxf(int levels) {
    auto name = [](int i) { return "B" + std::to_string(i); };
    auto minsert = [&](int i) {
        return "0\nINSERT\n8\n0\n2\n" + name(i) + "\n10\n0\n20\n0\n30\n0\n70\n2\n71\n1\n44\n0\n45\n0\n";
    };
    std::string s = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 1; i <= levels; ++i) {
        s += "0\nBLOCK\n8\n0\n2\n" + name(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name(i) + "\n";
        if (i < levels)
            s += minsert(i + 1);
        else
            s += "0\nHATCH\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n4\n"
                 "10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n75\n0\n76\n1\n98\n0\n";
        s += "0\nENDBLK\n8\n0\n";
    }
    s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + minsert(1) + "0\nENDSEC\n0\nEOF\n";
    return s;
}

}  // namespace

TEST(NestedArrays, DrawToTheDepthOfTheNestingRule) {
    // The model space reference is the first level: kMaxNesting references
    // reach the hatch, one more level is past the rule.
    const fs::path path = fs::temp_directory_path() / ("pv_nested_arrays_" + std::to_string(::getpid()) + ".dxf");
    struct Case {
        int levels;
        bool drawn;
    } cases[] = {{15, true}, {DrawPass::kMaxNesting, true}, {DrawPass::kMaxNesting + 1, false}};
    for (const Case& c : cases) {
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            const std::string text = NestedArraysDxf(c.levels);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        DrawingDatabase db;
        ASSERT_TRUE(ReadDxfFile(db, path.wstring())) << c.levels;
        std::unique_ptr<Bitmap> image = RenderDrawing(db, 200, 0, false);
        ASSERT_TRUE(image) << c.levels << " levels: no image";
        ASSERT_EQ(image->width, 200);
        // The hatch fills the middle of its frame; red there when it is drawn.
        const uint8_t* mid = image->PixelFromTop(image->width / 2, image->height / 2);
        const bool red = mid[2] > 200 && mid[1] < 60 && mid[0] < 60;
        EXPECT_EQ(red, c.drawn) << c.levels << " levels: " << int(mid[2]) << "," << int(mid[1]) << "," << int(mid[0]);
    }
    fs::remove(path);
}
