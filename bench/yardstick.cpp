// The yardstick: a minimal single-threaded DXF-to-PNG program to measure the
// command against. It reads LINE, ARC, CIRCLE, LWPOLYLINE and TEXT (a text is
// its box) from the ENTITIES section, draws them one pixel wide in their ACI
// colours into a white image fitted to the drawing, and writes an RGB PNG
// (deflate level 1, no filter). It does only what the mixed benchmark
// drawings need: no blocks, layers' colours, line types or fills.
//   bench_yardstick IN.dxf OUT.png WIDTH
//   bench_yardstick --parse IN.dxf     (the parse alone: its time and MB/s,
//                                       the best of five, segments counted)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Ends are in drawing units with y upwards; Image::Line turns them into pixels. Of the colour, the
// low three bits pick the table row.
struct Seg {
    double x0, y0, x1, y1;
    uint8_t color;
};

// Group code / value pairs over the file read once; values are views into it.
class Groups {
public:
    explicit Groups(std::string_view text) : s_(text) {}
    // A pair is two lines, the code and then its value. False at the end of the text, when the
    // value's line is missing, or when the code is not a number, so a loop over Next stops at the
    // first malformed code.
    bool Next(int& code, std::string_view& value) {
        std::string_view c;
        if (!Line(c) || !Line(value)) return false;
        while (!c.empty() && c.front() == ' ') c.remove_prefix(1);
        return std::from_chars(c.data(), c.data() + c.size(), code).ec == std::errc();
    }

private:
    bool Line(std::string_view& out) {
        if (at_ >= s_.size()) return false;
        const size_t end = s_.find('\n', at_);
        const size_t stop = end == std::string_view::npos ? s_.size() : end;
        // Without a final newline the last line still runs to the end of the text. at_ then passes
        // the size, and the next call returns false.
        out = s_.substr(at_, stop - at_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        at_ = stop + 1;
        return true;
    }
    std::string_view s_;
    size_t at_ = 0;
};

// from_chars skips no spaces itself, hence the loop. Text that is no number leaves d at 0.
double Number(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    double d = 0;
    std::from_chars(v.data(), v.data() + v.size(), d);
    return d;
}

constexpr double kPi = 3.14159265358979323846;

const uint8_t kAci[8][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                            {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {0, 0, 0}};

// Rows of a filter byte and RGB, top-down: what deflate takes.
struct Image {
    int width = 0, height = 0;
    double minX = 0, maxY = 0, scale = 1;
    std::vector<uint8_t> raw;
    size_t RowBytes() const { return size_t(width) * 3 + 1; }

    // Sets up the view and the blank image; Line needs it called first. Spans are kept above zero
    // for the divisions. For 200 by 100 units at width 1000 the height is 500 and the scale
    // min(999 / 200, 499 / 100) = 4.99; the less-one terms bring the far edges onto the last
    // pixels instead of just past them.
    void Fit(double x0, double y0, double x1, double y1, int w) {
        const double spanX = std::max(x1 - x0, 1e-9), spanY = std::max(y1 - y0, 1e-9);
        width = w;
        height = std::max(1, int(w * spanY / spanX));
        scale = std::min((width - 1) / spanX, (height - 1) / spanY);
        minX = x0;
        maxY = y1;
        // 255 makes every pixel white. The first byte of each row is then set to 0, PNG's filter
        // type for unfiltered bytes.
        raw.assign(RowBytes() * size_t(height), 255);
        for (int y = 0; y < height; ++y) raw[RowBytes() * size_t(y)] = 0;
    }

    // Samples the segment at equal steps along its longer axis. From pixel (0, 0) to (10, 4), n is
    // 11: twelve samples, less than a pixel apart, so the line has no gaps. n is at least 1, so a
    // segment of no length divides by 1 and sets one pixel.
    void Line(const Seg& s) {
        const uint8_t* c = kAci[s.color & 7];
        const double x0 = (s.x0 - minX) * scale, y0 = (maxY - s.y0) * scale;
        const double x1 = (s.x1 - minX) * scale, y1 = (maxY - s.y1) * scale;
        const int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const int x = int(x0 + (x1 - x0) * i / n + 0.5), y = int(y0 + (y1 - y0) * i / n + 0.5);
            // Clipping is done per pixel, as header extents need not enclose all the entities.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            std::memcpy(&raw[RowBytes() * size_t(y) + 1 + size_t(x) * 3], c, 3);
        }
    }
};

// Where the segments go: drawn at once when the view is known (the header's
// extents), else kept until the drawing's bounds are.
struct Sink {
    std::vector<Seg>* kept = nullptr;
    struct Image* image = nullptr;
    size_t counted = 0;  // neither kept nor drawn: counted
    bool emit = true;    // false: the entities are parsed and dropped
    double pixelsPerUnit = 1;  // to choose how finely arcs are cut
    // An image takes precedence over a kept list; with neither set the segment only adds to the
    // count, which is what TimeParse uses.
    void operator()(const Seg& s) {
        if (image) image->Line(s);
        else if (kept) kept->push_back(s);
        else ++counted;
    }
};

// Angles are in radians and the arc runs counterclockwise. An end not after the start gets a full
// turn added, so 350 to 10 degrees passes through 0, and equal angles give a whole circle.
void Arc(Sink& out, double cx, double cy, double r, double a0, double a1, uint8_t color) {
    if (a1 <= a0) a1 += 2 * kPi;
    // About 3 pixels a segment.
    const int n = std::clamp(int((a1 - a0) * r * out.pixelsPerUnit / 3), 4, 256);
    double px = cx + r * std::cos(a0), py = cy + r * std::sin(a0);
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        out(Seg{px, py, x, y, color});
        px = x;
        py = y;
    }
}

// The entity gathered so far, turned into segments at its end.
struct Entity {
    std::string_view type;
    // Raw group values, whose meaning depends on the type: x, y is a line's start, a centre or a
    // text's corner. Arc angles stay in degrees until Emit.
    double x = 0, y = 0, x1 = 0, y1 = 0, r = 0, a0 = 0, a1 = 0, h = 0;
    int color = 7;
    bool closed = false;
    std::vector<double> px, py, bulge;
    std::string_view text;

    void Emit(Sink& out) const {
        const uint8_t c = uint8_t(color);
        if (type == "LINE") {
            out(Seg{x, y, x1, y1, c});
        } else if (type == "CIRCLE") {
            Arc(out, x, y, r, 0, 2 * kPi, c);
        } else if (type == "ARC") {
            Arc(out, x, y, r, a0 * kPi / 180, a1 * kPi / 180, c);
        } else if (type == "LWPOLYLINE") {
            const size_t n = px.size();
            // Four vertices give three segments when open and four when closed, the last returning
            // from vertex 3 to 0. Adding to i instead of subtracting from n keeps an empty
            // polyline from wrapping the unsigned count.
            for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
                const size_t j = (i + 1) % n;
                const double b = i < bulge.size() ? bulge[i] : 0;
                if (b == 0) {
                    out(Seg{px[i], py[i], px[j], py[j], c});
                    continue;
                }
                // The arc through both ends whose bulge is tan(angle / 4).
                const double dx = px[j] - px[i], dy = py[j] - py[i], chord = std::hypot(dx, dy);
                if (chord == 0) continue;
                // The signs of angle and radius follow the bulge. From (0, 0) to (2, 0) with bulge
                // 1 the angle is pi, the radius 1 and d about 0, so the centre is (1, 0) and the
                // arc starts at pi, passing below the chord.
                const double angle = 4 * std::atan(b), radius = chord / (2 * std::sin(angle / 2));
                const double mx = (px[i] + px[j]) / 2, my = (py[i] + py[j]) / 2;
                const double d = radius * std::cos(angle / 2);
                // (-dy, dx) / chord is the unit normal to the left of the chord; a negative d puts
                // the centre on the right.
                const double cx = mx - dy / chord * d, cy = my + dx / chord * d;
                const double start = std::atan2(py[i] - cy, px[i] - cx);
                const double rr = std::fabs(radius);
                // Arc runs only counterclockwise, so a clockwise bulge is drawn from its far end
                // back to its start.
                if (angle > 0) Arc(out, cx, cy, rr, start, start + angle, c);
                else Arc(out, cx, cy, rr, start + angle, start, c);
            }
        } else if (type == "TEXT") {
            // Each byte of the text counts 0.7 of the height: four bytes at height 10 make a box
            // 28 wide.
            const double w = h * 0.7 * double(text.size());
            out(Seg{x, y, x + w, y, c});
            out(Seg{x + w, y, x + w, y + h, c});
            out(Seg{x + w, y + h, x, y + h, c});
            out(Seg{x, y + h, x, y, c});
        }
    }
};

// $EXTMIN and $EXTMAX of the HEADER section; false when it has not both.
bool HeaderExtents(std::string_view file, double e[4]) {
    Groups g(file);
    int code, seen = 0, which = -1;
    std::string_view v;
    while (g.Next(code, v)) {
        if (code == 0 && v == "ENDSEC") break;
        // Any other variable resets which, so its own 10 and 20 groups are not taken for extents.
        if (code == 9) which = v == "$EXTMIN" ? 0 : v == "$EXTMAX" ? 2 : -1;
        else if (which >= 0 && (code == 10 || code == 20)) {
            e[which + (code == 20)] = Number(v);
            seen |= 1 << (which + (code == 20));
        }
    }
    return seen == 15 && e[2] > e[0] && e[3] > e[1];
}

void Parse(std::string_view file, Sink& segs) {
    Groups g(file);
    int code;
    std::string_view v;
    bool entities = false;
    Entity e;
    while (g.Next(code, v)) {
        if (code == 2 && !entities && v == "ENTITIES") {
            entities = true;
            continue;
        }
        if (!entities) continue;
        if (code == 0) {
            // Code 0 both ends one entity and names the next, so the finished one is emitted
            // before the reset. The first time, the entity has no type and Emit draws nothing.
            if (segs.emit) e.Emit(segs);
            if (v == "ENDSEC") return;
            e = Entity();
            e.type = v;
            continue;
        }
        switch (code) {
        case 10:
            e.x = Number(v);
            if (e.type == "LWPOLYLINE") e.px.push_back(e.x);
            break;
        case 20:
            e.y = Number(v);
            if (e.type == "LWPOLYLINE") {
                e.py.push_back(e.y);
                // Every vertex gets a bulge of 0 once its y is read. A following 42 then
                // overwrites the last entry, and vertices without one stay straight.
                e.bulge.resize(e.py.size(), 0);
            }
            break;
        case 11: e.x1 = Number(v); break;
        case 21: e.y1 = Number(v); break;
        case 40:
            // Group 40 is the radius of a circle or arc but the height of a text, so both are set.
            e.r = Number(v);
            e.h = e.r;
            break;
        case 42:
            if (!e.bulge.empty()) e.bulge.back() = Number(v);
            break;
        case 50: e.a0 = Number(v); break;
        case 51: e.a1 = Number(v); break;
        case 62: e.color = int(Number(v)); break;
        case 70: e.closed = (int(Number(v)) & 1) != 0; break;
        case 1: e.text = v; break;
        default: break;
        }
    }
    e.Emit(segs);
}

// Most significant byte first, the order PNG uses: 320 becomes 0, 0, 1, 64.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

void Chunk(std::FILE* f, const char* type, const uint8_t* data, size_t n) {
    std::vector<uint8_t> head;
    Put32(head, uint32_t(n));
    head.insert(head.end(), type, type + 4);
    // The checksum covers the type and the data but not the length before them.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (n > 0) crc = crc32(crc, data, uInt(n));  // a null buffer would reset it
    std::fwrite(head.data(), 1, 8, f);
    std::fwrite(data, 1, n, f);
    std::vector<uint8_t> tail;
    Put32(tail, uint32_t(crc));
    std::fwrite(tail.data(), 1, 4, f);
}

}  // namespace

// Times the parse of the file read once (bytes), the best of five runs.
int TimeParse(const std::vector<char>& bytes) {
    const std::string_view file(bytes.data(), bytes.size());
    // The first round drops the entities, the second makes their segments; the difference between
    // the times is the cost of that step.
    for (const bool emit : {false, true}) {
        double best = 1e30;
        size_t segments = 0;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            double e[4];
            Sink sink;
            sink.emit = emit;
            // Cuts arcs as finely as for a drawing 1460 pixels wide, though nothing is drawn.
            sink.pixelsPerUnit = HeaderExtents(file, e) ? 1460 / (e[2] - e[0]) : 1;
            Parse(file, sink);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            segments = sink.counted;
        }
        std::printf("yardstick parse%s %.3f s  %.1f MB/s", emit ? " and segments" : "", best,
                    double(bytes.size()) / (1024.0 * 1024.0) / best);
        if (emit) std::printf("  (%zu segments)", segments);
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    const bool parseOnly = argc == 3 && std::strcmp(argv[1], "--parse") == 0;
    if (argc != 4 && !parseOnly) {
        std::fprintf(stderr, "usage: bench_yardstick IN.dxf OUT.png WIDTH | --parse IN.dxf\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[parseOnly ? 2 : 1], "rb");
    if (!in) return 1;
    std::fseek(in, 0, SEEK_END);
    std::vector<char> bytes(size_t(std::ftell(in)));
    std::rewind(in);
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) return 1;
    std::fclose(in);
    if (parseOnly) return TimeParse(bytes);

    const std::string_view file(bytes.data(), bytes.size());
    const int W = std::atoi(argv[3]);
    // At width 1 Fit would get a scale of 0.
    if (W < 2) return 2;
    Image image;
    Sink sink;
    std::vector<Seg> segs;
    double e[4];
    if (HeaderExtents(file, e)) {
        image.Fit(e[0], e[1], e[2], e[3], W);
        sink.image = &image;
        sink.pixelsPerUnit = image.scale;
        Parse(file, sink);
    } else {
        // The scale is not known yet, so pixelsPerUnit stays 1 and arcs are cut by their length in
        // drawing units.
        sink.kept = &segs;
        Parse(file, sink);
        if (segs.empty()) return 1;
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const Seg& s : segs) {
            minX = std::min({minX, s.x0, s.x1});
            maxX = std::max({maxX, s.x0, s.x1});
            minY = std::min({minY, s.y0, s.y1});
            maxY = std::max({maxY, s.y0, s.y1});
        }
        image.Fit(minX, minY, maxX, maxY, W);
        for (const Seg& s : segs) image.Line(s);
    }
    const std::vector<uint8_t>& raw = image.raw;
    const int H = image.height;
    // compressBound gives the worst case, so one call is enough. size goes in as the capacity and
    // comes back as the length written.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), uLong(raw.size()), 1) != Z_OK) return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(kSignature, 1, 8, out);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(image.width));
    Put32(ihdr, uint32_t(H));
    // Eight bits a channel, RGB, then deflate, the standard filter method and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr.data(), ihdr.size());
    Chunk(out, "IDAT", z.data(), size);
    Chunk(out, "IEND", nullptr, 0);
    return std::fclose(out) == 0 ? 0 : 1;
}
