// Text speed: a drawing of 20,000 TEXT entities of 20 characters each
// converted end to end at 1460 px (target under 1.5 s), and the glyph cache
// rebuild (target under 20 ms). The same drawing with its texts in four
// styles (sans, serif, bold, SHX) as well: its time against the one-face
// drawing's (target within 15 %) and the memory of its glyph caches
// (target under 32 MB).
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "plugin/ConversionDriver.h"
#include "render/GlyphCache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

const char* const kStyles[] = {"SANS", "SERIF", "BOLD", "SHX"};

// With `styles` the texts take the four styles in turn.
std::string WriteDrawing(int count, bool styles) {
    std::string s;
    if (styles) {
        s += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n 70\n4\n";
        const char* files[] = {"arial.ttf", "times.ttf", "arialbd.ttf", "romans.shx"};
        for (int k = 0; k < 4; ++k)
            s += std::string("  0\nSTYLE\n  2\n") + kStyles[k] + "\n 70\n0\n 40\n0\n 41\n1\n 50\n0\n  3\n" + files[k] +
                 "\n  4\n\n";
        s += "  0\nENDTAB\n  0\nENDSEC\n";
    }
    s += "  0\nSECTION\n  2\nENTITIES\n";
    const char* words = "Plotvane text bench 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const size_t wordsLen = std::char_traits<char>::length(words);
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (int k = 0; k < 20; ++k) text.push_back(words[(size_t(i) * 7 + size_t(k)) % wordsLen]);
        const int col = i % 100, row = i / 100;
        const std::string style = styles ? std::string("  7\n") + kStyles[i % 4] + "\n" : std::string();
        s += "  0\nTEXT\n  8\n0\n" + style + " 10\n" + std::to_string(col * 30.0) + "\n 20\n" + std::to_string(row * 5.0) +
             "\n 30\n0.0\n 40\n2.5\n 50\n" + std::to_string((i % 4) * 15) + "\n  1\n" + text + "\n";
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + (styles ? "/plotvane_bench_text4.dxf" : "/plotvane_bench_text.dxf");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

int main() {
    // Glyph cache: the first rebuild of the process includes finding the face.
    GlyphCache cache;
    auto t0 = Clock::now();
    cache.Rebuild();
    auto t1 = Clock::now();
    const double first = Ms(t0, t1);
    const int reps = 20;
    t0 = Clock::now();
    for (int i = 0; i < reps; ++i) cache.Rebuild();
    t1 = Clock::now();
    const double warm = Ms(t0, t1) / reps;
    std::printf("glyph cache rebuild: first %.2f ms, then %.2f ms each (font %s; target < 20 ms)\n", first, warm,
                cache.FontFound() ? "found" : "NOT found");

    double best[2] = {1e30, 1e30};
    for (int styles = 0; styles < 2; ++styles) {
        const std::string path = WriteDrawing(20000, styles != 0);
        if (path.empty()) {
            std::fprintf(stderr, "cannot write the drawing\n");
            return 1;
        }
        for (int run = 0; run < 5; ++run) {
            char buffer[256] = "w=1460;";
            t0 = Clock::now();
            GlobalHandle dib = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
            t1 = Clock::now();
            if (!dib) {
                std::fprintf(stderr, "conversion failed: %s\n", buffer);
                return 1;
            }
            GlobalBlockFree(dib);
            const double ms = Ms(t0, t1);
            best[styles] = std::min(best[styles], ms);
            std::printf("20,000 TEXT x 20 characters at 1460 px%s: %.0f ms\n", styles ? ", four styles" : "", ms);
        }
        if (styles) {
            // The glyph caches a conversion of the four-style drawing holds.
            DrawingDatabase db;
            db.ResetDrawing(false, false);
            std::wstring wide(path.begin(), path.end());
            ReadDxfFile(db, wide);
            const size_t bytes = db.glyphs.MemoryBytes() + db.faces.MemoryBytes();
            std::printf("four styles: %zu faces besides the main one, glyph caches %.1f MB (target < 32 MB)\n",
                        db.faces.Count(), double(bytes) / (1024.0 * 1024.0));
        }
        std::remove(path.c_str());
    }
    std::printf("best %.0f ms (target < 1500 ms); four styles %.0f ms, %.2f times (target < 1.15)\n", best[0],
                best[1], best[1] / best[0]);

    return 0;
}
