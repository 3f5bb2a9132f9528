// bench_vector [drawing] [width]: one drawing (by default the 100,000-entity
// mixed drawing bench_mixed generates) to SVG and to PDF: the time of the
// read and of each write, and the sizes of the files beside the drawing's.
#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"
#include "view/VectorFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main(int argc, char** argv) {
    // The default file name must match the one DrawingFor in bench/mixed.cpp builds for n =
    // 100000.
    const std::string input = argc > 1 ? argv[1] : std::string(PV_BENCH_CACHE) + "/big_100000.dxf";
    const int width = argc > 2 ? std::atoi(argv[2]) : 0;
    // A missing drawing is reported but returns 0, so a run without the generated drawing does not
    // count as a failure.
    if (!fs::exists(input)) {
        std::printf("%s: not found (bench/run_mixed.sh generates it)\n", input.c_str());
        return 0;
    }
    // The reader is chosen by the extension alone; the content is not looked at.
    const bool dwg = fs::path(input).extension() == ".dwg";
    const fs::path dir = fs::temp_directory_path() / "plotvane_bench_vector";
    fs::create_directories(dir);
    std::printf("%s: %.1f MB\n", input.c_str(), double(fs::file_size(input)) / 1e6);
    int status = 0;
    for (VectorFormat format : {VectorFormat::Svg, VectorFormat::Pdf}) {
        const char* name = format == VectorFormat::Svg ? "svg" : "pdf";
        // Each format gets a freshly read drawing, so the second write starts from the same state
        // as the first, and a read time is printed for each.
        DrawingDatabase drawing;
        char buffer[256] = {0};
        auto t0 = std::chrono::steady_clock::now();
        if (!ReadDrawingFile(drawing, input.c_str(), dwg, false, buffer, sizeof buffer)) {
            std::printf("read failed: %s\n", buffer);
            return 1;
        }
        const double read = Seconds(t0);
        VectorOptions options;
        options.width = width;
        const fs::path out = dir / (std::string("out.") + name);
        std::string error;
        t0 = std::chrono::steady_clock::now();
        const bool ok = WriteVectorFile(drawing, out.string(), format, options, error);
        const double write = Seconds(t0);
        // A failed write is remembered in the exit status and the other format still runs, whereas
        // a failed read ends the program at once.
        if (!ok) {
            std::printf("%s: failed: %s\n", name, error.c_str());
            status = 1;
            continue;
        }
        // Sizes are in millions of bytes, but the ratio uses plain bytes: a 5 MB file from a 10 MB
        // drawing shows 0.50.
        std::printf("%s: read %.3f s, write %.3f s, file %.1f MB (%.2f x the drawing)\n", name, read, write,
                    double(fs::file_size(out)) / 1e6, double(fs::file_size(out)) / double(fs::file_size(input)));
        fs::remove(out);
    }
    // Also clears whatever a failed write left behind, since `continue` skips the removal inside
    // the loop.
    fs::remove_all(dir);
    return status;
}
