// The GL canvas's shape calls: N random shapes of the kinds a drawing has
// (small closed strokes as of circles, lines, wide and dashed strokes,
// even-odd fills as of glyphs, wide lines' pieces) drawn into a W x H image
// `runs` times; prints the median time.
//   bench_shapes [N=100000] [W=1460] [runs=5] [kind: one kind only, 0..5]
#include "render/LinePattern.h"
#include "platform/OffscreenContext.h"
#include "render/GlCanvas.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// `points` holds all contours end to end, and each entry of `ends` is the index one past a
// contour's last point. A ring of two 12-point contours therefore has ends {12, 24}.
struct Shape {
    int kind;  // 0 closed stroke, 1 line, 2 wide, 3 dashed, 4 even-odd fill, 5 pieces
    float r, g, b;
    std::vector<CanvasPoint> points;
    std::vector<size_t> ends;
};

std::vector<Shape> MakeScene(long n, int w, int h, int only) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(0, float(w)), y(0, float(h)), size(1, 12), unit(0, 1);
    std::vector<Shape> scene;
    scene.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        Shape s;
        // The roll sets the mix: about 40 % closed strokes, 35 % lines, 5 % wide, 8 % dashed, 8 %
        // even-odd fills and 4 % pieces.
        const int roll = int(unit(rng) * 100);
        s.kind = roll < 40 ? 0 : roll < 75 ? 1 : roll < 80 ? 2 : roll < 88 ? 3 : roll < 96 ? 4 : 5;
        // The override comes after the roll, and each shape takes the same four random numbers
        // whatever its kind. Shape i thus keeps its centre and size whether one kind or the mix is
        // drawn.
        if (only >= 0) s.kind = only;
        s.r = float(i % 3 == 0), s.g = float(i % 3 == 1), s.b = float(i % 5 == 0);
        const float cx = x(rng), cy = y(rng), r = size(rng);
        switch (s.kind) {
        case 0:
            // Sixteen steps of 0.3927 rad make a full turn. The first point is not repeated,
            // because Draw asks Stroke to close the contour.
            for (int k = 0; k < 16; ++k) s.points.push_back({cx + r * std::cos(k * 0.3927f), cy + r * std::sin(k * 0.3927f)});
            break;
        case 1:
        case 2:
        case 3:
            s.points = {{cx, cy}, {cx + 4 * r, cy + 2 * r}, {cx + 5 * r, cy - 3 * r}};
            break;
        case 4:  // a glyph-like ring
            // Both contours run the same way round, so it is the even-odd rule that leaves the
            // inner one open: with r = 8 the ring lies between radii 8 and 4.
            for (float q : {r, r / 2})
                for (int k = 0; k < 12; ++k) s.points.push_back({cx + q * std::cos(k * 0.5236f), cy + q * std::sin(k * 0.5236f)});
            s.ends = {12, 24};
            break;
        default:  // a band of three quads
            for (int k = 0; k < 3; ++k) {
                const float x0 = cx + k * r, x1 = x0 + r;
                s.points.insert(s.points.end(), {{x0, cy}, {x1, cy + 1}, {x1, cy + 3}, {x0, cy + 2}});
                s.ends.push_back(s.points.size());
            }
        }
        // Kinds 0 to 3 set no ends and become a single contour, {16} for the closed stroke and {3}
        // for the others.
        if (s.ends.empty()) s.ends = {s.points.size()};
        scene.push_back(std::move(s));
    }
    return scene;
}

void Draw(Canvas& c, const std::vector<Shape>& scene, const LinePattern& dashes) {
    Pen thin, wide, dashed;
    wide.width = 3;
    // The pen holds a pointer, so the pattern must outlive the drawing; main owns it for all
    // passes.
    dashed.pattern = &dashes;
    dashed.patternPixels = 1;
    for (const Shape& s : scene) {
        c.Color(s.r, s.g, s.b);
        const CanvasPoint* p = s.points.data();
        switch (s.kind) {
        case 0: c.Stroke(p, s.ends.data(), s.ends.size(), true, thin); break;
        case 1: c.Stroke(p, s.ends.data(), s.ends.size(), false, thin); break;
        case 2: c.Stroke(p, s.ends.data(), s.ends.size(), false, wide); break;
        case 3: c.Stroke(p, s.ends.data(), s.ends.size(), false, dashed); break;
        case 4: c.Fill(p, s.ends.data(), s.ends.size(), FillRule::EvenOdd); break;
        default: c.Fill(p, s.ends.data(), s.ends.size(), FillRule::Pieces);
        }
    }
}

// One pass into a fresh image; returns its seconds and leaves the pixels.
double Pass(int w, int h, const std::vector<Shape>& scene, const LinePattern& dashes,
            std::vector<uint8_t>& px) {
    // The context is created before the clock starts, so its cost is not measured. It must exist
    // before the GL calls below; -1 tells main that there is none.
    auto context = OffscreenContext::Create(w, h);
    if (!context) return -1;
    const double t0 = Now();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin at the bottom left, matching the ranges MakeScene
    // draws its centres from.
    glOrtho(0, w, 0, h, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GlCanvas canvas(w, h, -0.5f * w, -0.5f * h);
    Draw(canvas, scene, dashes);
    // Rows are padded to a multiple of four bytes: w = 1461 needs 4383 bytes and gets 4384, while
    // w = 1460 needs 4380 and gets no padding.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    px.assign(stride * size_t(h), 0);
    glFlush();
    // Read first, merge second: MergeInto works on the pixels that ReadBgr24 has put into the
    // buffer, and both need the same stride. Both count towards the time.
    context->ReadBgr24(px.data(), stride);
    canvas.MergeInto(px.data(), stride);
    return Now() - t0;
}

// Takes a copy, since sorting reorders it. An even count gives the upper of the two middle values:
// {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    const int w = argc > 2 ? std::atoi(argv[2]) : 1460;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int only = argc > 4 ? std::atoi(argv[4]) : -1;
    const int h = w * 2 / 3;
    LinePattern dashes;
    dashes.elements = {4, -2, 0, -2};
    // The period is the sum of the elements' absolute values, 4 + 2 + 0 + 2 = 8, so change the two
    // together.
    dashes.period = 8;
    const std::vector<Shape> scene = MakeScene(n, w, h, only);
    std::vector<double> times;
    std::vector<uint8_t> px;
    for (int i = 0; i < runs; ++i) {
        times.push_back(Pass(w, h, scene, dashes, px));
        if (times.back() < 0) {
            std::fprintf(stderr, "bench_shapes: no off-screen context\n");
            return 1;
        }
    }
    std::printf("%ld shapes, %dx%d, median of %d: %.3f s\n", n, w, h, runs, Median(times));
    return 0;
}
