// Heap held per entity once read: writes DXF files of 100,000 lines, arcs,
// circles, points and five-vertex polylines (one kind per file, then a mix),
// reads each into a fresh drawing and reports the growth of the heap in use
// (mallinfo2) over the read, and the heap the entities free when the drawing
// lets them go (each entity, its control block and the blocks it owns),
// both divided by the entity count.
// Given a drawing instead, it reads that drawing and reports the same two
// figures for all its entities, and the heap of the whole drawing (entities,
// tables, blocks, strings) per entity.
//   bench_entity_memory [count | drawing.dxf]
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

enum class Kind { Line, Arc, Circle, Point, Polyline, Mixed };

const char* Name(Kind k) {
    switch (k) {
    case Kind::Line: return "line";
    case Kind::Arc: return "arc";
    case Kind::Circle: return "circle";
    case Kind::Point: return "point";
    case Kind::Polyline: return "polyline5";
    case Kind::Mixed: return "mixed";
    }
    return "?";
}

void WriteEntity(std::ofstream& f, Kind k, std::mt19937& rnd) {
    std::uniform_real_distribution<double> u(0, 3000), d(-10, 10), r(0.5, 5), a(0, 360);
    const double x = u(rnd), y = u(rnd);
    f << "0\n";
    switch (k) {
    case Kind::Line:
        f << "LINE\n8\n0\n10\n" << x << "\n20\n" << y << "\n11\n" << x + d(rnd) << "\n21\n" << y + d(rnd) << "\n";
        break;
    case Kind::Arc:
        f << "ARC\n8\n0\n10\n" << x << "\n20\n" << y << "\n40\n" << r(rnd) << "\n50\n" << a(rnd) << "\n51\n"
          << a(rnd) << "\n";
        break;
    case Kind::Circle: f << "CIRCLE\n8\n0\n10\n" << x << "\n20\n" << y << "\n40\n" << r(rnd) << "\n"; break;
    case Kind::Point: f << "POINT\n8\n0\n10\n" << x << "\n20\n" << y << "\n"; break;
    case Kind::Polyline:
        f << "LWPOLYLINE\n8\n0\n90\n5\n70\n0\n";
        for (int i = 0; i < 5; ++i) f << "10\n" << x + d(rnd) << "\n20\n" << y + d(rnd) << "\n";
        break;
    case Kind::Mixed: break;
    }
}

bool WriteDrawing(const std::string& path, Kind kind, int count) {
    std::ofstream f(path);
    std::mt19937 rnd(1);
    f << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        // The mix of the mixed benchmark's drawings, points for its texts.
        static const Kind mix[10] = {Kind::Line, Kind::Line,   Kind::Line,   Kind::Line,     Kind::Arc,
                                     Kind::Arc,  Kind::Circle, Kind::Circle, Kind::Polyline, Kind::Point};
        WriteEntity(f, kind == Kind::Mixed ? mix[i % 10] : kind, rnd);
    }
    f << "0\nENDSEC\n0\nEOF\n";
    return bool(f);
}

// The heap a drawing file takes once read, per entity.
int MeasureDrawing(const char* path) {
    malloc_trim(0);
    const size_t empty = mallinfo2().uordblks;
    auto db = std::make_unique<DrawingDatabase>();
    db->ResetDrawing(false, false);
    const size_t before = mallinfo2().uordblks;
    if (!ReadDxfFile(*db, std::filesystem::path(path).wstring())) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const size_t after = mallinfo2().uordblks;
    const size_t n = db->entities.size();
    if (n == 0) return 1;
    db->entities.clear();
    const size_t cleared = mallinfo2().uordblks;
    db.reset();
    std::printf("%-10s %10s %16s %16s %16s\n", "drawing", "entities", "read: bytes/ent", "owned: bytes/ent",
                "whole: bytes/ent");
    std::printf("%-10s %10zu %16.1f %16.1f %16.1f\n", "file", n, double(after - before) / double(n),
                double(after - cleared) / double(n), double(after - empty) / double(n));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::filesystem::is_regular_file(argv[1])) return MeasureDrawing(argv[1]);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count <= 0) return 2;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "plotvane_entity_memory";
    std::filesystem::create_directories(dir);
    std::printf("%-10s %10s %16s %16s\n", "kind", "entities", "read: bytes/ent", "owned: bytes/ent");
    for (Kind k : {Kind::Line, Kind::Arc, Kind::Circle, Kind::Point, Kind::Polyline, Kind::Mixed}) {
        const std::string path = (dir / (std::string(Name(k)) + ".dxf")).string();
        if (!WriteDrawing(path, k, count)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        {
            DrawingDatabase db;
            db.ResetDrawing(false, false);
            malloc_trim(0);
            const size_t before = mallinfo2().uordblks;
            if (!ReadDxfFile(db, std::filesystem::path(path).wstring())) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
            const size_t after = mallinfo2().uordblks;
            const size_t n = db.entities.size();
            if (n == 0) return 1;
            db.entities.clear();  // keeps the vector's block: only the entities go
            const size_t cleared = mallinfo2().uordblks;
            std::printf("%-10s %10zu %16.1f %16.1f\n", Name(k), n, double(after - before) / double(n),
                        double(after - cleared) / double(n));
        }
        std::filesystem::remove(path);
    }
    std::filesystem::remove(dir);
    return 0;
}
