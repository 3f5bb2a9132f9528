// Does what the image viewer does with the plug-in: loads Plotvane.dll, finds
// the exports by name, converts drawings with option strings, checks the
// packed DIB it gets back, frees the block. Ends with "N passed, N failed".
//
//   plotvane_host.exe <Plotvane.dll> <sample.dxf> [--corpus DIR] [--out DIR] [--reference BMP]
//
// The reference is the Linux build's BMP of the sample at 640 x 480 on
// white; the Wine image must match it within the stated tolerance.
#include "tests/dwg/DwgFixture.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using ReadFn = HGLOBAL(__cdecl*)(const char*, char*);
using InfoFn = int(__cdecl*)(char*, char*);
using OptionsFn = int(__cdecl*)(HWND, const char*);

// Plain ints are enough: Check alone changes them, and it runs on the main thread. The watcher
// thread touches only the two atomics.
int g_passed = 0, g_failed = 0;

// Counts a failure and carries on, so a caller must still test a pointer or image itself before
// using it. main turns the failed count into the exit code.
void Check(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
}

// Unix paths (as the test script passes them) as Wine's Z: drive paths.
std::string WindowsPath(std::string p) {
    // Only a path starting with a slash gets the drive: "/tmp/a.dxf" becomes "Z:\tmp\a.dxf". A
    // relative path, or one with a drive already, just has its slashes turned.
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// A converted or loaded picture: the header and the pixel rows exactly as a DIB stores them,
// bottom row first and padded. Until ok is true, bits may be empty even though header is filled
// in, so test ok before calling Pixel.
struct Image {
    bool ok = false;
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    size_t blockSize = 0;
    // Rows are padded to whole 32-bit words. For a width of 5: 120 bits + 31 = 151, divided by 32
    // gives 4 words, so 16 bytes for 15 bytes of pixels.
    int Stride() const { return ((header.biWidth * 24 + 31) / 32) * 4; }
    // Gives 0xRRGGBB from the stored order blue, green, red. There is no range check: x and y must
    // lie inside the image. In an image 480 high, y = 0 reads stored row 479.
    uint32_t Pixel(int x, int y) const {  // y from the top
        const uint8_t* p = &bits[size_t(header.biHeight - 1 - y) * Stride() + size_t(x) * 3];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
};

// Copies the packed DIB out of the block and frees it, as the viewer does.
Image TakeDib(HGLOBAL block) {
    Image img;
    // A null block gives an image with ok false and counts nothing here; the caller's own check
    // reports the failed conversion.
    if (!block) return img;
    // GlobalSize may report more than was asked for when the block was allocated, so sizes are
    // compared with >= and never for equality.
    img.blockSize = GlobalSize(block);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (p && img.blockSize >= sizeof(BITMAPINFOHEADER)) {
        std::memcpy(&img.header, p, sizeof img.header);
        const size_t stride = size_t(img.Stride());
        // A height of zero or less counts as no rows; converting a negative one to size_t would
        // give a huge number. The test below then refuses it.
        const size_t need = stride * size_t(img.header.biHeight > 0 ? img.header.biHeight : 0);
        // The header takes 40 bytes and a 24-bit DIB without colour table has its rows right after
        // it, hence p + 40. The rows are copied only once the block is known to hold them all.
        if (img.header.biSize == 40 && img.header.biBitCount == 24 && img.header.biHeight > 0 &&
            img.blockSize >= 40 + need) {
            img.bits.assign(p + 40, p + 40 + need);
            img.ok = true;
        }
    }
    GlobalUnlock(block);
    // The copy must be finished by now, since p is valid only while the block is locked.
    // GlobalFree returns null on success and the handle itself on failure.
    Check(GlobalFree(block) == nullptr, "the block is freed");
    return img;
}

// A width or height of 0 means "not fixed by the options" and skips that comparison.
void CheckHeader(const Image& img, const std::string& name, int width, int height) {
    const BITMAPINFOHEADER& h = img.header;
    Check(img.ok, name + ": packed 24-bit DIB");
    // Without a valid DIB the fields below mean nothing, so one failure is reported instead of a
    // row of them.
    if (!img.ok) return;
    Check(h.biSize == 40 && h.biPlanes == 1 && h.biCompression == BI_RGB && h.biClrUsed == 0, name + ": header fields");
    if (width > 0) Check(h.biWidth == width, name + ": width " + std::to_string(h.biWidth));
    if (height > 0) Check(h.biHeight == height, name + ": height " + std::to_string(h.biHeight));
    // The plug-in has to fill in biSizeImage, although the format allows 0 for uncompressed
    // images. At 640 x 480 the stride is 1920, so 921600 is expected.
    const DWORD size = DWORD(img.Stride()) * DWORD(h.biHeight);
    Check(h.biSizeImage == size, name + ": image size " + std::to_string(h.biSizeImage));
    Check(img.blockSize >= 40 + size, name + ": block holds header and rows");
}

// Counts pixels that are not exactly the background, so faint smoothed edges count as well.
// Callers test ok first, because Pixel reads bits.
size_t Inked(const Image& img, uint32_t background) {
    size_t n = 0;
    for (int y = 0; y < img.header.biHeight; ++y)
        for (int x = 0; x < img.header.biWidth; ++x) n += img.Pixel(x, y) != background;
    return n;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail to reach the disk only then.
    return (std::fclose(f) == 0) && ok;
}

// A file that cannot be opened and an empty one both give an empty string, which main takes as
// "not there" and skips.
std::string ReadBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

bool SameImage(const Image& a, const Image& b) {
    // Two failed conversions are not equal: both must be ok. The whole header is compared,
    // resolution fields included, and the rows with their padding bytes.
    return a.ok && b.ok && std::memcmp(&a.header, &b.header, sizeof a.header) == 0 && a.bits == b.bits;
}

// DWG bytes saved under a .dxf name convert through ReadDXF to the image
// ReadDWG makes of the same bytes under a .dwg name.
void CheckDwgNamedDxf(ReadFn readDxf, ReadFn readDwg, const std::string& name, const std::string& bytes,
                      const char* options, bool inked) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so the names are appended directly.
    const std::string asDxf = std::string(temp) + "pv_host_dwg_named.dxf", asDwg = std::string(temp) + "pv_host_dwg.dwg";
    if (!WriteBytes(asDxf, bytes) || !WriteBytes(asDwg, bytes)) {
        Check(false, name + ": temporary files written");
        return;
    }
    // Each call needs its own copy of the options: the plug-in writes its message into the same
    // buffer, so a used one no longer holds them.
    char m1[256], m2[256];
    std::strcpy(m1, options);
    std::strcpy(m2, options);
    Image byDxf = TakeDib(readDxf(asDxf.c_str(), m1));
    Image byDwg = TakeDib(readDwg(asDwg.c_str(), m2));
    CheckHeader(byDxf, name + " as .dxf through ReadDXF", 0, 0);
    // An empty buffer after the call is the sign of success; a failed conversion leaves its
    // message there.
    Check(m1[0] == 0, name + " as .dxf: message buffer emptied (\"" + std::string(m1) + "\")");
    Check(SameImage(byDxf, byDwg), name + " as .dxf: the image ReadDWG makes of it as .dwg");
    if (inked && byDxf.ok) Check(Inked(byDxf, 0xFFFFFF) > 100, name + " as .dxf: inked");
    DeleteFileA(asDxf.c_str());
    DeleteFileA(asDwg.c_str());
}

// Files that give no image, through ReadDWG and ReadDXF: each says why
// (no drawing, a release not read, a damaged file of a release read).
void CheckFailureMessages(ReadFn readDxf, ReadFn readDwg) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path = std::string(temp) + "pv_host_refused.dwg";
    const struct {
        const char* name;
        // The PNG bytes contain zeros, so that case passes its length: 8 of signature, 4 of chunk
        // length, 4 of "IHDR", 16 in all. Built from the literal alone, the string would end at
        // the first zero.
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a PNG image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "Not a DXF or DWG file: it looks like a PNG image"},
        {"R12 DWG", "AC1009 an R12 file", "DWG file versions <R13 are not supported at this moment!"},
        {"AC1040 DWG", "AC1040 a later release", "DWG file version AC1040 is not supported at this moment!"},
        {"damaged R2007 DWG", "AC1021" + std::string(200, '\0'), "Error reading DWG file!"},
    };
    for (const auto& c : cases) {
        if (!WriteBytes(path, c.bytes)) {
            Check(false, "refused file written");
            continue;
        }
        // Both exports must give the same message for the same bytes, although the file is named
        // .dwg. main calls this even when an export was not found, hence the null test.
        for (ReadFn read : {readDwg, readDxf}) {
            if (!read) continue;
            char m[256] = "w=64;";
            HGLOBAL block = read(path.c_str(), m);
            Check(block == nullptr && std::strcmp(m, c.message) == 0,
                  std::string(read == readDwg ? "ReadDWG" : "ReadDXF") + " of " + c.name + ": \"" + m + "\"");
            // Reached with a block only when a file that should be refused was converted; the
            // check has failed by then.
            if (block) GlobalFree(block);
        }
    }
    DeleteFileA(path.c_str());
}

bool WriteBmp(const std::string& path, const Image& img) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    BITMAPFILEHEADER fh{};
    // Stored low byte first, this puts the letters "BM" at the start of the file.
    fh.bfType = 0x4D42;
    // 14 + 40 = 54, where the rows begin. They go out unchanged, because a BMP file keeps the same
    // bottom-up, padded layout as the DIB.
    fh.bfOffBits = sizeof fh + 40;
    fh.bfSize = DWORD(fh.bfOffBits + img.bits.size());
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&img.header, 40, 1, f);
    std::fwrite(img.bits.data(), 1, img.bits.size(), f);
    return std::fclose(f) == 0;
}

Image ReadBmp(const std::string& path) {
    Image img;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return img;
    BITMAPFILEHEADER fh{};
    // The limits keep a damaged header from asking for an enormous buffer: the largest size let
    // through needs about 1.2 GB. Top-down files, with a negative height, are refused because
    // Pixel expects the bottom row first.
    if (std::fread(&fh, sizeof fh, 1, f) == 1 && std::fread(&img.header, 40, 1, f) == 1 &&
        img.header.biBitCount == 24 && img.header.biHeight > 0 && img.header.biWidth > 0 &&
        img.header.biWidth < 20000 && img.header.biHeight < 20000) {
        img.bits.resize(size_t(img.Stride()) * size_t(img.header.biHeight));
        // The rows are found by the offset in the file header, as a longer info header or other
        // data may lie between.
        std::fseek(f, long(fh.bfOffBits), SEEK_SET);
        // A file cut short leaves ok false.
        img.ok = std::fread(img.bits.data(), 1, img.bits.size(), f) == img.bits.size();
    }
    std::fclose(f);
    return img;
}

// Closes the daily notice whenever one shows, as a user would; under a
// display-less Wine it cannot show at all.
std::atomic<bool> g_stop{false};
std::atomic<int> g_noticesClosed{0};
void CloseNotices() {
    while (!g_stop) {
        // "#32770" is the window class of standard Windows dialogs; with the title it singles out
        // the notice.
        HWND notice = FindWindowW(L"#32770", L"Plotvane Plug-In");
        if (notice) {
            // Posted, not sent, so this thread does not wait for the dialog to handle it. IDOK
            // acts like a press of the OK button.
            PostMessageW(notice, WM_COMMAND, IDOK, 0);
            ++g_noticesClosed;
        }
        // Keeps the loop from using a whole processor, and lets main's join return soon after
        // g_stop is set.
        Sleep(20);
    }
}

}  // namespace

// Returns 0 when every check passed, 1 when one failed or the DLL did not load, and 2 for a wrong
// command line.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s Plotvane.dll sample.dxf [--corpus DIR] [--out DIR] [--reference BMP]\n", argv[0]);
        return 2;
    }
    std::string dllPath = WindowsPath(argv[1]), sample = WindowsPath(argv[2]), corpus, outDir, reference;
    // Options come in pairs. An unknown one is skipped together with its value, and a last one
    // without a value is ignored.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--corpus") corpus = WindowsPath(argv[i + 1]);
        else if (k == "--out") outDir = WindowsPath(argv[i + 1]);
        else if (k == "--reference") reference = WindowsPath(argv[i + 1]);
    }
    // Runs beside the conversions because a modal notice would hold the main thread inside the
    // plug-in call. From here on, every return must first set g_stop and join: destroying a thread
    // still joinable ends the program.
    std::thread watcher(CloseNotices);

    HMODULE dll = LoadLibraryA(dllPath.c_str());
    Check(dll != nullptr, "LoadLibrary " + dllPath);
    if (!dll) {
        g_stop = true;
        watcher.join();
        std::printf("%d passed, %d failed\n", g_passed, g_failed);
        return 1;
    }
    auto readDxf = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ReadDXF")));
    auto readDwg = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ReadDWG")));
    auto info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetPlugInInfo")));
    auto options = reinterpret_cast<OptionsFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ShowPlugInOptions")));
    // A missing export counts as one failure here; the blocks below test the pointers they call,
    // so the rest still runs.
    Check(readDxf && readDwg && info && options, "the four exports are found by name");

    if (info) {
        char version[16] = "xxxxxxxxxxxxxxx", formats[64];
        // The buffers are filled with x to show writes past the end. "1.2" and its zero take bytes
        // 0 to 3, so version[4] must still be x; the 23 characters of the format text and their
        // zero leave formats[24] alone.
        std::memset(formats, 'x', sizeof formats);
        Check(info(version, formats) == 0 && std::strcmp(version, "1.2") == 0 &&
                  std::strcmp(formats, "CAD drawings - DWG, DXF") == 0 && version[4] == 'x' && formats[24] == 'x',
              "GetPlugInInfo texts");
    }

    if (readDxf) {
        // The sample at 640 x 480 on white: the image compared with Linux.
        char buf[256] = "w=640;h=480;prop=0;blackbg=0;";
        Image img = TakeDib(readDxf(sample.c_str(), buf));
        CheckHeader(img, "sample 640x480", 640, 480);
        Check(buf[0] == 0, "sample: message buffer emptied");
        if (img.ok) {
            Check(img.Pixel(0, 0) == 0xFFFFFF && img.Pixel(639, 479) == 0xFFFFFF, "sample: white margin corners");
            Check(Inked(img, 0xFFFFFF) > 2000, "sample: drawing inked");
            if (!outDir.empty()) WriteBmp(outDir + "\\sample_wine.bmp", img);
            if (!reference.empty()) {
                Image ref = ReadBmp(reference);
                Check(ref.ok && ref.header.biWidth == 640 && ref.header.biHeight == 480, "reference image read");
                if (ref.ok && ref.bits.size() == img.bits.size()) {
                    // differ counts every unequal pixel, strong those more than 2 levels apart in
                    // some channel. With integer division the limits below are 307 and 30 pixels.
                    size_t differ = 0, strong = 0;
                    for (int y = 0; y < 480; ++y)
                        for (int x = 0; x < 640; ++x) {
                            uint32_t a = img.Pixel(x, y), b = ref.Pixel(x, y);
                            if (a == b) continue;
                            ++differ;
                            int d = 0;
                            // The largest difference over blue, green and red. 0xFFFFFF against
                            // 0xFFFDFC gives 3, 2 and 0, so d is 3 and the pixel counts as strong.
                            for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
                            strong += d > 2;
                        }
                    std::printf("image vs Linux: %zu of 307200 pixels differ (%zu by more than 2 levels)\n", differ, strong);
                    // Both run Mesa's llvmpipe (Wine's WGL on a DIB goes through OSMesa); the
                    // rounding of the 32-bit target against the Linux RGBA buffer may differ, and
                    // where texts are drawn GDI's glyph outlines against FreeType's may move an
                    // edge pixel of a glyph (at most one in ten thousand).
                    Check(strong <= 307200 / 10000 && differ <= 307200 / 1000,
                          "sample: same pixels as the Linux build (tolerance 0.1%)");
                }
            }
        }

        char black[256] = "w=800;h=600;prop=0;blackbg=1;";
        Image dark = TakeDib(readDxf(sample.c_str(), black));
        CheckHeader(dark, "sample 800x600 black", 800, 600);
        if (dark.ok) Check(dark.Pixel(0, 0) == 0 && Inked(dark, 0) > 2000, "sample: black background, drawing inked");

        char none[256] = "";
        Image plain = TakeDib(readDxf(sample.c_str(), none));
        CheckHeader(plain, "sample default size", 1460, 0);

        // The last option has no semicolon after it and must still be read.
        char heightOnly[256] = "h=300";
        Image tall = TakeDib(readDxf(sample.c_str(), heightOnly));
        CheckHeader(tall, "sample h=300", 0, 300);
        // Multiplies before dividing to keep precision. A default image of 1460 x 730 would give
        // 1460 * 300 / 730 = 600, and 599 to 601 pass, which leaves room for rounding.
        if (tall.ok && plain.ok)
            Check(std::abs(tall.header.biWidth - plain.header.biWidth * 300 / plain.header.biHeight) <= 1,
                  "sample h=300: width follows the aspect");

        char missing[256] = "w=640;";
        HGLOBAL nothing = readDxf("Z:\\no\\such\\drawing.dxf", missing);
        Check(nothing == nullptr && std::strcmp(missing, "Error reading DXF file!") == 0, "missing DXF: message");

        if (!corpus.empty()) {
            const char* drawings[] = {"cnc2_librecad_r12.dxf", "cnc2_librecad_r2000.dxf", "iris_plate_mydxf_r12.dxf",
                                      "oscad_transform_insert.dxf"};
            // Paired by index with drawings: each file is converted once, with its own options.
            // Keep both lists and the loop's count the same length.
            const char* opts[] = {"w=400;h=300;prop=1;blackbg=0;", "w=500;blackbg=1;", "h=256;", "w=300;h=300;"};
            for (int i = 0; i < 4; ++i) {
                std::string path = corpus + "\\" + drawings[i];
                // A drawing that is not in the folder is passed over without a failure, so the
                // number of checks depends on the corpus.
                if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
                char b[256];
                std::strcpy(b, opts[i]);
                Image c = TakeDib(readDxf(path.c_str(), b));
                CheckHeader(c, std::string(drawings[i]) + " [" + opts[i] + "]", 0, 0);
                if (c.ok) {
                    // The background to count against follows from the options: black with
                    // blackbg=1, otherwise white.
                    const bool dark = std::strstr(opts[i], "blackbg=1") != nullptr;
                    Check(Inked(c, dark ? 0 : 0xFFFFFF) > 100, std::string(drawings[i]) + ": inked");
                }
            }
        }
    }
    CheckFailureMessages(readDxf, readDwg);
    if (readDwg) {
        char b[256] = "";
        // A DXF file given to ReadDWG converts by its content, as through ReadDXF.
        Image byContent = TakeDib(readDwg(sample.c_str(), b));
        Check(byContent.ok && b[0] == 0, std::string("DXF given to ReadDWG converts: \"") + b + "\"");
        if (byContent.ok) Check(Inked(byContent, 0xFFFFFF) > 100, "DXF given to ReadDWG: inked");
        if (readDxf) {
            // A small R2000 file built here, and a drawing of the corpus when present.
            dwgtest::DwgFixture fx;
            const std::vector<uint8_t> built = fx.Build();
            CheckDwgNamedDxf(readDxf, readDwg, "built R2000 DWG", std::string(built.begin(), built.end()), "w=320;h=240;",
                             false);
            if (!corpus.empty()) {
                // The DWG drawings lie in a folder beside the corpus folder, not inside it.
                const std::string r2000 = corpus + "\\..\\dwg\\lzx_dc_9_d_indoor_r2000.dwg";
                const std::string bytes = ReadBytes(r2000);
                if (!bytes.empty()) CheckDwgNamedDxf(readDxf, readDwg, "R2000 corpus DWG", bytes, "w=400;", true);
            }
        }
        if (!corpus.empty()) {
            const std::string dwg = corpus + "\\..\\dwg\\";
            std::string later = dwg + "iyatt_test_r2018.dwg";
            if (GetFileAttributesA(later.c_str()) != INVALID_FILE_ATTRIBUTES) {
                // Read since the later releases are: it converts as through the command.
                char m[256] = "w=200;";
                Image img = TakeDib(readDwg(later.c_str(), m));
                CheckHeader(img, "R2018 DWG [w=200;]", 200, 0);
                Check(m[0] == 0, std::string("R2018 DWG: message buffer emptied (\"") + m + "\")");
                if (img.ok) Check(Inked(img, 0xFFFFFF) > 100, "R2018 DWG: inked");
            }
            // R2007, in a container of its own, converts too.
            std::string r2007 = dwg + "tt_finish_r2007.dwg";
            if (GetFileAttributesA(r2007.c_str()) != INVALID_FILE_ATTRIBUTES) {
                char m[256] = "w=200;";
                Image img7 = TakeDib(readDwg(r2007.c_str(), m));
                Check(img7.ok && m[0] == 0, std::string("R2007 DWG converts: \"") + m + "\"");
                if (img7.ok) Check(Inked(img7, 0xFFFFFF) > 100, "R2007 DWG: inked");
            }
            std::string r2000 = dwg + "lzx_dc_9_d_indoor_r2000.dwg";
            if (GetFileAttributesA(r2000.c_str()) != INVALID_FILE_ATTRIBUTES) {
                char m[256] = "w=400;blackbg=1;";
                HGLOBAL block = readDwg(r2000.c_str(), m);
                // Either outcome is accepted if it is consistent: an image with an emptied buffer,
                // or no block with a message. Only a refusal without a word fails here.
                if (block) {
                    Image img = TakeDib(block);
                    CheckHeader(img, "R2000 DWG [w=400;blackbg=1;]", 400, 0);
                    Check(m[0] == 0, "R2000 DWG: message buffer emptied");
                } else {
                    Check(m[0] != 0, std::string("R2000 DWG not read, with a message: \"") + m + "\"");
                }
            }
        }
    }
    // Set after the last call into the plug-in, so that a notice shown by any of them could still
    // be closed.
    g_stop = true;
    watcher.join();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
