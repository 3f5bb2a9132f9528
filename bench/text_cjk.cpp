// Texts beyond one code page: a drawing of 20,000 Chinese TEXT entities of
// 10 characters each (UTF-8, R2010) converted end to end at 1460 px (target
// under 1.5 s), and the glyphs of 3,000 distinct characters built into a
// fresh cache (target under 150 ms).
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

// Writes the three-byte form, which is right only for U+0800 to U+FFFF. U+4E00 becomes E4 B8 80:
// the top 4 bits, then two groups of 6.
void AppendUtf8(std::string& s, char32_t c) {
    s.push_back(char(0xE0 | (c >> 12)));
    s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(char(0x80 | (c & 0x3F)));
}

std::string WriteDrawing(int count) {
    // The version header comes before the entities and marks the drawing as R2010, the format
    // whose texts are UTF-8.
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  0\nENDSEC\n";
    s += "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        std::string text;
        // 500 distinct characters of the common CJK block.
        for (int k = 0; k < 10; ++k) AppendUtf8(text, char32_t(0x4E00 + (i * 7 + k) % 500));
        // The same kind of grid, 100 texts to a row, 30 units apart across and 5 units apart up.
        const int col = i % 100, row = i / 100;
        s += "  0\nTEXT\n  8\n0\n 10\n" + std::to_string(col * 30.0) + "\n 20\n" + std::to_string(row * 5.0) +
             "\n 30\n0.0\n 40\n2.5\n  1\n" + text + "\n";
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    // Falls back to /tmp when TMPDIR is unset or empty.
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/plotvane_bench_text_cjk.dxf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "";
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

int main() {
    double bestGlyphs = 1e30;
    size_t faces = 0;
    for (int run = 0; run < 3; ++run) {
        // A new cache per run means that no glyph is left over from the run before. It is
        // destroyed after the clock has stopped.
        GlyphCache cache;
        const auto t0 = Clock::now();
        cache.Rebuild();
        // Find is called for its effect on the cache and its result is dropped. The range is
        // U+4E00 to U+59B7, each character once.
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) cache.Find(c);
        const auto t1 = Clock::now();
        bestGlyphs = std::min(bestGlyphs, Ms(t0, t1));
        // Keeps the count of the last run only, while the time is the best of the three.
        faces = cache.FallbackFaces();
    }
    std::printf("rebuild and 3,000 distinct CJK glyphs: best %.1f ms (%zu fallback face%s; target < 150 ms)\n",
                bestGlyphs, faces, faces == 1 ? "" : "s");

    const std::string path = WriteDrawing(20000);
    if (path.empty()) {
        std::fprintf(stderr, "cannot write the drawing\n");
        return 1;
    }
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        // Set again for every run, since the call gets it as a writable buffer and a failure
        // prints what it then holds.
        char buffer[256] = "w=1460;";
        const auto t0 = Clock::now();
        GlobalHandle dib = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
        const auto t1 = Clock::now();
        if (!dib) {
            std::fprintf(stderr, "conversion failed: %s\n", buffer);
            return 1;
        }
        GlobalBlockFree(dib);
        // The time covers the call alone, from reading the file to the finished image; the handle
        // is already freed.
        best = std::min(best, Ms(t0, t1));
        std::printf("20,000 Chinese TEXT x 10 characters at 1460 px: %.0f ms\n", Ms(t0, t1));
    }
    std::printf("best %.0f ms (target < 1500 ms)\n", best);
    // The drawing is deleted only after the last run, as all three read the same file.
    std::remove(path.c_str());
    return 0;
}
