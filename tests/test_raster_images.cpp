// Raster images: their pictures read from files beside the drawing, drawn
// into their frames (turned, clipped, adjusted), and the bad pictures that
// leave the frame and a note.
#include "PictureFiles.h"
#include "dxf/DxfTestUtil.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/mmImage.h"
#include "platform/PictureFile.h"
#include "platform/PictureSizing.h"
#include "render/Bitmap.h"
#include "render/ColorPolicy.h"
#include "render/MeasuringCanvas.h"
#include "render/RegionClipCanvas.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"
#include "view/VectorFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace dxftest;
using namespace picturetest;

namespace {

// Ten significant digits: 60.0 / 32 is written as 1.875, and a whole value such as 100 gets no
// decimal point.
std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Layer 0 and colour 7, which comes out dark on the white background, so DarkAround can find the
// line again.
std::string Line(double x0, double y0, double x1, double y1) {
    return Groups({{0, "LINE"}, {8, "0"}, {62, "7"}, {10, N(x0)}, {20, N(y0)}, {11, N(x1)}, {21, N(y1)}});
}

// The frame every drawing of these tests has: a square of 0..100 (its image
// then spans -5..105 across).
std::string Frame() { return Line(0, 0, 100, 0) + Line(100, 0, 100, 100) + Line(100, 100, 0, 100) + Line(0, 100, 0, 0); }

// The defaults lay a 32 x 16 picture over x 20..80 and y 30..70: 32 steps of 1.875 make 60 units,
// 16 steps of 2.5 make 40. Its quarters meet at (50, 50), so most tests sample (30, 60), (70, 60),
// (30, 40) and (70, 40). A test changes just the fields it is about.
struct ImageSpec {
    double x = 20, y = 30;                 // insertion: the bottom left corner
    double ux = 60.0 / 32, uy = 0;         // one pixel along the rows
    double vx = 0, vy = 40.0 / 16;         // one pixel up the columns
    double width = 32, height = 16;
    // A set of flags. The tests use 0 to show no picture, and 7 | 8 to let the picture's
    // transparency count.
    int display = 7;
    bool clipping = false;
    // 1 takes two opposite corners from clip, 2 a polygon given vertex by vertex.
    int clipType = 1;
    // Counted in picture pixels from the top left, y downwards, with whole numbers at pixel
    // centres. The outer edge of the first pixel is therefore -0.5, not 0.
    std::vector<std::pair<double, double>> clip;
    bool clipOutside = false;
    // 50, 50 and 0 leave the picture's colours as they are.
    int brightness = 50, contrast = 50, fade = 0;
    int colour = 7;
};

// Group 340 has to name the handle that ImageDef writes in group 5; with the defaults both are 40.
// A drawing with two definitions needs a handle of its own for each pair.
std::string ImageEntity(const ImageSpec& s, const std::string& def = "40") {
    std::string out = Groups({{0, "IMAGE"}, {8, "0"}, {62, std::to_string(s.colour)}, {10, N(s.x)}, {20, N(s.y)},
                              {11, N(s.ux)}, {21, N(s.uy)}, {12, N(s.vx)}, {22, N(s.vy)}, {13, N(s.width)},
                              {23, N(s.height)}, {340, def}, {70, std::to_string(s.display)},
                              {280, s.clipping ? "1" : "0"}, {281, std::to_string(s.brightness)},
                              {282, std::to_string(s.contrast)}, {283, std::to_string(s.fade)},
                              {71, std::to_string(s.clipType)}, {91, std::to_string(s.clip.size())}});
    // One 14/24 pair for each vertex, matching the count just written in group 91; an unclipped
    // image has a count of 0 and no pairs.
    for (const auto& p : s.clip) out += Groups({{14, N(p.first)}, {24, N(p.second)}});
    out += Groups({{290, s.clipOutside ? "1" : "0"}});
    return out;
}

// The size in groups 10 and 20 stays 32 x 16 whatever file the path names. A test with a picture
// of another size, such as the 2000 x 1000 one, states it through the entity's width and height.
std::string ImageDef(const std::string& path, const std::string& handle = "40") {
    return Groups({{0, "IMAGEDEF"}, {5, handle}, {100, "AcDbRasterImageDef"}, {1, path}, {10, "32"}, {20, "16"}});
}

// Each test works in a folder of its own that holds both the drawing and its pictures, since a
// picture is looked for beside the drawing. The usual path is to write pictures with In, build the
// text with ImageEntity and ImageDef, and pass it to Render, which leaves the entities and notes
// in db for FirstImage and Notes to look through.
class RasterImages : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name keeps the folders apart, so tests run side by side do not
        // overwrite each other's drawing.dxf or q.png.
        folder = TempDir() / ("images_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(folder, ec);
    }
    std::string In(const std::string& name) const { return (folder / name).string(); }
    // Writes the drawing over the last one, reads it into a freshly reset db and draws it at 220 x
    // 220: two pixels for each of the 110 units. With read false the file is still read and db
    // filled, but nothing is drawn. The result is then null by design, and the test looks at db
    // instead.
    std::unique_ptr<Bitmap> Render(const std::string& entities, const std::string& objects, bool read = true) {
        db.ResetDrawing(false, false);
        const std::string path = In("drawing.dxf");
        WriteBytes(path, Dxf(Section("ENTITIES", Frame() + entities) + Section("OBJECTS", objects)));
        if (!ReadDxfFile(db, std::filesystem::path(path).wstring()) || !read) return nullptr;
        return RenderDrawing(db, 220, 220, false);
    }
    // Searches by type because the frame's four lines come first in the drawing. Null when there
    // is no image, so callers assert on it before use.
    const mmImage* FirstImage() const {
        for (const EntityPtr& e : db.entities)
            if (e->type == TypeCode::Image) return static_cast<const mmImage*>(e.get());
        return nullptr;
    }
    // Adds up how often each note whose text contains part was made. A note made twice counts as
    // 2, and no match gives 0.
    size_t Notes(const std::string& part) const {
        size_t n = 0;
        for (const auto& note : db.notes.NoteCounts())
            if (note.first.find(part) != std::string::npos) n += note.second;
        return n;
    }
    std::filesystem::path folder;
    DrawingDatabase db;
};

// The colour of the image pixel at drawing point (x, y) (red, green, blue).
struct Rgb {
    int r, g, b;
};
// Turns drawing units into a pixel counted from the top: at 220 pixels k is 2, so (30, 60) is
// column (30 + 5) * 2 = 70 and row (105 - 60) * 2 = 90. There is no range check, so the point has
// to lie inside the -5..105 frame.
Rgb At(const Bitmap& b, double x, double y) {
    const double k = b.width / 110.0;
    const uint8_t* p = b.PixelFromTop(int((x + 5) * k), int((105 - y) * k));
    // The bitmap stores blue first, hence the reversed order.
    return {p[2], p[1], p[0]};
}
// A dark pixel within a pixel of drawing point (x, y): a line drawn there.
bool DarkAround(const Bitmap& b, double x, double y) {
    // The same mapping as At, but over a block of 3 x 3 pixels, because a thin line may fall one
    // pixel to either side of the computed one.
    const double k = b.width / 110.0;
    const int cx = int((x + 5) * k), cy = int((105 - y) * k);
    for (int py = cy - 1; py <= cy + 1; ++py)
        for (int px = cx - 1; px <= cx + 1; ++px) {
            // Near the edge of the bitmap part of the block falls outside it and is skipped.
            if (px < 0 || py < 0 || px >= b.width || py >= b.height) continue;
            const uint8_t* p = b.PixelFromTop(px, py);
            // All three channels must be below 128, so pure red, green or blue does not pass for a
            // line.
            if (p[0] < 128 && p[1] < 128 && p[2] < 128) return true;
        }
    return false;
}
// The default tolerance takes up the loss of a JPEG. It cannot confuse two quarters, whose colours
// differ by 255 in at least one channel.
bool Near(const Rgb& c, int r, int g, int b, int tolerance = 24) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
::testing::AssertionResult Is(const Rgb& c, int r, int g, int b, int tolerance = 24) {
    if (Near(c, r, g, b, tolerance)) return ::testing::AssertionSuccess();
    // Gives the colour found beside the one wanted, which a plain true or false in the test's
    // output would not show.
    return ::testing::AssertionFailure() << "pixel " << c.r << "," << c.g << "," << c.b << " wanted " << r << "," << g
                                         << "," << b;
}

}  // namespace

// Writes the same picture in each format, reads it back and compares one pixel from each quarter.
TEST(PictureFile, EachFormatReadsItsPixels) {
    const Pixels q = Quadrants(32, 16);
    struct Case {
        const char* name;
        bool (*write)(const std::string&, const Pixels&);
        // The largest difference allowed in a channel; JPEG alone loses some, the others must
        // match exactly.
        int tolerance;
    };
    // WriteTiff can take a third argument, so it does not fit the two-argument function pointer
    // and is wrapped in a lambda.
    const Case cases[] = {{"q.png", WritePng, 0},
                          {"q.jpg", WriteJpeg, 12},
                          {"q.tif", [](const std::string& p, const Pixels& x) { return WriteTiff(p, x); }, 0},
                          {"q.bmp", WriteBmp, 0}};
    for (const Case& c : cases) {
        const std::string path = (TempDir() / c.name).string();
        ASSERT_TRUE(c.write(path, q)) << c.name;
        PictureLimits limits;
        // A budget in pixels that the read draws down: 32 x 16 takes 512 of the 1048576, as
        // checked below.
        limits.work = 1 << 20;
        Picture p;
        ASSERT_EQ(ReadPictureFile(std::filesystem::path(path).wstring(), limits, p), PictureRead::Read) << c.name;
        EXPECT_EQ(p.width, 32u);
        EXPECT_EQ(p.height, 16u);
        EXPECT_EQ(p.sourceWidth, 32u);
        EXPECT_EQ(limits.work, (1u << 20) - 32u * 16u) << c.name;
        EXPECT_FALSE(p.bitonal);
        // Each point lies a few pixels inside its quarter, clear of the borders at x 16 and y 8
        // where JPEG blurs the colours.
        for (auto xy : {std::pair<int, int>{3, 3}, {28, 3}, {3, 12}, {28, 12}}) {
            // Four bytes a pixel, rows from the top: (28, 12) starts at byte (12 * 32 + 28) * 4 =
            // 1648.
            const uint8_t* got = p.rgba.data() + (size_t(xy.second) * 32 + xy.first) * 4;
            const uint8_t* want = q.At(uint32_t(xy.first), uint32_t(xy.second));
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], c.tolerance) << c.name << " " << xy.first << "," << xy.second;
        }
        std::filesystem::remove(path);
    }
}

TEST(PictureFile, ABitonalTiffIsMarkedAndReadAsBlackAndWhite) {
    const std::string path = (TempDir() / "bitonal.tif").string();
    ASSERT_TRUE(WriteTiff(path, Quadrants(32, 16), true));
    PictureLimits limits;
    limits.work = 1 << 20;
    Picture p;
    ASSERT_EQ(ReadPictureFile(std::filesystem::path(path).wstring(), limits, p), PictureRead::Read);
    EXPECT_TRUE(p.bitonal);
    EXPECT_EQ(p.rgba[0], 0);                     // the red block: ink
    // Row 3, column 28 of a 32 pixel row. Even a bitonal picture comes back with four bytes a
    // pixel.
    EXPECT_EQ(p.rgba[(3 * 32 + 28) * 4], 255);   // the green block: paper
    std::filesystem::remove(path);
}

// The step is the smallest one that brings the picture within the bound. For 304 x 200 a step of 3
// still leaves over 6000 pixels, while 4 gives 76 x 50 = 3800.
TEST(PictureFile, APictureAboveTheBoundIsReadReduced) {
    // 300 x 200 with room for 6000 pixels: every 4th row and column (the JPEG
    // through its decoder's scaling: 1/4).
    const Pixels q = Quadrants(304, 200);
    for (const char* name : {"big.png", "big.jpg", "big.tif", "big.bmp"}) {
        const std::string path = (TempDir() / name).string();
        const std::string ext = std::filesystem::path(name).extension().string();
        const bool written = ext == ".png"   ? WritePng(path, q)
                             : ext == ".jpg" ? WriteJpeg(path, q)
                             : ext == ".tif" ? WriteTiff(path, q)
                                             : WriteBmp(path, q);
        ASSERT_TRUE(written);
        PictureLimits limits;
        limits.maxPixels = 6000;
        // Far more than the 60800 source pixels, so maxPixels alone decides the size here.
        limits.work = 1 << 20;
        Picture p;
        ASSERT_EQ(ReadPictureFile(std::filesystem::path(path).wstring(), limits, p), PictureRead::Read) << name;
        EXPECT_EQ(p.width, 76u) << name;
        EXPECT_EQ(p.height, 50u) << name;
        EXPECT_LE(uint64_t(p.width) * p.height, 6000u);
        // The source size is reported unreduced next to the reduced one.
        EXPECT_EQ(p.sourceWidth, 304u);
        EXPECT_EQ(p.rgba.size(), size_t(76) * 50 * 4);
        const int tol = ext == ".jpg" ? 16 : 0;
        // Reduced pixel (10, 10) stands for source pixel (40, 40), in the red quarter. Row 40
        // stands for source row 160, below the middle at 100, and column 60 for source column 240,
        // right of the middle at 152.
        EXPECT_NEAR(p.rgba[(10 * 76 + 10) * 4 + 0], 255, tol) << name;  // red at the top left
        EXPECT_NEAR(p.rgba[(40 * 76 + 10) * 4 + 2], 255, tol) << name;  // blue at the bottom left
        EXPECT_NEAR(p.rgba[(10 * 76 + 60) * 4 + 1], 255, tol) << name;  // green at the top right
        std::filesystem::remove(path);
    }
    EXPECT_EQ(PictureStep(304, 200, 6000), 4u);
    // Exactly as many pixels as allowed still counts as fitting, so nothing is left out.
    EXPECT_EQ(PictureStep(10, 10, 100), 1u);
}

TEST(PictureFile, BadFilesAreEachRefused) {
    const std::string dir = (TempDir() / "bad").string();
    std::filesystem::create_directories(dir);
    // The bytes of a well-formed PNG, from which the damaged ones below are made.
    const std::string good = ReadBytes([&] {
        const std::string p = dir + "/good.png";
        WritePng(p, Quadrants(64, 64));
        return p;
    }());
    std::string jpeg;
    {
        const std::string p = dir + "/good.jpg";
        WriteJpeg(p, Quadrants(64, 64));
        jpeg = ReadBytes(p);
    }
    // A PNG whose header claims 60000 x 60000 pixels in a few hundred bytes.
    std::string huge = good;
    // 60000 is 0xEA60, and PNG stores its numbers with the highest byte first.
    const unsigned char side[4] = {0, 0, 0xEA, 0x60};
    // After the 8 byte signature, the chunk's length and its type, the width sits at byte 16 and
    // the height at byte 20.
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    // The checksum covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12. It
    // has to be made anew, or the file would be refused for a wrong checksum before its size
    // mattered.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    const unsigned char crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    huge.replace(29, 4, reinterpret_cast<const char*>(crcBytes), 4);
    const std::string bmp = BmpBytes(Quadrants(64, 64));
    struct Case {
        const char* name;
        std::string bytes;
        PictureRead expected;
    };
    // The halves keep their start and so are known as pictures, but damaged ones. Words and an
    // empty file are no picture at all, even under a .png name.
    const Case cases[] = {
        {"cut.png", good.substr(0, good.size() / 2), PictureRead::Damaged},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), PictureRead::Damaged},
        {"cut.bmp", bmp.substr(0, bmp.size() / 2), PictureRead::Damaged},
        {"text.png", "not a picture at all, just words\n", PictureRead::NotPicture},
        {"empty.png", "", PictureRead::NotPicture},
        {"huge.png", huge, PictureRead::TooLarge},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        PictureLimits limits;
        // 60000 x 60000 pixels are also far beyond this budget, yet the answer expected for that
        // file is TooLarge and not OverBudget.
        limits.work = 1 << 24;
        Picture p;
        EXPECT_EQ(ReadPictureFile(std::filesystem::path(path).wstring(), limits, p), c.expected) << c.name;
        // A refused picture hands back no pixels, not even the rows that came before the cut.
        EXPECT_TRUE(p.rgba.empty()) << c.name;
    }
    // A folder, a device and a pipe are never read (the pipe is not waited on).
    const std::string fifo = dir + "/pipe.png";
    // Nothing writes to this pipe, so a plain blocking open for reading would hang the test. The
    // kind of file has to be found out before any wait.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, std::string("/dev/zero"), fifo}) {
        PictureLimits limits;
        limits.work = 1 << 24;
        Picture p;
        EXPECT_EQ(ReadPictureFile(std::filesystem::path(path).wstring(), limits, p), PictureRead::NotRegular) << path;
    }
    PictureLimits limits;
    limits.work = 1 << 24;
    Picture p;
    EXPECT_EQ(ReadPictureFile(std::filesystem::path(dir + "/none.png").wstring(), limits, p), PictureRead::NotFound);
    // The rows of a picture past the work left are not read.
    limits.work = 64 * 64 - 1;
    WriteBytes(dir + "/good.png", good);
    EXPECT_EQ(ReadPictureFile(std::filesystem::path(dir + "/good.png").wstring(), limits, p), PictureRead::OverBudget);
    // A read refused for the budget takes nothing from it, so a smaller picture could still use
    // what is left.
    EXPECT_EQ(limits.work, 64u * 64u - 1);
    std::filesystem::remove_all(dir);
}

TEST_F(RasterImages, ThePictureFillsItsFrameTheRightWayUp) {
    // 60 x 40 units at (20, 30): red top left, green top right, blue bottom
    // left, black bottom right; the stored path is another machine's, the
    // picture lies beside the drawing.
    for (const char* name : {"q.png", "q.jpg", "q.tif", "q.bmp"}) {
        const std::string ext = std::filesystem::path(name).extension().string();
        const Pixels q = Quadrants(32, 16);
        const bool written = ext == ".png"   ? WritePng(In(name), q)
                             : ext == ".jpg" ? WriteJpeg(In(name), q)
                             : ext == ".tif" ? WriteTiff(In(name), q)
                                             : WriteBmp(In(name), q);
        ASSERT_TRUE(written);
        // Only the last part of the stored path exists here, and its separators are backslashes.
        // The name must be split from them whatever system the test runs on.
        auto image = Render(ImageEntity(ImageSpec{}), ImageDef(std::string("D:\\scans\\") + name));
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(Is(At(*image, 30, 60), 255, 0, 0)) << name;
        EXPECT_TRUE(Is(At(*image, 70, 60), 0, 255, 0)) << name;
        EXPECT_TRUE(Is(At(*image, 30, 40), 0, 0, 255)) << name;
        EXPECT_TRUE(Is(At(*image, 70, 40), 0, 0, 0)) << name;
        // The picture's top edge is at y 70 and its left edge at x 20, so this point and the next
        // lie outside it.
        EXPECT_TRUE(Is(At(*image, 50, 80), 255, 255, 255)) << name;  // above it: the background
        EXPECT_TRUE(Is(At(*image, 10, 50), 255, 255, 255)) << name;
        EXPECT_EQ(Notes("IMAGE"), 0u) << name;
    }
}

TEST_F(RasterImages, ATurnedImageTurnsItsPicture) {
    WritePng(In("q.png"), Quadrants(32, 16));
    // A quarter turn counterclockwise: the rows run up, the columns left;
    // the insertion (bottom left pixel's corner) at (70, 20).
    ImageSpec s;
    s.x = 70, s.y = 20;
    // The 32 columns now run 60 units up and the 16 rows 40 units left. The picture's top left
    // corner is the insertion plus 16 row steps, (70 - 40, 20) = (30, 20).
    s.ux = 0, s.uy = 60.0 / 32;
    s.vx = -40.0 / 16, s.vy = 0;
    auto image = Render(ImageEntity(s), ImageDef("q.png"));
    ASSERT_TRUE(image);
    // The picture's top edge now lies on the left (x 30..70, y 20..80).
    EXPECT_TRUE(Is(At(*image, 40, 30), 255, 0, 0));   // top left of the picture: bottom left here
    EXPECT_TRUE(Is(At(*image, 40, 70), 0, 255, 0));   // top right: top left
    EXPECT_TRUE(Is(At(*image, 60, 30), 0, 0, 255));   // bottom left: bottom right
    EXPECT_TRUE(Is(At(*image, 60, 70), 0, 0, 0));
    EXPECT_TRUE(Is(At(*image, 20, 50), 255, 255, 255));
}

TEST_F(RasterImages, TheClipBoundaryCutsThePicture) {
    WritePng(In("q.png"), Quadrants(32, 16));
    // A triangle through the picture's top left, top right and bottom left
    // pixel centres: the black quarter lies outside it.
    ImageSpec s;
    s.clipping = true;
    s.clipType = 2;
    // The first vertex comes again at the end to close the triangle. In drawing units its corners
    // are about (20.9, 68.8), (79.1, 68.8) and (20.9, 31.3), so its long side passes through the
    // picture's centre (50, 50).
    s.clip = {{0, 0}, {31, 0}, {0, 15}, {0, 0}};
    auto image = Render(ImageEntity(s), ImageDef("q.png"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Is(At(*image, 30, 60), 255, 0, 0));
    EXPECT_TRUE(Is(At(*image, 30, 40), 0, 0, 255));
    EXPECT_TRUE(Is(At(*image, 72, 36), 255, 255, 255));  // past the triangle's long side
    // Inverted, the same boundary keeps the corner beyond it and hides the rest.
    s.clipOutside = true;
    image = Render(ImageEntity(s), ImageDef("q.png"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Is(At(*image, 72, 36), 0, 0, 0));
    EXPECT_TRUE(Is(At(*image, 28, 62), 255, 255, 255));
    // A rectangle of the left half's pixels.
    s = ImageSpec{};
    s.clipping = true;
    // From the outer edge of pixel 0 to that of pixel 15, in both directions: 16 columns of 1.875
    // units are 30, which puts the right edge at x 50.
    s.clip = {{-0.5, -0.5}, {15.5, 15.5}};
    image = Render(ImageEntity(s), ImageDef("q.png"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Is(At(*image, 30, 60), 255, 0, 0));
    EXPECT_TRUE(Is(At(*image, 70, 60), 255, 255, 255));
    const mmImage* e = FirstImage();
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->extents.maxX, 50, 1e-9);  // the frame is the clip boundary
}

TEST_F(RasterImages, TheImageEmitsThePictureThenItsFrame) {
    WritePng(In("q.png"), Quadrants(32, 16));
    for (const char* frame : {"1", "0"}) {
        // Drawing the bitmap is not needed: the entity read into db is drawn by hand onto a
        // recording canvas below.
        Render(ImageEntity(ImageSpec{}), ImageDef("q.png") + Groups({{0, "RASTERVARIABLES"}, {70, frame}}), false);
        const mmImage* e = FirstImage();
        ASSERT_TRUE(e);
        // The picture is already there once the drawing is read, before anything is drawn.
        ASSERT_TRUE(e->picture);
        RecordingCanvas rc;
        DrawPass pass(db.blocks, db.glyphs);
        e->Draw(rc, pass, 1, 0, 0);
        using Op = RecordingCanvas::Op;
        ASSERT_EQ(rc.Of(Op::Image).size(), 1u);
        const RecordingCanvas::Shape& img = *rc.Of(Op::Image)[0];
        EXPECT_EQ(img.picture.width, 32u);
        EXPECT_EQ(img.picture.height, 16u);
        // Three corners place the picture, turned or skewed as it may be; the fourth follows from
        // them.
        ASSERT_EQ(img.placed.size(), 3u);
        EXPECT_NEAR(img.placed[0].x, 20, 1e-4);  // top left
        EXPECT_NEAR(img.placed[0].y, 70, 1e-4);
        EXPECT_NEAR(img.placed[1].x, 80, 1e-4);  // top right
        EXPECT_NEAR(img.placed[2].y, 30, 1e-4);  // bottom left
        EXPECT_TRUE(img.clipPoints.empty());
        EXPECT_EQ(rc.Of(Op::Stroke).size(), frame[0] == '1' ? 1u : 0u) << frame;
        if (frame[0] == '1') {
            // The frame comes in a later call than the picture, so it lies on top and is not
            // covered by it.
            EXPECT_GT(rc.Of(Op::Stroke)[0]->call, img.call);
        }
    }
}

TEST_F(RasterImages, FrameHiddenUnlessThePictureIsMissing) {
    WritePng(In("q.png"), Quadrants(32, 16));
    const std::string hidden = Groups({{0, "RASTERVARIABLES"}, {70, "0"}});
    ImageSpec s;
    // This also switches off the frame, which is checked at (20, 50), the middle of its left side.
    s.display = 0;  // the picture not shown: nothing at all
    auto image = Render(ImageEntity(s), ImageDef("q.png") + hidden);
    ASSERT_TRUE(image);
    EXPECT_TRUE(Is(At(*image, 30, 60), 255, 255, 255));
    EXPECT_FALSE(DarkAround(*image, 20, 50));
    // A picture not found draws its frame whatever IMAGEFRAME says.
    image = Render(ImageEntity(ImageSpec{}), ImageDef("missing.png") + hidden);
    ASSERT_TRUE(image);
    EXPECT_TRUE(DarkAround(*image, 20, 50));
    EXPECT_EQ(Notes("not found"), 1u);
}

TEST_F(RasterImages, BrightnessContrastAndFade) {
    WritePng(In("q.png"), Quadrants(32, 16));
    struct Case {
        int brightness, contrast, fade;
        Rgb red, black;  // what the red and the black quarters become
    };
    // Halfway values move halfway: a fade of 50 takes black's 0 to 128 and leaves red's 255 alone.
    // Brightness 75, midway between unchanged at 50 and white at 100, ends at the same numbers.
    const Case cases[] = {
        {50, 50, 0, {255, 0, 0}, {0, 0, 0}},
        {100, 50, 0, {255, 255, 255}, {255, 255, 255}},  // all white
        {0, 50, 0, {0, 0, 0}, {0, 0, 0}},                 // all black
        {50, 0, 0, {128, 128, 128}, {128, 128, 128}},     // no contrast: grey
        {50, 50, 100, {255, 255, 255}, {255, 255, 255}},  // faded into the white background
        {50, 50, 50, {255, 128, 128}, {128, 128, 128}},
        {75, 50, 0, {255, 128, 128}, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        ImageSpec s;
        s.brightness = c.brightness, s.contrast = c.contrast, s.fade = c.fade;
        auto image = Render(ImageEntity(s), ImageDef("q.png"));
        ASSERT_TRUE(image);
        // A tolerance of 3 leaves room for rounding alone; PNG itself loses nothing.
        EXPECT_TRUE(Is(At(*image, 30, 60), c.red.r, c.red.g, c.red.b, 3)) << c.brightness << " " << c.contrast << " " << c.fade;
        EXPECT_TRUE(Is(At(*image, 70, 40), c.black.r, c.black.g, c.black.b, 3)) << c.brightness << " " << c.contrast << " " << c.fade;
    }
}

TEST_F(RasterImages, TransparencyAndBitonalPictures) {
    // A picture whose right half is transparent, over a line across it.
    Pixels p = Quadrants(32, 16);
    // Clears just the alpha byte. The green and black stay stored underneath, so a drawing that
    // ignored alpha would show them.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 16; x < 32; ++x) p.rgba[(y * 32 + x) * 4 + 3] = 0;
    WritePng(In("alpha.png"), p);
    // Crosses the whole picture through its lower half, and comes before the image in the drawing
    // so that the image is drawn over it.
    const std::string line = Line(10, 45, 90, 45);
    ImageSpec s;
    s.display = 7 | 8;
    auto image = Render(line + ImageEntity(s), ImageDef("alpha.png"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(DarkAround(*image, 70, 45));    // the line shows through
    EXPECT_TRUE(Is(At(*image, 70, 60), 255, 255, 255));
    EXPECT_TRUE(Is(At(*image, 30, 60), 255, 0, 0));
    // Transparency off: laid opaque over the background, the line hidden.
    s.display = 7;
    image = Render(line + ImageEntity(s), ImageDef("alpha.png"));
    ASSERT_TRUE(image);
    // The picture's hidden pixels here are black. No dark pixel may be found, so they must come
    // out as the background and not in their stored colour.
    EXPECT_FALSE(DarkAround(*image, 70, 45));
    // A bitonal picture's ink takes the entity's colour (1: red); its paper
    // is left out with transparency on.
    WriteTiff(In("scan.tif"), Quadrants(32, 16), true);
    s.display = 7 | 8;
    s.colour = 1;
    image = Render(line + ImageEntity(s), ImageDef("scan.tif"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Is(At(*image, 30, 60), 255, 0, 0));
    EXPECT_TRUE(DarkAround(*image, 70, 45));
    EXPECT_TRUE(Is(At(*image, 70, 60), 255, 255, 255));
}

TEST_F(RasterImages, MonochromePlottingDrawsThePictureInGreys) {
    WritePng(In("q.png"), Quadrants(32, 16));
    Render(ImageEntity(ImageSpec{}), ImageDef("q.png"), false);
    // Set after the read and before the drawing: the greys are made while drawing, and the picture
    // held in db is the coloured one.
    db.colors = ColorPolicy::Mono;
    auto image = RenderDrawing(db, 220, 220, false);
    ASSERT_TRUE(image);
    // The usual luminance weights: 0.299 * 255 is about 76 for red, 0.587 * 255 about 150 for
    // green, 0.114 * 255 about 29 for blue.
    EXPECT_TRUE(Is(At(*image, 30, 60), 76, 76, 76, 2));   // red's luminance
    EXPECT_TRUE(Is(At(*image, 70, 60), 150, 150, 150, 2));
    EXPECT_TRUE(Is(At(*image, 30, 40), 29, 29, 29, 2));
}

TEST_F(RasterImages, AHugePictureIsDrawnFromItsReducedCopy) {
    // 2000 x 1000 pixels drawn 120 pixels wide: averaged, not sampled.
    Pixels p;
    p.width = 2000, p.height = 1000;
    p.rgba.resize(size_t(2000) * 1000 * 4);
    for (size_t i = 0; i < size_t(2000) * 1000; ++i) {
        // Column plus row, even or odd. Each drawn pixel covers about 17 columns and 12.5 rows,
        // half of them white, so an average comes near 128 where picking single pixels would give
        // 0 or 255.
        const bool on = (i % 2000 + i / 2000) % 2 == 0;  // a checkerboard of single pixels
        for (int k = 0; k < 3; ++k) p.rgba[i * 4 + k] = on ? 255 : 0;
        p.rgba[i * 4 + 3] = 255;
    }
    WritePng(In("check.png"), p);
    ImageSpec s;
    s.width = 2000, s.height = 1000;
    // Smaller steps for the larger picture, 2000 * 0.03 = 60 and 1000 * 0.04 = 40, keep it in the
    // same place as the default one.
    s.ux = 60.0 / 2000, s.vy = 40.0 / 1000;
    auto image = Render(ImageEntity(s), ImageDef("check.png"));
    ASSERT_TRUE(image);
    for (auto xy : {std::pair<double, double>{30, 60}, {50, 50}, {70, 40}})
        EXPECT_TRUE(Is(At(*image, xy.first, xy.second), 128, 128, 128, 8));
}

TEST_F(RasterImages, BadPicturesLeaveTheFrameAndANote) {
    const std::string good = [&] {
        WritePng(In("good.png"), Quadrants(32, 16));
        return ReadBytes(In("good.png"));
    }();
    WriteBytes(In("cut.png"), good.substr(0, good.size() / 2));
    WriteBytes(In("words.png"), "no picture here");
    // A folder whose name looks like a picture's.
    std::filesystem::create_directories(folder / "folder.png");
    struct Case {
        std::string stored;
        const char* note;
    };
    // Each stored path with a piece of the note it must leave.
    const Case cases[] = {{"cut.png", "cut short"},
                          {"words.png", "not a PNG"},
                          {"folder.png", "not a regular file"},
                          {"/dev/zero", "not a regular file"},
                          {"absent.png", "not found"}};
    for (const Case& c : cases) {
        // The good picture beside the bad one draws as ever.
        ImageSpec other;
        // A 10 x 10 unit image with its corner at (5, 5), clear of the bad one. Its red quarter
        // covers x 5..10 and y 10..15, which holds the point (7, 13).
        other.x = 5, other.y = 5, other.ux = 10.0 / 32, other.vy = 10.0 / 16;
        auto image = Render(ImageEntity(ImageSpec{}, "41") + ImageEntity(other, "42"),
                            ImageDef(c.stored, "41") + ImageDef("good.png", "42"));
        ASSERT_TRUE(image) << c.stored;
        // Exactly one, although two of the cases share a note: Render resets db each time, so
        // notes do not add up over the loop. The good picture beside it adds none of this kind.
        EXPECT_EQ(Notes(c.note), 1u) << c.stored;
        EXPECT_TRUE(DarkAround(*image, 20, 50)) << c.stored;   // the frame
        EXPECT_TRUE(Is(At(*image, 30, 60), 255, 255, 255)) << c.stored;   // no picture inside
        EXPECT_TRUE(Is(At(*image, 7, 13), 255, 0, 0)) << c.stored;        // the other image
    }
}

TEST_F(RasterImages, ImagesOfOneFileShareWhatTheyShowAlike) {
    WritePng(In("q.png"), Quadrants(32, 16));
    ImageSpec faded;
    faded.fade = 100;
    // Three entities refer to one definition; the first two are alike and the third differs in its
    // fade alone.
    Render(ImageEntity(ImageSpec{}) + ImageEntity(ImageSpec{}) + ImageEntity(faded), ImageDef("q.png"), false);
    std::vector<const mmImage*> images;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::Image) images.push_back(static_cast<const mmImage*>(e.get()));
    ASSERT_EQ(images.size(), 3u);
    ASSERT_TRUE(images[0]->picture && images[2]->picture);
    // Compares the pointers, not the pixels: images shown alike hold one picture between them, and
    // one with other settings has its own.
    EXPECT_EQ(images[0]->picture, images[1]->picture);
    EXPECT_NE(images[0]->picture, images[2]->picture);
    // The faded one (the file's last, adjusted in place) leaves the others red.
    EXPECT_EQ(images[0]->picture->rgba[0], 255);
    EXPECT_EQ(images[0]->picture->rgba[1], 0);
    // The green byte tells the two apart: fading red into white takes it from 0 to 255, while the
    // red byte is 255 either way.
    EXPECT_EQ(images[2]->picture->rgba[1], 255);
}

TEST_F(RasterImages, AnImageOnALayerThatIsOffReadsNoPicture) {
    WritePng(In("q.png"), Quadrants(32, 16));
    // A negative colour is how DXF marks a layer as off.
    const std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "OFF"}, {70, "0"}, {62, "-7"},
                                       {0, "ENDTAB"}});
    db.ResetDrawing(false, false);
    const std::string path = In("drawing.dxf");
    std::string image = ImageEntity(ImageSpec{});
    // Moves the image from layer 0 to OFF by replacing the first group 8, five characters long.
    // This rests on Groups writing each code and value on a line of its own without padding.
    image.replace(image.find("\n8\n0\n"), 5, "\n8\nOFF\n");
    WriteBytes(path, Dxf(Section("TABLES", layers) + Section("ENTITIES", Frame() + image) +
                         Section("OBJECTS", ImageDef("q.png"))));
    ASSERT_TRUE(ReadDxfFile(db, std::filesystem::path(path).wstring()));
    const mmImage* e = FirstImage();
    ASSERT_TRUE(e);
    // The entity is kept but not visible. Leaving its picture unread is no fault, so no note is
    // made.
    EXPECT_FALSE(e->visible);
    EXPECT_FALSE(e->picture);
    EXPECT_EQ(Notes("IMAGE"), 0u);
}

TEST_F(RasterImages, ADrawingFromMemoryUsesOnlyAnAbsolutePath) {
    WritePng(In("q.png"), Quadrants(32, 16));
    db.ResetDrawing(false, false);
    // Has to be set between the reset and the read, because pictures are looked up while the
    // drawing is read.
    db.fromMemory = true;
    const std::string path = In("drawing.dxf");
    // Both definitions lead to the same existing file, 41 by its bare name and 42 by its full
    // path, so the form of the path alone makes the difference.
    WriteBytes(path, Dxf(Section("ENTITIES", Frame() + ImageEntity(ImageSpec{}, "41") + ImageEntity(ImageSpec{}, "42")) +
                         Section("OBJECTS", ImageDef("q.png", "41") + ImageDef(In("q.png"), "42"))));
    ASSERT_TRUE(ReadDxfFile(db, std::filesystem::path(path).wstring()));
    std::vector<const mmImage*> images;
    for (const EntityPtr& e : db.entities)
        if (e->type == TypeCode::Image) images.push_back(static_cast<const mmImage*>(e.get()));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_FALSE(images[0]->picture);
    EXPECT_TRUE(images[1]->picture);
}

TEST_F(RasterImages, VectorFilesEmbedThePicture) {
    WritePng(In("q.png"), Quadrants(32, 16));
    Render(ImageEntity(ImageSpec{}), ImageDef("q.png"), false);
    VectorOptions o;
    o.width = 1100;
    std::string error;
    const std::string svg = In("out.svg");
    ASSERT_TRUE(WriteVectorFile(db, svg, VectorFormat::Svg, o, error)) << error;
    const std::string text = ReadBytes(svg);
    // One picture of 32 x 16 pixels, painted from its own pixels.
    const size_t image = text.find("<image");
    ASSERT_NE(image, std::string::npos);
    EXPECT_EQ(text.find("<image", image + 1), std::string::npos);
    EXPECT_NE(text.find("width=\"32\"", image), std::string::npos);
    EXPECT_NE(text.find("height=\"16\"", image), std::string::npos);
    EXPECT_NE(text.find("data:image/png;base64", image), std::string::npos);
    // Frame -5..105 on 1100 points (about 10 a unit): the picture's top left
    // corner (20, 70) lands near (250, 350), each of its pixels about 18.75
    // by 25 points, upright.
    const size_t m = text.find("matrix(", image);
    ASSERT_NE(m, std::string::npos);
    // Starting values that would each fail the checks below, should one be left unfilled.
    double a = 0, b = 1, c = 1, d = 0, e = 0, f = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + m, "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &a, &b, &c, &d, &e, &f), 6);
    EXPECT_NEAR(a, 18.75, 0.1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_NEAR(d, 25, 0.1);
    // The picture's shape is held much tighter than its scale: 18.75 / 25 must be 0.75 even where
    // the scale is not exactly 10.
    EXPECT_NEAR(a / d, 0.75, 1e-4);
    EXPECT_NEAR(e, 250, 2);
    EXPECT_NEAR(f, 350, 2);
}

TEST(PictureCanvases, WrappersPassThePictureOn) {
    // Two rows of two pixels, four bytes each: red and green above, blue and black below.
    const uint8_t pixels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
    CanvasImage image;
    // The image refers to the array without owning it, so the array must outlive each use of the
    // image.
    image.picture = {pixels, 2, 2};
    image.topLeft = {0, 10};
    image.topRight = {10, 10};
    image.bottomLeft = {0, 0};
    using Op = RecordingCanvas::Op;
    {
        // A colour policy other than as-is asks for greys; as-is leaves the picture be.
        for (ColorPolicy policy : {ColorPolicy::AsIs, ColorPolicy::Mono, ColorPolicy::Gray}) {
            RecordingCanvas rc;
            ColorPolicyCanvas plotted(rc, policy);
            plotted.Translate(5, 0);
            plotted.DrawImage(image);
            ASSERT_EQ(rc.Of(Op::Image).size(), 1u);
            const RecordingCanvas::Shape& s = *rc.Of(Op::Image)[0];
            EXPECT_EQ(s.gray, policy != ColorPolicy::AsIs);
            // Compares addresses: the wrapper hands on the caller's pixels and leaves making the
            // greys to the canvas that draws them.
            EXPECT_EQ(s.picture.rgba, pixels);
            EXPECT_EQ(s.placed[0].x, 5);   // placed under the transform
            EXPECT_EQ(s.placed[1].x, 15);
        }
    }
    {
        // A region adds its outline as one more clip, where the picture's
        // corners were emitted (here the inner canvas is scaled by 2).
        RecordingCanvas rc;
        uint64_t work = 0;
        // The region is given in the inner canvas's units, before any scaling. The scale that
        // follows moves the picture's right corner from 10 to 20 but leaves the region's edge at
        // 8.
        RegionClipCanvas clipped(rc, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, work);
        clipped.Scale(2, 2);
        clipped.DrawImage(image);
        ASSERT_EQ(rc.Of(Op::Image).size(), 1u);
        const RecordingCanvas::Shape& s = *rc.Of(Op::Image)[0];
        ASSERT_EQ(s.clipPoints.size(), 1u);
        EXPECT_FALSE(s.clipOutside[0]);
        ASSERT_EQ(s.clipPoints[0].size(), 4u);
        double maxX = 0;
        for (const auto& p : s.clipPoints[0]) maxX = std::max(maxX, p.x);
        EXPECT_EQ(maxX, 8);  // where it lands: the region as given
        EXPECT_EQ(s.placed[1].x, 20);
        // The clipping adds what it did to the caller's counter, which started at 0.
        EXPECT_GT(work, 0u);
    }
    {
        // Measuring takes the picture's corners, or its first clip that keeps an inside.
        uint64_t work = 0;
        MeasuringCanvas m(nullptr, work);
        m.DrawImage(image);
        EXPECT_EQ(m.Bounds().minX, 0);
        EXPECT_EQ(m.Bounds().maxX, 10);
        EXPECT_EQ(m.Bounds().maxY, 10);
        const CanvasPoint loop[3] = {{2, 2}, {4, 2}, {2, 4}};
        const size_t ends = 3;
        // One loop, whose points end before index 3, keeping the inside. The image takes pointers
        // to these locals, so it must not be drawn with this clip after the block ends.
        const PictureClip clip{loop, &ends, 1, false};
        image.clips = &clip;
        image.clipCount = 1;
        MeasuringCanvas cut(nullptr, work);
        cut.DrawImage(image);
        // The bounds shrink from the picture's 0..10 to those of the triangle.
        EXPECT_EQ(cut.Bounds().maxX, 4);
        EXPECT_EQ(cut.Bounds().minY, 2);
    }
}

#ifdef PV_CLI_FILE
TEST_F(RasterImages, TheCommandReadingStandardInputLooksNowhereBesideIt) {
    // The drawing refers to its picture by a bare name: found beside the
    // file, not for the same bytes on standard input (its copy lies elsewhere).
    WritePng(In("q.png"), Quadrants(32, 16));
    const std::string dxf = In("drawing.dxf");
    WriteBytes(dxf, Dxf(Section("ENTITIES", Frame() + ImageEntity(ImageSpec{})) + Section("OBJECTS", ImageDef("q.png"))));
    // Gives 1 for red, 0 for another colour and -1 when the file cannot be read, so an unreadable
    // result is not taken for a missing picture.
    auto redAtTopLeft = [&](const std::string& png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
        // Drawing point (30, 60) of the frame -5..105 at 220 pixels.
        const size_t at = (size_t(90) * image.width + 70) * 3;
        return rgb[at] == 255 && rgb[at + 1] == 0 && rgb[at + 2] == 0 ? 1 : 0;
    };
    const std::string cli = PV_CLI_FILE;
    // The quotes keep paths with spaces in one piece for the shell.
    ASSERT_EQ(std::system(("'" + cli + "' --width 220 -o '" + In("file.png") + "' '" + dxf + "'").c_str()), 0);
    // The command still has to end with 0 here: a picture that is not found does not make it fail.
    ASSERT_EQ(std::system(("'" + cli + "' --width 220 -o '" + In("stdin.png") + "' - < '" + dxf + "'").c_str()), 0);
    EXPECT_EQ(redAtTopLeft(In("file.png")), 1);
    EXPECT_EQ(redAtTopLeft(In("stdin.png")), 0);
}
#endif
