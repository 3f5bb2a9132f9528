// Rendering throughput: N mixed entities built in memory (no file), drawn
// into a 1460-pixel image and packed.
//   bench_render [N=100000]
#include "drawing/DrawingDatabase.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPolyline.h"
#include "render/PackDib.h"
#include "view/Renderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// VmHWM is the kernel's high-water mark of resident memory for the whole process, so the figure
// covers building the entities as well as drawing them. atol skips the blanks after the colon and
// stops at the unit, leaving plain kilobytes; 0 means that the line was not found.
long PeakRssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;  // one kind only: 0 lines, 1 circles, 2 arcs, 3 polylines
    DrawingDatabase db;
    db.ResetDrawing(false, false);

    const double t0 = Now();
    // The fixed seed gives each run of the same build the same drawing, so times can be compared.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, 1000), size(0.5, 20), angle(0, 360);
    db.entities.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        const double x = pos(rng), y = pos(rng);
        EntityPtr e;
        // A negative `only` cycles through the kinds, so entities 0 to 3 are a line, a circle, an
        // arc and a polyline. With `only` set, 3 and anything above it end in the polyline case.
        switch (only >= 0 ? only : i % 4) {
        case 0: {
            // Lines run across the drawing, as in the benchmark drawings.
            auto l = std::make_shared<mmLine>();
            l->AddVertex(x, y);
            l->AddVertex(pos(rng), pos(rng));
            l->UpdateExtents();
            e = l;
            break;
        }
        case 1: {
            auto c = std::make_shared<mmCircle>();
            c->AddVertex(x, y);
            c->SetRadius(size(rng));
            e = c;
            break;
        }
        case 2: {
            auto a = std::make_shared<mmArc>();
            a->AddVertex(x, y);
            a->radius = size(rng);
            a->startAngle = angle(rng);
            a->endAngle = angle(rng);
            a->UpdateExtents();
            e = a;
            break;
        }
        default: {
            auto p = std::make_shared<mmPolyline>();
            for (int k = 0; k < 4; ++k) p->AddVertex(x + size(rng), y + size(rng));
            // Repeating the first vertex closes the outline: four random corners, five vertices.
            p->AddVertex(p->vertices[0].x, p->vertices[0].y);
            p->UpdateExtents();
            e = p;
        }
        }
        e->rgb = 0xFFFFFF;
        db.AppendEntity(e);
    }
    const double t1 = Now();
    // The render time includes the renderer's own measuring pass, not just the drawing.
    auto bitmap = RenderDrawing(db, 1460, 0, false);
    const double t2 = Now();
    // A failed render leaves the handle null too, so the one check below covers both steps, and
    // past it `bitmap` can be dereferenced.
    GlobalHandle dib = bitmap ? PackDib(*bitmap) : nullptr;
    const double t3 = Now();
    if (!dib) {
        std::fprintf(stderr, "render failed\n");
        return 1;
    }
    std::printf("entities %ld: build %.3f s, render %.3f s (%dx%d), pack %.3f s, peak RSS %ld MB\n", n, t1 - t0,
                t2 - t1, bitmap->width, bitmap->height, t3 - t2, PeakRssKb() / 1024);
    GlobalBlockFree(dib);
    return 0;
}
