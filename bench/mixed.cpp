// Benchmark of whole conversions of mixed drawings: lines, arcs, circles,
// bulged polylines and texts on eight layers, written by the ezdxf generator
// (make_drawings.py big N) at N = 10,000, 100,000 and 1,000,000 entities.
// Each case (N, image width) runs in a child process of its own, so that its
// peak resident memory is its own; the child times every stage of the
// conversion as the plotvane command runs it:
//   reset    the drawing reset (glyph outlines rebuilt)
//   read     reading the DXF file with conversion into the drawing
//   measure  the renderer's measuring pass alone (it runs again inside render)
//   render   measuring, sizing and drawing into the bitmap
//   dib      packing the DIB
//   png      writing the PNG through the command's writer
//   total    reset + read + render + dib + png (what the command does)
// and the parent reads the child's peak RSS from wait4 (the child also
// reports its peak once the drawing is read: what the drawing itself takes). With the plotvane
// command beside this program, the same case also runs through it as a
// subprocess (end to end time and its peak RSS).
//
// The drawings are generated once into a cache directory (by default in the
// build tree) and reused; --temp generates them into a temporary directory
// that is removed at the end. Without python3-ezdxf (or the generator) and no
// cached drawing, the benchmark says so and exits 0.
//
// Usage: bench_mixed [--n N]... [--width W]... [--cache DIR | --temp]
//                    [--no-command] [--keep-png DIR]
//   defaults: --n 10000 --n 100000 --n 1000000 --width 1460 --width 4096
#include "cli/ImageFile.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "platform/GlobalMemory.h"
#include "render/PackDib.h"
#include "view/Renderer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

#ifndef PV_BENCH_CACHE
#define PV_BENCH_CACHE "/tmp/plotvane_bench_mixed"
#endif
#ifndef PV_BENCH_GENERATOR
#define PV_BENCH_GENERATOR "../shared/bench/make_drawings.py"
#endif

namespace {

const char* const kPython = "/usr/bin/python3";

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Every call into the library is made by this class, so that a change of the
// library's interface is made here and nowhere else.
class Conversion {
public:
    void Reset() { db_.ResetDrawing(false, false); }
    bool FontFound() const { return db_.glyphs.FontFound(); }
    bool Read(const std::string& path) { return ReadDxfFile(db_, fs::path(path).wstring()); }
    size_t EntityCount() const { return db_.entities.size(); }
    void Measure() { (void)MeasureDrawing(db_); }
    std::unique_ptr<Bitmap> Render(int width) { return RenderDrawing(db_, width, 0, false); }
    GlobalHandle Pack(const Bitmap& bitmap) { return PackDib(bitmap); }
    bool Write(GlobalHandle dib, const std::string& png, std::string& error) {
        const uint8_t* bytes = static_cast<const uint8_t*>(GlobalBlockLock(dib));
        std::FILE* file = std::fopen(png.c_str(), "wb");
        bool ok = file && WritePackedDib(file, bytes, GlobalBlockSize(dib), OutputFormat::Png, {}, error);
        if (!file) error = "cannot create " + png;
        if (file && std::fclose(file) != 0) ok = false;
        GlobalBlockUnlock(dib);
        return ok;
    }
    void Free(GlobalHandle dib) { GlobalBlockFree(dib); }

private:
    DrawingDatabase db_;
};

// What a child reports to its parent through a pipe.
struct CaseResult {
    int ok = 0;
    char failure[96] = {0};
    long entities = 0;
    int imageWidth = 0, imageHeight = 0;
    double reset = 0, read = 0, measure = 0, render = 0, dib = 0, png = 0;
    long readHwmKb = 0;  // VmHWM of the child once the drawing is read
};

long VmHwmKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// One case, in the child: every stage in the order the command runs them.
CaseResult RunCase(const std::string& dxf, int width, const std::string& png) {
    CaseResult r;
    auto fail = [&r](const std::string& why) {
        std::snprintf(r.failure, sizeof r.failure, "%s", why.c_str());
        return r;
    };
    Conversion c;
    double t = Now();
    c.Reset();
    r.reset = Now() - t;
    if (!c.FontFound()) std::fprintf(stderr, "bench_mixed: no font found: texts are not drawn\n");

    t = Now();
    const bool read = c.Read(dxf);
    r.read = Now() - t;
    r.entities = long(c.EntityCount());
    r.readHwmKb = VmHwmKb();
    if (!read) return fail("read failed");

    t = Now();
    c.Measure();
    r.measure = Now() - t;

    t = Now();
    std::unique_ptr<Bitmap> bitmap = c.Render(width);
    r.render = Now() - t;
    if (!bitmap) return fail("render failed");
    r.imageWidth = bitmap->width;
    r.imageHeight = bitmap->height;

    t = Now();
    GlobalHandle dib = c.Pack(*bitmap);
    r.dib = Now() - t;
    bitmap.reset();  // as the driver does before handing the DIB on
    if (!dib) return fail("DIB packing failed");

    t = Now();
    std::string error;
    const bool written = c.Write(dib, png, error);
    r.png = Now() - t;
    c.Free(dib);
    if (!written) return fail("PNG: " + error);
    r.ok = 1;
    return r;
}

struct Child {
    int status = -1;
    long peakKb = 0;  // ru_maxrss of the child
    double seconds = 0;
};

// Runs argv as a child process; its stdout goes to outFd when that is >= 0,
// its stderr nowhere when quiet.
Child Spawn(const std::vector<std::string>& args, int outFd = -1, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    std::fflush(stdout);
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        std::fprintf(stderr, "bench_mixed: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    if (pid < 0) return c;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return c;
    c.seconds = Now() - t0;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    c.peakKb = usage.ru_maxrss;  // kilobytes on Linux
    return c;
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

// The plotvane command beside this program or one level up, if there is one.
std::string FindCommand() {
    const fs::path self = SelfPath();
    std::error_code ec;
    for (const fs::path& p : {self.parent_path() / "plotvane", self.parent_path().parent_path() / "plotvane"})
        if (!self.empty() && fs::is_regular_file(p, ec)) return p.string();
    return {};
}

bool EzdxfPresent() {
    std::error_code ec;
    if (!fs::exists(kPython, ec)) return false;
    const Child c = Spawn({kPython, "-c", "import ezdxf"}, -1, true);
    return c.status == 0;
}

// The drawing of n entities in dir, generated when it is not there yet.
// Empty when it cannot be made; `why` says why.
std::string DrawingFor(long n, const fs::path& dir, std::string& why) {
    const fs::path path = dir / ("big_" + std::to_string(n) + ".dxf");
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path.string();
    if (!fs::is_regular_file(PV_BENCH_GENERATOR, ec)) {
        why = std::string("the generator ") + PV_BENCH_GENERATOR + " is missing";
        return {};
    }
    if (!EzdxfPresent()) {
        why = "python3-ezdxf is missing (apt-get install python3-ezdxf, or bench/run_mixed.sh)";
        return {};
    }
    fs::create_directories(dir, ec);
    const fs::path part = path.string() + ".part";
    std::printf("generating %s ...\n", path.string().c_str());
    const Child c = Spawn({kPython, PV_BENCH_GENERATOR, "big", std::to_string(n), part.string()});
    if (c.status != 0) {
        fs::remove(part, ec);
        why = "the generator failed (exit " + std::to_string(c.status) + ")";
        return {};
    }
    fs::rename(part, path, ec);
    if (ec) {
        why = "cannot rename " + part.string() + ": " + ec.message();
        return {};
    }
    std::printf("generated %ld entities in %.1f s (%.1f MB)\n", n, c.seconds,
                double(fs::file_size(path, ec)) / (1024.0 * 1024.0));
    return path.string();
}

// Runs one case in a child (this program again, with --child) and reads its
// result from a pipe.
bool RunChild(const std::string& dxf, int width, const std::string& png, CaseResult& r, Child& c) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    c = Spawn({SelfPath(), "--child", dxf, std::to_string(width), png}, fds[1]);
    close(fds[1]);
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    return c.status == 0 && got == ssize_t(sizeof r);
}

int ChildMain(int argc, char** argv) {
    if (argc != 5) return 2;
    const CaseResult r = RunCase(argv[2], std::atoi(argv[3]), argv[4]);
    const ssize_t n = write(STDOUT_FILENO, &r, sizeof r);
    return n == ssize_t(sizeof r) ? 0 : 1;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: bench_mixed [--n N]... [--width W]... [--cache DIR | --temp] [--no-command] "
                 "[--keep-png DIR]\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return ChildMain(argc, argv);
    if (!std::getenv("GALLIUM_DRIVER")) setenv("GALLIUM_DRIVER", "llvmpipe", 1);

    std::vector<long> sizes;
    std::vector<int> widths;
    fs::path cache = PV_BENCH_CACHE, pngDir;
    bool temp = false, command = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--n" && hasValue) sizes.push_back(std::atol(argv[++i]));
        else if (a == "--width" && hasValue) widths.push_back(std::atoi(argv[++i]));
        else if (a == "--cache" && hasValue) cache = argv[++i];
        else if (a == "--keep-png" && hasValue) pngDir = argv[++i];
        else if (a == "--temp") temp = true;
        else if (a == "--no-command") command = false;
        else {
            Usage();
            return 2;
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    if (widths.empty()) widths = {1460, 4096};
    bool valid = true;
    for (long n : sizes) valid &= n > 0;
    for (int w : widths) valid &= w > 0;
    if (!valid) {
        Usage();
        return 2;
    }

    std::error_code ec;
    if (temp) {
        char pattern[] = "/tmp/plotvane_bench_mixed_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "bench_mixed: cannot make a temporary directory\n");
            return 1;
        }
        cache = pattern;
    }
    const fs::path work = pngDir.empty() ? cache : pngDir;
    fs::create_directories(work, ec);
    const std::string plotvane = command ? FindCommand() : std::string();

    struct Row {
        long n;
        int width;
        CaseResult r;
        Child c, cmd;
        bool ok;
    };
    std::vector<Row> rows;
    bool skipped = false;
    for (long n : sizes) {
        std::string why;
        const std::string dxf = DrawingFor(n, cache, why);
        if (dxf.empty()) {
            std::printf("bench_mixed: skipping N=%ld: %s\n", n, why.c_str());
            skipped = true;
            continue;
        }
        for (int w : widths) {
            const std::string png =
                (work / ("mixed_" + std::to_string(n) + "_" + std::to_string(w) + ".png")).string();
            Row row{n, w, {}, {}, {}, false};
            row.ok = RunChild(dxf, w, png, row.r, row.c) && row.r.ok;
            if (!plotvane.empty())
                row.cmd = Spawn({plotvane, dxf, "-o", png, "--width", std::to_string(w)});
            if (pngDir.empty()) fs::remove(png, ec);
            std::printf("N=%ld width %d: %s\n", n, w,
                        row.ok ? "done" : (row.r.failure[0] ? row.r.failure : "the child failed"));
            rows.push_back(row);
        }
    }
    if (temp) fs::remove_all(cache, ec);
    if (rows.empty()) {
        if (skipped) std::printf("bench_mixed: nothing measured\n");
        return 0;
    }

    std::printf("\nstage times in seconds; readMB: peak RSS once the drawing is read; "
                "peakMB: peak RSS of the child (wait4)%s\n",
                plotvane.empty() ? "" : "; plotvane: the command end to end and its peak RSS");
    std::printf("%9s %5s %10s %9s %6s %7s %7s %7s %6s %6s %7s %7s %7s", "N", "width", "image", "entities",
                "reset", "read", "measure", "render", "dib", "png", "total", "readMB", "peakMB");
    if (!plotvane.empty()) std::printf(" %8s %7s", "plotvane", "peakMB");
    std::printf("\n");
    for (const Row& row : rows) {
        const CaseResult& r = row.r;
        char image[24];
        std::snprintf(image, sizeof image, "%dx%d", r.imageWidth, r.imageHeight);
        std::printf("%9ld %5d %10s %9ld", row.n, row.width, image, r.entities);
        if (row.ok)
            std::printf(" %6.3f %7.3f %7.3f %7.3f %6.3f %6.3f %7.3f %7.1f %7.1f", r.reset, r.read, r.measure,
                        r.render, r.dib, r.png, r.reset + r.read + r.render + r.dib + r.png, r.readHwmKb / 1024.0,
                        row.c.peakKb / 1024.0);
        else
            std::printf(" %-70s", r.failure[0] ? r.failure : "the child failed");
        if (!plotvane.empty()) {
            if (row.cmd.status == 0) std::printf(" %8.3f %7.1f", row.cmd.seconds, row.cmd.peakKb / 1024.0);
            else std::printf(" %8s", "failed");
        }
        std::printf("\n");
    }
    return 0;
}
