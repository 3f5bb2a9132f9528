// Benchmark of hostile inputs whose work the conversion bounds: each case is
// converted in a child process of its own (fork) through the conversion
// driver, and the parent reports its wall time, its peak resident memory
// (wait4) and the library's message.
//   hatch-fan   a 3 KB DXF whose blocks fan out to a million copies of one
//               solid hatch (the work budget of a pass and the fill budget)
//   overlap     10,000 overlapping solid hatches of the image's size, no blocks
//               (the fill budget)
//   sparse-dwg  a 4 GiB sparse file that starts like a DWG file (refused from
//               its first bytes, never read whole)
//   pattern-fan  a DXF whose blocks fan out to a million pattern hatches
//   dash-fan    a DXF whose blocks fan out to a million dashed lines
//   minsert-hatch  a MINSERT of 32767 x 32767 pattern hatches
//   minsert-line  a MINSERT of 32767 x 32767 lines
//   mtext-10mb  one MTEXT of 10 MB
//   spline-1000  a spline of degree 1000 (not evaluated)
//   mutated-plan, mutated-arrays  a plan sheet built as corpus drawings are
//               (title block, layers, doors, windows, labels, rooms, floors),
//               whose reference or array counts a fuzzer's mutations swelled:
//               its blocks fan out to millions of entities of every kind
//   r2007-sections  a 17 MB R2007 file whose four sections claim 1 GiB each
//   r2007-page  a 17 MB R2007 file whose objects page claims 1 GiB from 14
//               bytes (both refused as damaged, nothing of the claims held)
// Usage: bench_hostile [--width W]   (default 1460)
#include "bench/HostileDrawings.h"
#include "plugin/ConversionDriver.h"
#include "platform/GlobalMemory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Hatch(double x0, double y0, double x1, double y1, int color) {
    char b[512];
    std::snprintf(b, sizeof b,
                  "0\nHATCH\n8\n0\n62\n%d\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n"
                  "93\n4\n10\n%g\n20\n%g\n10\n%g\n20\n%g\n10\n%g\n20\n%g\n10\n%g\n20\n%g\n97\n0\n75\n0\n76\n1\n98\n0\n",
                  color, x0, y0, x1, y0, x1, y1, x0, y1);
    return b;
}

void WriteHatchFan(const fs::path& path) {
    std::ofstream f(path, std::ios::binary);
    f << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nH0\n70\n0\n10\n0\n20\n0\n30\n0\n3\nH0\n"
      << Hatch(0, 0, 10, 10, 3) << "0\nENDBLK\n8\n0\n";
    for (int k = 1; k <= 6; ++k) {  // ten references a level: a million hatches
        f << "0\nBLOCK\n8\n0\n2\nH" << k << "\n70\n0\n10\n0\n20\n0\n30\n0\n3\nH" << k << "\n";
        for (int j = 0; j < 10; ++j)
            f << "0\nINSERT\n8\n0\n2\nH" << k - 1 << "\n10\n" << j * 0.5 << "\n20\n" << j * 0.3 << "\n30\n0\n";
        f << "0\nENDBLK\n8\n0\n";
    }
    f << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nH6\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
}

void WriteOverlap(const fs::path& path) {
    std::ofstream f(path, std::ios::binary);
    f << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 10000; ++i) f << Hatch(i * 0.001, 0, 100 + i * 0.001, 100, 1 + i % 200);
    f << "0\nENDSEC\n0\nEOF\n";
}

bool WriteSparseDwg(const fs::path& path) {
    { std::ofstream(path, std::ios::binary) << "AC1015"; }
    std::error_code ec;
    fs::resize_file(path, 4ULL << 30, ec);
    return !ec;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

struct Result {
    double seconds = 0, peakMB = 0;
    bool converted = false;
    std::string message;
};

Result Run(const fs::path& path, bool dwg, int width) {
    Result r;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%d;0;0;0", width);
        GlobalHandle h = ConvertDrawing(path.c_str(), buffer, sizeof buffer, dwg, false);
        const std::string text = h ? std::string("1") : std::string("0") + buffer;
        if (h) GlobalBlockFree(h);
        (void)!write(pipeFd[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeFd[1]);
    char out[256] = {0};
    const ssize_t n = read(pipeFd[0], out, sizeof out - 1);
    close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMB = double(usage.ru_maxrss) / 1024.0;
    r.converted = n > 0 && out[0] == '1';
    if (n > 1) r.message = out + 1;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1460;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--width") == 0) width = std::atoi(argv[++i]);
    const fs::path dir = fs::temp_directory_path() / ("pv_bench_hostile_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        fs::path path;
        bool dwg;
    } cases[] = {{"hatch-fan", dir / "fan.dxf", false},
                 {"overlap", dir / "overlap.dxf", false},
                 {"sparse-dwg", dir / "sparse.dwg", true},
                 {"r2007-sections", dir / "sections.dwg", true},
                 {"r2007-page", dir / "page.dwg", true},
                 {"pattern-fan", dir / "pattern-fan.dxf", false},
                 {"dash-fan", dir / "dash-fan.dxf", false},
                 {"minsert-hatch", dir / "minsert-hatch.dxf", false},
                 {"minsert-line", dir / "minsert-line.dxf", false},
                 {"mtext-10mb", dir / "mtext.dxf", false},
                 {"spline-1000", dir / "spline.dxf", false},
                 {"mutated-plan", dir / "mutated-plan.dxf", false},
                 {"mutated-arrays", dir / "mutated-arrays.dxf", false}};
    WriteHatchFan(cases[0].path);
    WriteOverlap(cases[1].path);
    const bool sparse = WriteSparseDwg(cases[2].path);
    WriteBytes(cases[3].path, hostile::R2007SectionClaims());
    WriteBytes(cases[4].path, hostile::R2007PageClaim());
    std::ofstream(cases[5].path, std::ios::binary) << hostile::PatternHatchFan();
    std::ofstream(cases[6].path, std::ios::binary) << hostile::DashedLineFan();
    std::ofstream(cases[7].path, std::ios::binary) << hostile::MInsertOfPatternHatch();
    std::ofstream(cases[8].path, std::ios::binary) << hostile::MInsertOfLine();
    std::ofstream(cases[9].path, std::ios::binary) << hostile::LongMText(10u << 20);
    std::ofstream(cases[10].path, std::ios::binary) << hostile::Degree1000Spline();
    std::ofstream(cases[11].path, std::ios::binary) << hostile::MutatedPlanSheet(0);
    std::ofstream(cases[12].path, std::ios::binary) << hostile::MutatedPlanSheet(1);
    std::printf("%-16s %10s %10s %10s  %s\n", "case", "bytes", "seconds", "peak MB", "result");
    for (const Case& c : cases) {
        if (c.dwg && !sparse) {
            std::printf("%-16s %10s %10s %10s  no sparse file here\n", c.name, "-", "-", "-");
            continue;
        }
        const Result r = Run(c.path, c.dwg, width);
        std::error_code sizeError;
        const uintmax_t bytes = fs::file_size(c.path, sizeError);
        std::printf("%-16s %10ju %10.2f %10.1f  %s\n", c.name, sizeError ? uintmax_t(0) : bytes, r.seconds, r.peakMB,
                    r.converted ? "image" : ("message: " + r.message).c_str());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
