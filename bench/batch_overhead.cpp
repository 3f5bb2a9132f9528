// The drawings converted by the library alone, one after the other in one
// process: each read (ReadDrawingFile), drawn at the default width
// (RenderDrawing) and written as PNG into OUTDIR through the command's
// writer, with none of the command's own work (its plan of the outputs,
// the look at each input, the temporary file and its rename, the progress).
// Timed as a whole process beside `plotvane -j 1 -q FILES -o OUTDIR/`, the
// difference is what the command adds to a batch.
//   bench_batch_overhead OUTDIR FILES...
#include "cli/ImageFile.h"
#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"
#include "view/Renderer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR FILES...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const auto start = std::chrono::steady_clock::now();
    int converted = 0;
    for (int i = 2; i < argc; ++i) {
        DrawingDatabase db;
        char message[kMessageCapacity] = {0};
        bool dwg = false;
        if (!ReadDrawingFile(db, argv[i], false, false, message, sizeof message, nullptr, &dwg)) continue;
        std::unique_ptr<Bitmap> image = RenderDrawing(db, 0, 0, false);
        if (!image) continue;
        const std::string out = (folder / (std::filesystem::path(argv[i]).filename().string() + ".png")).string();
        std::FILE* f = std::fopen(out.c_str(), "wb");
        if (!f) continue;
        std::string error;
        converted += WriteImage(f, *image, OutputFormat::Png, ImageWriteOptions(), error);
        std::fclose(f);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d of %d converted in %.3f s (%.1f ms a file)\n", converted, argc - 2, seconds,
                1000 * seconds / (argc - 2));
    return 0;
}
