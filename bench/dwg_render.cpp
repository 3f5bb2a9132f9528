// End-to-end time of one DWG drawing to a 1460 px PNG, split into its
// stages: R2004 decompression, decoding, conversion, drawing and PNG output.
//
//   bench_dwg_render [file.dwg] [out.png] [size] [repeats]
//
// Without a file it takes the largest AC1018 drawing of the corpus.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgFile.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgR2004.h"
#include "view/Renderer.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Returns fractional milliseconds, so stages shorter than one millisecond still show.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Picks by the six-byte version tag at the start of each file, not by its extension. Returns an
// empty string when the directory cannot be opened or holds no match, which main reports.
std::string LargestR2004(const std::string& dir) {
    std::string best;
    uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::ifstream in(e.path(), std::ios::binary);
        // Seven zeroed bytes hold the six-character tag and its terminator. A file that is shorter
        // or cannot be opened leaves zeros behind, so the comparison fails and the entry is
        // skipped.
        char v[7] = {};
        in.read(v, 6);
        if (std::strcmp(v, "AC1018") != 0) continue;
        // On equal sizes the first one met stays, and directory order is unspecified.
        if (e.file_size() > bestSize) {
            bestSize = e.file_size();
            best = e.path().string();
        }
    }
    return best;
}

// Returns false when the file cannot be opened or libpng reports an error while writing.
bool WritePng(const Bitmap& bmp, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back here with a non-zero
    // value; this branch then frees its structures and closes the file. It has to be set before
    // the first call that writes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, bmp.width, bmp.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Holds one row of exactly three bytes per pixel, without any padding the bitmap's own rows
    // may have.
    std::vector<uint8_t> row(size_t(bmp.width) * 3);
    for (int y = 0; y < bmp.height; ++y) {
        // PNG stores rows from the top down, so each row is fetched by its distance from the top.
        const uint8_t* p = bmp.PixelFromTop(0, y);
        for (int x = 0; x < bmp.width; ++x) {
            // The bitmap keeps blue first and PNG wants red first, so the outer bytes swap: 10,
            // 20, 30 becomes 30, 20, 10.
            row[3 * x] = p[3 * x + 2];
            row[3 * x + 1] = p[3 * x + 1];
            row[3 * x + 2] = p[3 * x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // An empty first argument also selects the corpus drawing, so the output, size and repeats can
    // be given without naming a file. PV_BENCH_CORPUS must be a string literal, since it is joined
    // to "/dwg" at compile time.
    std::string path = argc > 1 && argv[1][0] ? argv[1] : LargestR2004(PV_BENCH_CORPUS "/dwg");
    const std::string out = argc > 2 ? argv[2] : "dwg_render.png";
    const int size = argc > 3 ? std::atoi(argv[3]) : 1460;
    // At least one pass runs, as the results printed at the end come from the loop; text that is
    // not a number counts as 0 and becomes 1.
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    if (path.empty()) {
        std::fprintf(stderr, "no drawing given and no AC1018 drawing in the corpus\n");
        return 1;
    }
    // Starts above any real time, so the first pass replaces every entry.
    double best[6] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};
    size_t entities = 0, objects = 0;
    int width = 0, height = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = Clock::now();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto t1 = Clock::now();
        // Decompression alone (the decoder below repeats it).
        R2004Container c;
        std::vector<uint8_t> section;
        // The size test comes first so that memcmp does not read past a short or empty buffer. For
        // other releases nothing is decompressed here, so that stage shows about zero and decoding
        // carries the whole read.
        if (bytes.size() > 6 && std::memcmp(bytes.data(), "AC1018", 6) == 0 &&
            ReadR2004Container(bytes.data(), bytes.size(), c) == 0)
            for (uint32_t id : {R2004Section::Header, R2004Section::Classes,
                                R2004Section::ObjectMap, R2004Section::Objects})
                ReadR2004Section(bytes.data(), bytes.size(), c, id, section);
        const auto t2 = Clock::now();
        DrawingDatabase db;
        db.ResetDrawing(true, false);
        DwgFile file;
        const int rc = ReadDwgBuffer(bytes.data(), bytes.size(), file);
        const auto t3 = Clock::now();
        if (rc != 0) {
            std::fprintf(stderr, "%s: read failed (release %d)\n", path.c_str(), file.release);
            return 1;
        }
        ConvertDwgDrawing(file, db);
        // Counted before ReleaseDwgFile lets the decoded file go. The release falls before t4, so
        // its cost is part of the conversion time.
        objects = file.objects.size();
        ReleaseDwgFile(file);
        entities = db.entities.size();
        const auto t4 = Clock::now();
        auto bmp = RenderDrawing(db, size, size, true);
        const auto t5 = Clock::now();
        if (!bmp) {
            std::fprintf(stderr, "%s: no image\n", path.c_str());
            return 1;
        }
        width = bmp->width;
        height = bmp->height;
        WritePng(*bmp, out);
        const auto t6 = Clock::now();
        // ReadDwgBuffer decompresses again, so the time measured alone is taken off: a read of 30
        // ms with 12 ms of decompression gives 18 ms of decoding. The six stages then count
        // decompression once in the total.
        const double times[6] = {Ms(t0, t1), Ms(t1, t2), Ms(t2, t3) - Ms(t1, t2),
                                 Ms(t3, t4), Ms(t4, t5), Ms(t5, t6)};
        // Each stage keeps its own minimum, perhaps from different passes, so the printed total
        // can be lower than any single pass took.
        for (int i = 0; i < 6; ++i) best[i] = std::min(best[i], times[i]);
    }
    // The counts and image size are those of the last pass.
    std::printf("%s: %zu objects, %zu model-space entities, %dx%d image -> %s\n", path.c_str(),
                objects, entities, width, height, out.c_str());
    std::printf("best of %d (ms): load %.1f  decompress %.1f  decode %.1f  convert %.1f  "
                "draw %.1f  png %.1f  total %.1f\n",
                repeats, best[0], best[1], best[2], best[3], best[4], best[5],
                best[0] + best[1] + best[2] + best[3] + best[4] + best[5]);
    return 0;
}
