// Benchmark of the DXF reader: writes a DXF R2000 drawing of N mixed lines,
// arcs, circles and lightweight polylines to /tmp, then reports
//   - group reading throughput (MB/s): every group of the file, nothing else;
//   - record reading throughput (MB/s): every entity record into plain records;
//   - reading with conversion into the drawing database, on one thread and
//     on as many as the machine has cores;
//   - rendering the drawing to a 1460 px wide image and packing the DIB;
//   - the plotvane command end to end (DXF to a 1460 px PNG), when it is found
//     beside this program;
//   - the peak resident memory of this process.
//
// Usage: bench_dxf_reader [--wide] [N ...]   (default: 10000 100000 1000000)
//        bench_dxf_reader FILE.dxf ...          (an existing drawing instead)
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfGroupReader.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfTables.h"
#include "platform/GlobalMemory.h"
#include "render/PackDib.h"
#include "view/Renderer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;  // kilobytes on Linux
}

// A DXF R2000 drawing of n entities: a quarter each of lines, arcs, circles
// and closed lwpolylines of 4 to 8 vertices, on four layers of the default
// lineweight (1 pixel), or with wideLines of lineweights 0 to 0.75 mm.
std::string WriteDrawing(long n, bool wideLines) {
    const std::string path = "/tmp/plotvane_bench_" + std::to_string(n) + (wideLines ? "_wide" : "") + ".dxf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> coord(0.0, 1000.0), small(0.5, 20.0), angle(0.0, 360.0);
    const char* layers[4] = {"Outline", "Holes", "Centre", "Hidden"};
    std::fprintf(f, "999\nplotvane benchmark drawing\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n"
                    "  9\n$INSUNITS\n 70\n     4\n  0\nENDSEC\n");
    std::fprintf(f, "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n4\n");
    for (int i = 0; i < 4; ++i)
        std::fprintf(f, "  0\nLAYER\n  5\n%X\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
                        "  2\n%s\n 70\n     0\n 62\n     %d\n  6\nContinuous\n370\n    %d\n",
                     0x10 + i, layers[i], i + 1, wideLines ? 25 * i : -3);
    std::fprintf(f, "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
    unsigned handle = 0x100;
    for (long i = 0; i < n; ++i) {
        const char* layer = layers[i % 4];
        switch (i % 4) {
        case 0:
            std::fprintf(f, "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbLine\n"
                            " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n%.6f\n 21\n%.6f\n 31\n0.0\n",
                         handle++, layer, coord(rng), coord(rng), coord(rng), coord(rng));
            break;
        case 1:
            std::fprintf(f, "  0\nARC\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n 62\n     %d\n100\nAcDbCircle\n"
                            " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n%.6f\n100\nAcDbArc\n 50\n%.6f\n 51\n%.6f\n",
                         handle++, layer, int(1 + i % 200), coord(rng), coord(rng), small(rng), angle(rng), angle(rng));
            break;
        case 2:
            std::fprintf(f, "  0\nCIRCLE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbCircle\n"
                            " 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 40\n%.6f\n",
                         handle++, layer, coord(rng), coord(rng), small(rng));
            break;
        default: {
            const int count = 4 + int(i / 4 % 5);
            std::fprintf(f, "  0\nLWPOLYLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbPolyline\n"
                            " 90\n        %d\n 70\n     1\n 43\n0.0\n",
                         handle++, layer, count);
            const double x = coord(rng), y = coord(rng);
            for (int k = 0; k < count; ++k)
                std::fprintf(f, " 10\n%.6f\n 20\n%.6f\n", x + small(rng), y + small(rng));
            break;
        }
        }
    }
    std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(f);
    return path;
}

double FileMb(const std::string& path) { return double(fs::file_size(path)) / (1024.0 * 1024.0); }

// Every group of the file, nothing else.
double TimeGroups(const std::string& path, long& groups) {
    const double t0 = Now();
    auto r = DxfReader::Open(fs::path(path).wstring());
    if (!r) return -1;
    DxfGroup g;
    groups = 0;
    while (!r->AtEnd()) {
        r->ReadGroup(g);
        ++groups;
    }
    r->Close();
    return Now() - t0;
}

// Every entity record into plain records, with the real values parsed.
double TimeRecords(const std::string& path, long& records) {
    const double t0 = Now();
    auto r = DxfReader::Open(fs::path(path).wstring());
    if (!r) return -1;
    records = 0;
    DxfEntityRecord rec;
    for (uint32_t kind = NextSection(*r); kind != 0; kind = NextSection(*r)) {
        if (kind != DxfSection::Entities) continue;
        while (ReadEntityRecord(*r, rec)) ++records;
    }
    r->Close();
    return Now() - t0;
}

// The plotvane command beside this program, if there is one.
std::string FindCommand() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (const fs::path& p : {self.parent_path() / "plotvane", self.parent_path().parent_path() / "plotvane"})
        if (fs::exists(p, ec)) return p.string();
    return {};
}

double TimeCommand(const std::string& command, const std::string& input, const std::string& output) {
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(command.c_str(), command.c_str(), input.c_str(), "-o", output.c_str(), "--width", "1460",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Now() - t0;
}

void Run(long n, bool wideLines, std::string path = {}) {
    if (path.empty()) path = WriteDrawing(n, wideLines);
    if (path.empty()) {
        std::printf("N=%ld: cannot write the drawing\n", n);
        return;
    }
    const double mb = FileMb(path);
    long groups = 0, records = 0;
    TimeGroups(path, groups);  // warm the page cache
    const double tGroups = TimeGroups(path, groups);
    const double tRecords = TimeRecords(path, records);

    double tOneThread = 0;
    {
        DrawingDatabase one;
        one.ResetDrawing(false, false);
        DxfReadOptions options;
        options.threads = 1;
        const double t = Now();
        ReadDxfFile(one, fs::path(path).wstring(), nullptr, options);
        tOneThread = Now() - t;
    }
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    int32_t parts = 0;
    DxfReadOptions options;
    options.partsTaken = &parts;
    const double t0 = Now();
    const bool ok = ReadDxfFile(db, fs::path(path).wstring(), nullptr, options);
    const double tRead = Now() - t0;
    const size_t entities = db.entities.size();

    const double t1 = Now();
    std::unique_ptr<Bitmap> bitmap = RenderDrawing(db, 1460, 0, false);
    GlobalHandle dib = bitmap ? PackDib(*bitmap) : nullptr;
    const double tRender = Now() - t1;
    const int width = bitmap ? bitmap->width : 0, height = bitmap ? bitmap->height : 0;
    if (dib) GlobalBlockFree(dib);
    bitmap.reset();

    if (n == 0) std::printf("%s\n", path.c_str());
    std::printf("N=%ld%s  file %.1f MB, %ld groups, %ld records, %zu entities%s\n", n,
                wideLines ? " (wide lines)" : "", mb, groups, records, entities, ok ? "" : "  (READ FAILED)");
    std::printf("  groups only          %7.3f s  %8.1f MB/s\n", tGroups, mb / tGroups);
    std::printf("  records              %7.3f s  %8.1f MB/s\n", tRecords, mb / tRecords);
    std::printf("  read + conversion, one thread %7.3f s  %8.1f MB/s  (conversion about %.3f s)\n", tOneThread,
                mb / tOneThread, tOneThread - tRecords);
    std::printf("  read + conversion    %7.3f s  %8.1f MB/s  (the section in %d parts besides the first)\n", tRead,
                mb / tRead, parts);
    std::printf("  render %dx%d + DIB %7.3f s\n", width, height, tRender);
    std::printf("  in process, total    %7.3f s\n", tRead + tRender);
    const std::string command = FindCommand();
    if (!command.empty()) {
        const std::string png = "/tmp/plotvane_bench_" + std::to_string(n) + ".png";
        const double tCommand = TimeCommand(command, path, png);
        if (tCommand >= 0) std::printf("  plotvane to PNG      %7.3f s  (end to end, 1460 px)\n", tCommand);
        else std::printf("  plotvane to PNG      failed\n");
    }
    std::printf("  peak resident        %ld MB\n", PeakRssMb());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    bool wideLines = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wide") wideLines = true;
        else if (arg.find_first_not_of("0123456789") != std::string::npos) files.push_back(arg);
        else sizes.push_back(std::atol(argv[i]));
    }
    for (const std::string& f : files) Run(0, false, f);
    if (sizes.empty() && files.empty()) sizes = {10000, 100000, 1000000};
    for (long n : sizes)
        if (n > 0) Run(n, wideLines);
    return 0;
}
