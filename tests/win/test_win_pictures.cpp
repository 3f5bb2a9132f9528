// The pictures of raster images read through the Windows Imaging Component,
// and a drawing's image drawn with its picture by the DLL's renderer.
#include "WinTestUtil.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/mmImage.h"
#include "platform/PictureFile.h"
#include "render/Bitmap.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// 4 x 2 pixels, RGBA: red red green green / blue blue black transparent.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f, 0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x01, 0x73,
    0x52, 0x47, 0x42, 0x00, 0xae, 0xce, 0x1c, 0xe9, 0x00, 0x00, 0x00, 0x1b, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x45,
    0xc6, 0xb1, 0x01, 0x00, 0x00, 0x08, 0xc3, 0x20, 0xf2, 0xff, 0xd1, 0x75, 0x94, 0x89, 0xc6, 0xa0, 0x01, 0xb1, 0x2f,
    0x1d, 0x72, 0x03, 0x05, 0x01, 0xe1, 0x04, 0x21, 0x7a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
    0x60, 0x82};

// Appends the low byte first, as BMP headers need: 0x1234 becomes 34 12. The result does not
// depend on the byte order of the machine.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
// The low half goes first, so all four bytes come out in little-endian order: 54 becomes 36 00 00
// 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 24-bit BMP of four blocks: red top left, green top right, blue bottom
// left, black bottom right.
std::string Bmp(uint32_t w, uint32_t h) {
    // BMP rows are padded to a multiple of 4 bytes, and the integer division rounds up: 3 pixels
    // take 9 bytes and a stride of 12, 8 pixels take 24 and need no padding.
    const uint32_t stride = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    // The two headers take 14 + 40 = 54 bytes, so an 8 x 4 picture makes a file of 54 + 24 * 4 =
    // 150 bytes.
    Put32(s, 54 + stride * h);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, w);
    // A positive height means that the rows are stored bottom up, which the loop below has to
    // follow.
    Put32(s, h);
    Put16(s, 1);
    Put16(s, 24);
    for (int k = 0; k < 6; ++k) Put32(s, 0);
    // Here y counts from the top and runs from h - 1 down to 0. The test comes before the
    // decrement, so the unsigned counter ends the loop without needing a negative value.
    for (uint32_t y = h; y-- > 0;) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            // Pixels are stored blue, green, red. In the bottom right block none of the three
            // conditions holds, which leaves it black.
            s += char(!right && bottom ? 255 : 0);   // blue
            s += char(right && !bottom ? 255 : 0);   // green
            s += char(!right && !bottom ? 255 : 0);  // red
        }
        for (uint32_t k = w * 3; k < stride; ++k) s += '\0';
    }
    return s;
}

// Rows are counted from the top and follow each other without padding: in a picture 4 wide, pixel
// (2, 1) starts at byte (4 + 2) * 4 = 24. Nothing checks the range, so the tests assert the size
// first.
const uint8_t* At(const Picture& p, uint32_t x, uint32_t y) { return p.rgba.data() + (size_t(y) * p.width + x) * 4; }

// The default pixel limit is far above the test pictures, so they are reduced only when a test
// passes a smaller one.
PictureRead Read(const std::wstring& path, Picture& p, uint64_t maxPixels = 100000000) {
    PictureLimits limits;
    limits.maxPixels = maxPixels;
    limits.work = 1 << 24;
    return ReadPictureFile(path, limits, p);
}

}  // namespace

TEST(WicPictures, PngAndBmpReadTheirPixels) {
    const std::wstring dir = ScratchFolder(L"pv_wic");
    // The length is given explicitly because the data holds zero bytes, at which a plain C string
    // would end.
    WriteBytes(dir + L"\\q.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    Picture p;
    ASSERT_EQ(Read(dir + L"\\q.png", p), PictureRead::Read);
    ASSERT_EQ(p.width, 4u);
    ASSERT_EQ(p.height, 2u);
    EXPECT_EQ(At(p, 0, 0)[0], 255);
    EXPECT_EQ(At(p, 0, 0)[1], 0);
    EXPECT_EQ(At(p, 2, 0)[1], 255);
    EXPECT_EQ(At(p, 0, 1)[2], 255);
    // Black and transparent differ here only by alpha, so the fourth byte is what tells them
    // apart.
    EXPECT_EQ(At(p, 2, 1)[3], 255);
    EXPECT_EQ(At(p, 3, 1)[3], 0);

    WriteBytes(dir + L"\\q.bmp", Bmp(8, 4));
    ASSERT_EQ(Read(dir + L"\\q.bmp", p), PictureRead::Read);
    ASSERT_EQ(p.width, 8u);
    EXPECT_EQ(At(p, 1, 0)[0], 255);
    EXPECT_EQ(At(p, 6, 0)[1], 255);
    EXPECT_EQ(At(p, 1, 3)[2], 255);
    EXPECT_EQ(At(p, 6, 3)[0], 0);
    // Reduced to every 4th row and column: 64 x 32 into 200 pixels.
    WriteBytes(dir + L"\\big.bmp", Bmp(64, 32));
    // The full 2048 pixels exceed 200, and so do the 512 left by every 2nd row and column; every
    // 4th leaves 16 x 8 = 128. The source width still reports 64.
    ASSERT_EQ(Read(dir + L"\\big.bmp", p, 200), PictureRead::Read);
    EXPECT_EQ(p.width, 16u);
    EXPECT_EQ(p.height, 8u);
    EXPECT_EQ(p.sourceWidth, 64u);
    EXPECT_EQ(At(p, 1, 1)[0], 255);
    EXPECT_EQ(At(p, 14, 6)[0], 0);
}

TEST(WicPictures, BadFilesAreRefused) {
    const std::wstring dir = ScratchFolder(L"pv_wic_bad");
    Picture p;
    WriteBytes(dir + L"\\words.png", "no picture here");
    // The content decides, not the extension.
    EXPECT_EQ(Read(dir + L"\\words.png", p), PictureRead::NotPicture);
    EXPECT_EQ(Read(dir, p), PictureRead::NotRegular);
    EXPECT_EQ(Read(dir + L"\\none.png", p), PictureRead::NotFound);
    // The whole file would be 54 + 192 * 32 = 6198 bytes. The cut keeps both headers but less than
    // two rows of pixels.
    WriteBytes(dir + L"\\cut.bmp", Bmp(64, 32).substr(0, 400));
    // Which failure is reported is left open; what matters is that no partial pixels remain in p.
    EXPECT_NE(Read(dir + L"\\cut.bmp", p), PictureRead::Read);
    EXPECT_TRUE(p.rgba.empty());
}

TEST(WicPictures, AnImageDrawsItsPictureBesideTheDrawing) {
    const std::wstring dir = ScratchFolder(L"pv_wic_dxf");
    WriteBytes(dir + L"\\q.bmp", Bmp(8, 4));
    auto g = [](int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; };
    // The vectors of 10 units per pixel and the size of 8 x 4 pixels give the 80 x 40 frame.
    // Handle 40 ties the image to its definition, which follows later in the file and names a
    // folder other than the drawing's, so the picture must be found by its file name.
    const std::string dxf = g(0, "SECTION") + g(2, "ENTITIES") + g(0, "IMAGE") + g(8, "0") + g(10, "0") + g(20, "0") +
                            g(11, "10") + g(21, "0") + g(12, "0") + g(22, "10") + g(13, "8") + g(23, "4") + g(340, "40") +
                            g(70, "7") + g(0, "ENDSEC") + g(0, "SECTION") + g(2, "OBJECTS") + g(0, "IMAGEDEF") +
                            g(5, "40") + g(1, "C:\\elsewhere\\q.bmp") + g(0, "ENDSEC") + g(0, "EOF");
    WriteBytes(dir + L"\\a.dxf", dxf);
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, dir + L"\\a.dxf"));
    ASSERT_EQ(db.entities.size(), 1u);
    // The cast is unchecked and relies on the IMAGE being the one entity in the file.
    const auto* image = static_cast<const mmImage*>(db.entities[0].get());
    ASSERT_TRUE(image->picture);
    auto bitmap = RenderDrawing(db, 200, 0, false);
    ASSERT_TRUE(bitmap);
    // The frame of 80 x 40 units fills the image within its 5% margins: the
    // top left quarter red, the bottom right black.
    const uint8_t* topLeft = bitmap->PixelFromTop(bitmap->width / 4, bitmap->height / 4);
    const uint8_t* bottomRight = bitmap->PixelFromTop(bitmap->width * 3 / 4, bitmap->height * 3 / 4);
    // Bitmap pixels are in blue, green, red order, so red is index 2 here but index 0 in a
    // Picture.
    EXPECT_EQ(topLeft[2], 255);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_LT(bottomRight[0] + bottomRight[1] + bottomRight[2], 30);
}
