// Real drawings: every R13 to R2004 file of the corpus converts and gives an
// image with ink; every other file is refused with its message.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The buffer starts zeroed and is one byte longer than the read, so the tag is terminated. A file
// that is short or can't be opened gives a shorter or empty string, which matches neither release
// list and so lands in the refusal test.
std::string Version(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    char v[7] = {};
    in.read(v, 6);
    return v;
}

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error_code overload a missing directory gives an end iterator instead of throwing.
    // The list then stays empty, which the tests take as their cue to skip.
    for (const auto& e : std::filesystem::directory_iterator(std::string(PV_CORPUS_DIR) + "/dwg", ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified; sorting makes runs visit the files in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

// R13, R14, 2000 and 2004. This list and the one in LaterRelease must stay disjoint and complete,
// because the refusal test takes every file that is in neither.
bool Readable(const std::string& v) {
    return v == "AC1012" || v == "AC1014" || v == "AC1015" || v == "AC1018";
}

bool LaterRelease(const std::string& v) {
    return v == "AC1021" || v == "AC1024" || v == "AC1027" || v == "AC1032";
}

// Pixels that differ from the white background.
size_t Ink(const Bitmap& b) {
    size_t n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = b.PixelFromTop(x, y);
            // One dark channel is enough, so pure red (255, 0, 0) counts as ink, while a light
            // grey of 200 or more in all three does not.
            if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++n;
        }
    return n;
}

}  // namespace

TEST(DwgCorpusImages, ReadableReleasesConvertToAnImageWithInk) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    int converted = 0;
    for (const auto& f : files) {
        if (!Readable(Version(f))) continue;
        SCOPED_TRACE(f.filename().string());
        DrawingDatabase drawing;
        drawing.ResetDrawing(true, false);
        char message[256] = {};
        // ASSERT ends the whole test at the first file that fails, with the reader's message and
        // the traced file name in the output; the EXPECT checks below let the loop go on.
        ASSERT_TRUE(ReadDwgFile(drawing, f.wstring(), message, sizeof message)) << message;
        EXPECT_FALSE(drawing.entities.empty());
        auto bmp = RenderDrawing(drawing, 400, 400, true);
        ASSERT_TRUE(bmp);
        // The threshold is low: 100 of the 160000 pixels, so a sparse drawing passes but a nearly
        // blank image does not.
        EXPECT_GT(Ink(*bmp), 100u);
        ++converted;
    }
    // Guards against passing because the version filter skipped nearly everything.
    EXPECT_GE(converted, 30);
}

// R2007 to R2018 drawings all read and draw.
TEST(DwgCorpusImages, LaterReleasesReadAndDrawInk) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    int read = 0;
    for (const auto& f : files) {
        if (!LaterRelease(Version(f))) continue;
        SCOPED_TRACE(f.filename().string());
        DrawingDatabase drawing;
        drawing.ResetDrawing(true, false);
        char message[256] = {};
        ASSERT_TRUE(ReadDwgFile(drawing, f.wstring(), message, sizeof message)) << message;
        auto bmp = RenderDrawing(drawing, 400, 400, true);
        ASSERT_TRUE(bmp);
        EXPECT_FALSE(drawing.entities.empty());
        EXPECT_GT(Ink(*bmp), 100u);
        ++read;
    }
    // Unlike the test above, which demands 30 files, a corpus without these releases is a skip and
    // not a failure.
    if (read == 0) GTEST_SKIP() << "no R2007 to R2018 drawing in the corpus";
}

TEST(DwgCorpusImages, OtherFilesAreRefusedWithTheirMessage) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    for (const auto& f : files) {
        const std::string v = Version(f);
        if (Readable(v) || LaterRelease(v)) continue;
        SCOPED_TRACE(f.filename().string());
        DrawingDatabase drawing;
        drawing.ResetDrawing(true, false);
        char message[256] = {};
        EXPECT_FALSE(ReadDwgFile(drawing, f.wstring(), message, sizeof message));
        // The buffer is zeroed for each file, so a refusal that writes no text fails here. The
        // comparison is exact, including punctuation.
        EXPECT_STREQ(message, "DWG file versions <R13 are not supported at this moment!");
    }
}


// rb_test.dwg and rb_test_r12_dxfwrite.dxf hold the same drill pattern,
// written by different programs: the DXF at another scale (1/31.5), with a
// board outline of four lines and 1440 holes against the DWG's 1357. Both
// render; their hole patterns, each normalised to its own bounding box,
// have the same aspect and lie on one another.
TEST(DwgCorpusImages, DwgAndDxfOfTheSameDrawingAgree) {
    const std::string dwg = std::string(PV_CORPUS_DIR) + "/dwg/rb_test.dwg";
    const std::string dxf = std::string(PV_CORPUS_DIR) + "/dxf/rb_test_r12_dxfwrite.dxf";
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) GTEST_SKIP() << "corpus not present";
    struct Pattern {
        std::vector<std::pair<double, double>> centres;
        // Inverted limits, so the first circle sets all four.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    };
    // ASSERT needs a function returning void, hence the output parameter. A failure inside leaves
    // only the lambda, not the test.
    auto pattern = [](const DrawingDatabase& drawing, Pattern& p) {
        for (const auto& e : drawing.entities)
            if (e->type == TypeCode::Circle && !e->vertices.empty()) {
                const double x = e->vertices[0].x, y = e->vertices[0].y;
                p.centres.push_back({x, y});
                p.minX = std::min(p.minX, x), p.maxX = std::max(p.maxX, x);
                p.minY = std::min(p.minY, y), p.maxY = std::max(p.maxY, y);
            }
        // Rules out a zero divisor below. With no circles the limits are still inverted and this
        // fails too.
        ASSERT_GT(p.maxX, p.minX);
        // Both axes are divided by the width, which keeps the aspect and cancels any uniform
        // scale. In a box from (10, 5) to (30, 15), the centre (20, 15) becomes (0.5, 0.5). The
        // limits themselves stay in drawing units for the aspect check later.
        for (auto& c : p.centres)
            c = {(c.first - p.minX) / (p.maxX - p.minX), (c.second - p.minY) / (p.maxX - p.minX)};
    };
    Pattern a, b;
    DrawingDatabase dwgDrawing;
    dwgDrawing.ResetDrawing(true, false);
    char message[256] = {};
    ASSERT_TRUE(ReadDwgFile(dwgDrawing, std::filesystem::path(dwg).wstring(), message, sizeof message));
    auto image = RenderDrawing(dwgDrawing, 800, 800, true);
    ASSERT_TRUE(image);
    EXPECT_GT(Ink(*image), 1000u);
    pattern(dwgDrawing, a);
    DrawingDatabase dxfDrawing;
    dxfDrawing.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(dxfDrawing, std::filesystem::path(dxf).wstring()));
    pattern(dxfDrawing, b);
    EXPECT_EQ(a.centres.size(), 1357u);
    EXPECT_EQ(b.centres.size(), 1440u);
    const double aspectA = (a.maxY - a.minY) / (a.maxX - a.minX);
    const double aspectB = (b.maxY - b.minY) / (b.maxX - b.minX);
    EXPECT_NEAR(aspectA, aspectB, 0.02);
    // Share of the holes of one with a hole of the other within 1% of the width.
    auto near = [](const Pattern& p, const Pattern& q) {
        // Each hole of p counts at most once because of the break, but several may match the same
        // hole of q. The result is therefore a share of p and changes when the arguments are
        // swapped.
        size_t n = 0;
        for (const auto& c : p.centres)
            for (const auto& d : q.centres)
                if (std::hypot(c.first - d.first, c.second - d.second) < 0.01) {
                    ++n;
                    break;
                }
        return double(n) / double(p.centres.size());
    };
    // Both directions are needed: a pattern covering just a corner of the other could score 1 one
    // way and little the other. The unequal hole counts rule out demanding a full match.
    EXPECT_GT(near(a, b), 0.75);
    EXPECT_GT(near(b, a), 0.75);
}

namespace {

struct TwinDrawing {
    DrawingDatabase drawing;
    // Number of entities for each type code.
    std::map<uint32_t, size_t> kinds;
    std::vector<int32_t> layerColours;  // off layers (negative in DXF) as on
};

// Call once, after the drawing has been read: a second call would double the counts and append the
// colours again.
void Summarise(TwinDrawing& t) {
    for (const auto& e : t.drawing.entities) ++t.kinds[e->type];
    // The layer's key is dropped, so the two files may number their layers differently.
    for (const auto& [number, layer] : t.drawing.layers) t.layerColours.push_back(std::abs(layer.colorIndex));
    // Sorting makes the comparison independent of layer order but keeps duplicates: 7, -1, 7
    // becomes 1, 7, 7.
    std::sort(t.layerColours.begin(), t.layerColours.end());
}

// Share of the ink pixels of `a` with an ink pixel of `b` at most two
// pixels away.
double InkCovered(const Bitmap& a, const Bitmap& b) {
    // Same threshold as Ink, so both measures agree on what is drawn.
    auto ink = [](const Bitmap& m, int x, int y) {
        const uint8_t* p = m.PixelFromTop(x, y);
        return p[0] < 200 || p[1] < 200 || p[2] < 200;
    };
    size_t total = 0, covered = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!ink(a, x, y)) continue;
            ++total;
            bool near = false;
            // Searches a 5 by 5 window, corners included, and stops at the first hit. The slack
            // absorbs small shifts in position between the two renderings.
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // The bounds come first, so the short circuit keeps ink from reading outside
                    // b.
                    near = u >= 0 && v >= 0 && u < b.width && v < b.height && ink(b, u, v);
                }
            covered += near;
        }
    // An image without ink gives 0 instead of dividing by zero, so a blank one fails the coverage
    // check.
    return total ? double(covered) / double(total) : 0.0;
}

}  // namespace

// R2010 and R2018 drawings beside the DXF files of the same drawing: the
// conversion gives the same entities by kind and the same layer colours,
// and the two images lie on one another.
TEST(DwgCorpusImages, LaterReleasesAgreeWithTheirDxfTwins) {
    const std::pair<const char*, const char*> twins[] = {
        {"ucdp_test_r2018.dwg", "ucdp_test_r2018.dxf"},
        {"trk_test1_r2010.dwg", "trk_test1_r2010_large.dxf"},
    };
    int compared = 0;
    for (const auto& [dwgName, dxfName] : twins) {
        const std::string dwg = std::string(PV_CORPUS_DIR) + "/dwg/" + dwgName;
        const std::string dxf = std::string(PV_CORPUS_DIR) + "/dxf/" + dxfName;
        // A missing pair is passed over so that the other is still compared; the test skips only
        // when none was.
        if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(dwgName);
        TwinDrawing a, b;
        a.drawing.ResetDrawing(true, false);
        char message[256] = {};
        ASSERT_TRUE(ReadDwgFile(a.drawing, std::filesystem::path(dwg).wstring(), message, sizeof message))
            << message;
        b.drawing.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(b.drawing, std::filesystem::path(dxf).wstring()));
        Summarise(a);
        Summarise(b);
        // Two empty maps would compare equal, so this keeps the next check from passing on
        // nothing.
        EXPECT_FALSE(a.kinds.empty());
        EXPECT_EQ(a.kinds, b.kinds);
        EXPECT_EQ(a.layerColours, b.layerColours);
        auto imageA = RenderDrawing(a.drawing, 400, 400, true);
        auto imageB = RenderDrawing(b.drawing, 400, 400, true);
        ASSERT_TRUE(imageA && imageB);
        EXPECT_GT(Ink(*imageA), 100u);
        // Stray ink lowers only the direction that starts from it. If all 1000 ink pixels of A are
        // covered but B has 1200 with 200 far from any of A's, the shares are 1.0 and 0.83, and
        // the second check fails.
        EXPECT_GT(InkCovered(*imageA, *imageB), 0.9);
        EXPECT_GT(InkCovered(*imageB, *imageA), 0.9);
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "corpus not present";
}
