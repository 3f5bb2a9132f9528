// The command's image formats (PNG, BMP, JPEG, TIFF, WebP), chosen by the
// output's extension or --format, with their resolution, transparency and
// quality, read back through the formats' own libraries.
#include "tests/CliHarness.h"
#ifdef PV_CLI_FILE

#include <jpeglib.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace {

using namespace clitest;
class CliFormatsTest : public CliHarness {};

// A red and a blue filled square, which lossy formats keep recognisable.
const char kSolidsDxf[] =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nSOLID\n  8\n0\n 62\n1\n 10\n0\n 20\n0\n 11\n40\n 21\n0\n 12\n0\n 22\n40\n 13\n40\n 23\n40\n"
    "  0\nSOLID\n  8\n0\n 62\n5\n 10\n60\n 20\n0\n 11\n100\n 21\n0\n 12\n60\n 22\n40\n 13\n100\n 23\n40\n"
    "  0\nENDSEC\n  0\nEOF\n";

// An image read back: RGBA, top-down, with the resolution its file gives.
struct Image {
    int width = 0, height = 0;
    bool alpha = false;
    double dpi = 0;
    std::vector<uint8_t> rgba;
    size_t Count(uint8_t r, uint8_t g, uint8_t b) const {
        size_t n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            n += rgba[i] == r && rgba[i + 1] == g && rgba[i + 2] == b && rgba[i + 3] == 255;
        return n;
    }
    // Counts the fully transparent pixels. Alpha is the fourth byte of a pixel, hence the start at
    // 3; partly transparent edge pixels are left out.
    size_t Clear() const {
        size_t n = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) n += rgba[i] == 0;
        return n;
    }
};

// Reads four bytes, highest first, as PNG stores its numbers. The cast to uint8_t comes before the
// widening because a signed char of 0x80 or more would fill the upper bits with ones. The caller
// makes sure that at + 3 is inside the string.
uint32_t Big32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

bool ReadAnyPng(const std::string& bytes, Image& image) {
    Png png;
    if (!ReadPng(bytes, png)) return false;
    image.width = int(png.width);
    image.height = int(png.height);
    image.alpha = png.alpha;
    image.rgba = png.rgba;
    const size_t at = bytes.find("pHYs");
    // After the four letters of the chunk's name come the horizontal and the vertical density,
    // four bytes each, then the unit at offset 12, where 1 means per metre. Pixels per metre times
    // 0.0254 gives dots per inch: 11811 becomes 299.9994. Without the chunk or with another unit
    // dpi stays 0.
    if (at != std::string::npos && at + 12 < bytes.size() && bytes[at + 12] == 1)
        image.dpi = Big32(bytes, at + 4) * 0.0254;
    return true;
}

bool ReadJpeg(const std::string& bytes, Image& image) {
    jpeg_decompress_struct d;
    jpeg_error_mgr errors;
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    // The decoder reads straight from `bytes`, which must therefore live until the decompressor is
    // destroyed.
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // An extension of libjpeg-turbo that fills the fourth byte with 255, giving the same four-byte
    // layout as the other readers. It must stand after jpeg_read_header, which sets the default
    // colour space, and before jpeg_start_decompress, which fixes the output size and format.
    d.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&d);
    image.width = int(d.output_width);
    image.height = int(d.output_height);
    // Unit 1 is dots per inch; other units leave the resolution at 0.
    image.dpi = d.density_unit == 1 ? d.X_density : 0;
    image.rgba.resize(size_t(image.width) * image.height * 4);
    while (d.output_scanline < d.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the target row is worked out anew on
        // each pass.
        JSAMPROW row = image.rgba.data() + size_t(d.output_scanline) * image.width * 4;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

bool ReadTiff(const fs::path& path, Image& image) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return false;
    uint32_t w = 0, h = 0;
    uint16_t samples = 0, unit = 0;
    float xres = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // A missing tag makes TIFFGetField return 0, and the resolution is taken only when it is given
    // per inch.
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) &&
        unit == RESUNIT_INCH)
        image.dpi = xres;
    image.width = int(w);
    image.height = int(h);
    image.alpha = samples == 4;
    std::vector<uint32_t> raster(size_t(w) * h);
    // The top-left orientation puts the first row of the image first in the raster, as the other
    // readers have it. Each pixel comes packed in one 32-bit value, which the TIFFGet macros below
    // take apart.
    const bool ok = TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(tiff);
    image.rgba.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        image.rgba[4 * i] = uint8_t(TIFFGetR(raster[i]));
        image.rgba[4 * i + 1] = uint8_t(TIFFGetG(raster[i]));
        image.rgba[4 * i + 2] = uint8_t(TIFFGetB(raster[i]));
        image.rgba[4 * i + 3] = uint8_t(TIFFGetA(raster[i]));
    }
    return ok;
}

bool ReadWebp(const std::string& bytes, Image& image) {
    WebPBitstreamFeatures features;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Asked before decoding, because WebPDecodeRGBA gives four channels whether or not the file
    // has alpha.
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return false;
    image.alpha = features.has_alpha != 0;
    uint8_t* rgba = WebPDecodeRGBA(data, bytes.size(), &image.width, &image.height);
    if (!rgba) return false;
    image.rgba.assign(rgba, rgba + size_t(image.width) * image.height * 4);
    // The buffer belongs to libwebp's allocator, so it is copied and then released with WebPFree.
    WebPFree(rgba);
    return true;
}

// Chooses the reader by the extension, in lower case only; other names, .bmp among them, give
// false. TIFF is opened by its path, the rest are decoded from the bytes.
bool ReadImage(const fs::path& path, Image& image) {
    const std::string bytes = Slurp(path);
    const std::string ext = path.extension().string();
    if (ext == ".png") return ReadAnyPng(bytes, image);
    if (ext == ".jpg" || ext == ".jpeg") return ReadJpeg(bytes, image);
    if (ext == ".tif" || ext == ".tiff") return ReadTiff(path, image);
    if (ext == ".webp") return ReadWebp(bytes, image);
    return false;
}

// Near a colour, for the lossy formats.
size_t CountNear(const Image& image, int r, int g, int b) {
    size_t n = 0;
    // The differences of the three channels are added and must stay under 60; alpha is ignored.
    // Against pure red, 250,10,8 differs by 5 + 10 + 8 = 23 and counts, while 255,70,0 differs by
    // 70 and does not.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        n += std::abs(image.rgba[i] - r) + std::abs(image.rgba[i + 1] - g) + std::abs(image.rgba[i + 2] - b) < 60;
    return n;
}

}  // namespace

TEST_F(CliFormatsTest, EachFormatHoldsTheDrawingAndItsResolution) {
    Write("a.dxf", kSolidsDxf);
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".webp"}) {
        const std::string output = std::string("out") + ext;
        std::string out, err;
        ASSERT_EQ(Run("a.dxf -o " + output + " --width 300 --dpi 300", out, err), 0) << ext << "\n" << err;
        Image image;
        ASSERT_TRUE(ReadImage(dir_ / output, image)) << ext;
        EXPECT_EQ(image.width, 300) << ext;
        // The squares span 100 by 40 units, which at 300 pixels across is 120 high without a
        // margin.
        EXPECT_GT(image.height, 100) << ext;
        // The red and the blue square, on white.
        EXPECT_GT(CountNear(image, 255, 0, 0), 200u) << ext;
        EXPECT_GT(CountNear(image, 0, 0, 255), 200u) << ext;
        EXPECT_GT(CountNear(image, 255, 255, 255), size_t(image.width * image.height / 4)) << ext;
        if (std::string(ext) != ".webp") {  // WebP has no field for it
            // The tolerance allows for formats that round the density, as PNG does to whole pixels
            // per metre.
            EXPECT_NEAR(image.dpi, 300, 0.5) << ext;
        }
    }
    // Without --dpi no resolution is claimed.
    std::string out, err;
    ASSERT_EQ(Run("a.dxf -o plain.png --width 300", out, err), 0) << err;
    // The name of the density chunk must not occur in the file at all, which is stricter than
    // reading a dpi of 0.
    EXPECT_EQ(Slurp(dir_ / "plain.png").find("pHYs"), std::string::npos);
}

TEST_F(CliFormatsTest, FormatNamesAndExtensionsChooseTheFormat) {
    Write("a.dxf", kSolidsDxf);
    Write("b.dxf", kLayersDxf);
    std::string out, err;
    ASSERT_EQ(Run("a.dxf b.dxf --format jpeg --output-dir j --width 100", out, err), 0) << err;
    // Checked by the first bytes, since the extension alone would not show what was written. The
    // names also show that jpeg is saved as .jpg and, below, tiff as .tif.
    EXPECT_EQ(Slurp(dir_ / "j/a.jpg").substr(0, 3), "\xff\xd8\xff");
    ASSERT_EQ(Run("a.dxf b.dxf --format tiff -o t/ --width 100", out, err), 0) << err;
    // The length is given because the signature ends in a zero byte, at which a plain C string
    // would stop.
    EXPECT_EQ(Slurp(dir_ / "t/b.tif").substr(0, 4), std::string("II*\0", 4));
    // With "-" as the output the image itself arrives on stdout, so `out` holds binary data. Bytes
    // 4 to 7, between the two marks checked, are the RIFF size.
    ASSERT_EQ(Run("a.dxf --format webp -o - --width 100", out, err), 0) << err;
    EXPECT_EQ(out.substr(0, 4), "RIFF");
    EXPECT_EQ(out.substr(8, 4), "WEBP");
    ASSERT_EQ(Run("a.dxf -o x.PNG --format bmp --width 100", out, err), 0) << err;  // --format wins
    EXPECT_EQ(Slurp(dir_ / "x.PNG").substr(0, 2), "BM");
    EXPECT_EQ(Run("a.dxf --format gif", out, err), 2);
    EXPECT_NE(err.find("not one of png, bmp, jpeg, tiff, webp, svg or pdf"), std::string::npos) << err;
}

TEST_F(CliFormatsTest, QualityAndTransparency) {
    Write("a.dxf", kSolidsDxf);
    std::string out, err;
    for (const char* ext : {".jpg", ".webp"}) {
        ASSERT_EQ(Run(std::string("a.dxf -o low") + ext + " --quality 5 --width 400", out, err), 0) << err;
        ASSERT_EQ(Run(std::string("a.dxf -o high") + ext + " --quality 100 --width 400", out, err), 0) << err;
        // Only the order of the sizes is checked, not their values, which depend on the encoder.
        EXPECT_LT(Slurp(dir_ / (std::string("low") + ext)).size(), Slurp(dir_ / (std::string("high") + ext)).size())
            << ext;
    }
    // Quality is refused for a format that is not lossy, and for JPEG when it is 0.
    EXPECT_EQ(Run("a.dxf -o x.png --quality 50", out, err), 2);
    EXPECT_EQ(Run("a.dxf -o x.jpg --quality 0", out, err), 2);
    // Transparent where the background shows, in every format with alpha.
    for (const char* ext : {".png", ".tif", ".webp"}) {
        const std::string output = std::string("clear") + ext;
        ASSERT_EQ(Run("a.dxf -o " + output + " --transparent --width 200", out, err), 0) << err;
        Image image;
        ASSERT_TRUE(ReadImage(dir_ / output, image)) << ext;
        EXPECT_TRUE(image.alpha) << ext;
        EXPECT_GT(image.Clear(), size_t(image.width * image.height / 4)) << ext;
        // The squares must stay visible, so an image that is transparent throughout does not pass.
        EXPECT_GT(CountNear(image, 255, 0, 0), 100u) << ext;
    }
    EXPECT_EQ(Run("a.dxf -o x.jpg --transparent", out, err), 2);
    EXPECT_NE(err.find("jpg has no transparency"), std::string::npos) << err;
}

TEST_F(CliFormatsTest, ImagesTooLargeForAFormatAreNotMade) {
    Write("a.dxf", kSolidsDxf);
    std::string out, err;
    // One pixel over WebP's limit of 16383 a side. The height of 10 keeps the pixel count small,
    // so it is the side that is refused. The exit code is 11, apart from the 2 of bad options.
    EXPECT_EQ(Run("a.dxf -o big.webp --width 16384 --height 10", out, err), 11) << err;
    EXPECT_NE(err.find("at most 16383"), std::string::npos) << err;
    // The refusal must leave no file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir_ / "big.webp"));
}
#endif
