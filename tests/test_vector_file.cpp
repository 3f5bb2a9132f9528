// Vector files: the shapes a canvas's calls become, SVG read back with an
// XML parser, PDF rasterised and laid over the image of the same drawing.
#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"
#include "render/LinePattern.h"
#include "render/CairoShapeWriter.h"
#include "render/Canvas.h"
#include "view/Renderer.h"
#include "render/ShapeCollector.h"
#include "view/VectorFile.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A sink that keeps every shape as loops of points.
struct Kept {
    char kind;  // 's' stroke, 'e' even-odd fill, 'u' union fill, 'd' dots, 'c' clip, 'x' its end
    // Dots arrive as one loop holding all their points, and the end of a clip has no loops.
    std::vector<std::vector<ImagePoint>> loops;
    ShapeColor color;
    // For dots this holds their size; fills and clips keep 0.
    float width;
};

// The shapes point into arrays held elsewhere, so each call copies its points before returning,
// and a test can look at them after the collector has moved on. The order of the calls is the
// order of the vector.
struct KeepingSink : ShapeSink {
    std::vector<Kept> shapes;
    // Cuts one flat point array into its loops. Each entry of ends is the index just past a loop,
    // counted from the start of the array, so ends {3, 5} gives points 0..2 and 3..4. The ends
    // must not decrease, and n of 0 gives no loops.
    static std::vector<std::vector<ImagePoint>> Split(const ImagePoint* p, const size_t* ends, size_t n) {
        std::vector<std::vector<ImagePoint>> out;
        size_t from = 0;
        for (size_t i = 0; i < n; ++i) {
            out.emplace_back(p + from, p + ends[i]);
            from = ends[i];
        }
        return out;
    }
    void Stroke(const StrokeShape& s) override {
        shapes.push_back({'s', Split(s.points, s.ends, s.count), s.color, s.width});
    }
    void Fill(const FillShape& s) override {
        // Rules other than EvenOdd are kept as 'u', so the kind letter alone tells a test which
        // rule reached the sink.
        shapes.push_back({s.rule == FillShape::Rule::EvenOdd ? 'e' : 'u', Split(s.points, s.ends, s.count), s.color, 0});
    }
    void Dots(const DotShape& s) override {
        shapes.push_back({'d', {std::vector<ImagePoint>(s.points, s.points + s.count)}, s.color, s.size});
    }
    void BeginClip(const ClipShape& s) override { shapes.push_back({'c', Split(s.points, s.ends, s.count), {}, 0}); }
    void EndClip() override { shapes.push_back({'x', {}, {}, 0}); }
};

// Shoelace sum over the edges, with j trailing i and starting at the last point so that the
// closing edge counts too. Counterclockwise loops (y upwards) come out positive: (0,0), (1,0),
// (0,1) gives 0.5. An empty loop gives 0, because the body never runs.
double SignedArea(const std::vector<ImagePoint>& loop) {
    double a = 0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) a += loop[j].x * loop[i].y - loop[i].x * loop[j].y;
    return a / 2;
}

// Gives each test a scratch folder of its own, made before it and removed after it. Inputs, the
// SVG reader's script and all results go there, so a test may list the folder to see exactly what
// a conversion left behind.
class VectorFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("plotvane_vector_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a cleanup that
        // fails does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Fills db from the file and tells whether that worked. The extension picks the reader, and
    // only a lower-case ".dwg" counts as DWG. The message buffer is dropped, so callers learn of a
    // failure but not its reason.
    static bool Read(DrawingDatabase& db, const fs::path& p) {
        char buffer[kMessageCapacity] = {0};
        return ReadDrawingFile(db, p.c_str(), p.extension() == ".dwg", false, buffer, sizeof buffer);
    }
    // The page size, then one line per path of the SVG: kind (stroke or
    // fill), fill rule, polylines (closed loops of a fill) and the box of its points.
    std::vector<std::string> SvgPaths(const fs::path& svg) {
        // Style properties override attributes of the same name. The numbers of a path are taken
        // alternately as x and y, which holds as long as its commands carry whole coordinate
        // pairs; control points of curves count towards the box as well. A fill's loops are
        // counted by its closings (Z), a stroke's polylines by their starts (M). A path without
        // numbers makes min() raise, and the script then ends with an error status.
        const fs::path script = Write("paths.py", R"(import re, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print('page', root.get('width'), root.get('height'))
for el in root.iter():
    if not el.tag.endswith('}path'):
        continue
    st = dict(el.attrib)
    for kv in st.get('style', '').split(';'):
        if ':' in kv:
            k, v = kv.split(':', 1)
            st[k.strip()] = v.strip()
    d = el.get('d', '')
    n = [float(x) for x in re.findall(r'-?[0-9]+(?:\.[0-9]*)?(?:e-?[0-9]+)?', d)]
    xs, ys = n[0::2], n[1::2]
    kind = 'stroke' if st.get('fill') == 'none' else 'fill'
    loops = d.count('Z') if kind == 'fill' else d.count('M')
    print(kind, st.get('fill-rule', 'nonzero'), loops, min(xs), min(ys), max(xs), max(ys))
)");
        const fs::path out = dir_ / "paths.txt";
        const std::string cmd = "python3 '" + script.string() + "' '" + svg.string() + "' > '" + out.string() + "'";
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // After a failure the caller still gets the lines that were written, perhaps none, hence
        // the callers' own check for an empty list.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "the SVG does not parse";
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir_;
};

// A printf format whose %d takes the drawing's unit code. It leaves the ENTITIES section open, so
// entities can be appended directly and Dxf closes the section after them.
const char* kHeader = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n%d\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";

std::string Dxf(int insUnits, const std::string& entities) {
    char head[160];
    std::snprintf(head, sizeof head, kHeader, insUnits);
    return head + entities + "0\nENDSEC\n0\nEOF\n";
}

// A closed square outline 0..100 and a solid hatch 20..80 with a hole 40..60.
const std::string kProbe =
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n100\n20\n0\n10\n100\n20\n100\n10\n0\n20\n100\n"
    "0\nHATCH\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n2\n"
    "92\n3\n72\n0\n73\n1\n93\n4\n10\n20\n20\n20\n10\n80\n20\n20\n10\n80\n20\n80\n10\n20\n20\n80\n97\n0\n"
    "92\n3\n72\n0\n73\n1\n93\n4\n10\n40\n20\n40\n10\n60\n20\n40\n10\n60\n20\n60\n10\n40\n20\n60\n97\n0\n"
    "75\n0\n76\n1\n98\n0\n";

// The shell's "command -v" succeeds only if the program is found on the PATH; its output is thrown
// away.
bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

}  // namespace

TEST(ShapeCollector, StopsAtItsWorkBudget) {
    KeepingSink sink;
    // The last argument is the work budget, here small enough for the 50 strokes below to overrun
    // it.
    ShapeCollector c(sink, 100, 100, 0.0f, 0.0f, 100);
    const CanvasPoint line[2] = {{0, 0}, {1, 1}};
    for (int i = 0; i < 50; ++i) c.Stroke(line, 2, false, Pen());
    EXPECT_TRUE(c.Exceeded());
    // A two-point stroke is reckoned at 2 + kShapeWork. The quotient is the number of strokes that
    // fit in 100, and the one more allows for the stroke that passes the limit.
    EXPECT_LE(sink.shapes.size(), 100u / (2 + ShapeCollector::kShapeWork) + 1);
}

TEST(ShapeCollector, ShapesReachTheSinkInWindowCoordinates) {
    KeepingSink sink;
    // The canvas origin lies at the middle of the window, moved by the two offsets: half of 200 by
    // 100 plus (0, 0.5) is (100, 50.5). The translation below adds 10 to x, and the expected
    // values further down are written as these sums.
    ShapeCollector c(sink, 200, 100, 0.0f, 0.5f, ShapeCollector::kMinWork);
    c.Translate(10, 0);
    c.Color(1, 0, 0);
    Pen pen;
    pen.width = 2.5f;
    const CanvasPoint lines[5] = {{0, 0}, {5, 0}, {5, 5}, {NAN, 1}, {-5, -5}};
    // The first polyline has three points, the second the NaN point and (-5, -5).
    const size_t lineEnds[2] = {3, 5};
    c.Stroke(lines, lineEnds, 2, true, pen);
    // Loops: a square with a hole, and one of two points (no area: left out).
    const CanvasPoint ring[10] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-10, -10},
                                  {10, -10},  {10, 10},  {-10, 10}, {0, 0},   {1, 1}};
    const size_t ringEnds[3] = {4, 8, 10};
    c.Color(0, 0, 1);
    c.Fill(ring, ringEnds, 3, FillRule::EvenOdd);
    // Pieces: a quad running clockwise, a triangle counterclockwise.
    const CanvasPoint pieces[7] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 1}};
    const size_t pieceEnds[2] = {4, 7};
    c.Fill(pieces, pieceEnds, 2, FillRule::Pieces);
    const CanvasPoint dots[2] = {{1, 2}, {3, 4}};
    c.Dots(dots, 2, 5);

    ASSERT_EQ(sink.shapes.size(), 4u);
    const Kept& stroke = sink.shapes[0];
    EXPECT_EQ(stroke.kind, 's');
    EXPECT_EQ(stroke.width, 2.5f);
    EXPECT_EQ(stroke.color.r, 1.0f);
    ASSERT_EQ(stroke.loops.size(), 2u);
    EXPECT_EQ(stroke.loops[0].size(), 3u);
    ASSERT_EQ(stroke.loops[1].size(), 1u);  // the point that lands nowhere is left out
    // The point (5, 0) lands at x = 115.
    EXPECT_DOUBLE_EQ(stroke.loops[0][1].x, 100 + 10 + 5);
    // The only point left of the second polyline is (-5, -5), at y = 45.5.
    EXPECT_DOUBLE_EQ(stroke.loops[1][0].y, 50.5 - 5);
    const Kept& fill = sink.shapes[1];
    EXPECT_EQ(fill.kind, 'e');
    EXPECT_EQ(fill.color.b, 1.0f);
    // Two loops of the three given: the two-point one encloses nothing.
    ASSERT_EQ(fill.loops.size(), 2u);
    EXPECT_DOUBLE_EQ(fill.loops[0][0].x, 100 + 10 - 20);
    EXPECT_DOUBLE_EQ(fill.loops[1][2].y, 50.5 + 10);
    const Kept& pieced = sink.shapes[2];
    EXPECT_EQ(pieced.kind, 'u');
    ASSERT_EQ(pieced.loops.size(), 2u);
    // Both pieces must arrive counterclockwise, so the quad has been turned round; 0.49 lies just
    // under the triangle's 0.5. With a single sense of rotation, overlapping pieces add up under a
    // nonzero winding rule instead of cancelling each other.
    for (const auto& loop : pieced.loops) EXPECT_GT(SignedArea(loop), 0.49);
    EXPECT_EQ(sink.shapes[3].kind, 'd');
    EXPECT_EQ(sink.shapes[3].width, 5.0f);
    ASSERT_EQ(sink.shapes[3].loops[0].size(), 2u);
    EXPECT_DOUBLE_EQ(sink.shapes[3].loops[0][1].x, 100 + 10 + 3);
}

TEST(ShapeCollector, DashedStrokesArriveAsTheirDashes) {
    // Dashes of 10 and gaps of 5 along a closed outline 0..40 and back (the
    // pattern runs on round the corner): the dashes of the image, one
    // polyline each.
    LinePattern pattern;
    // Positive elements are dashes and negative ones gaps; the period is the sum of their lengths,
    // 10 + 5.
    pattern.elements = {10, -5};
    pattern.period = 15;
    KeepingSink sink;
    ShapeCollector c(sink, 100, 100, -50.0f, -50.0f, ShapeCollector::kMinWork);  // window = canvas coordinates
    Pen pen;
    pen.pattern = &pattern;
    pen.patternPixels = 2;
    const CanvasPoint line[2] = {{0, 0}, {40, 0}};
    c.Stroke(line, 2, true, pen);
    ASSERT_EQ(sink.shapes.size(), 1u);
    const Kept& s = sink.shapes[0];
    // Measured along the 80 units there and back, dashes start every 15: 0, 15, 30, 45, 60 and 75.
    // Past the corner at 40 a distance s lies at x = 80 - s, so 45..55 becomes 35..25, and the
    // last dash, 75..85, is cut at the end of the outline to 5..0.
    const double expected[][2] = {{0, 10}, {15, 25}, {30, 40}, {35, 25}, {20, 10}, {5, 0}};
    ASSERT_EQ(s.loops.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(s.loops[i].size(), 2u);
        EXPECT_NEAR(s.loops[i][0].x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(s.loops[i][1].x, expected[i][1], 1e-9) << i;
    }
}

TEST(ShapeCollector, ClipsHoldTheStrokesBetweenThem) {
    KeepingSink sink;
    ShapeCollector c(sink, 100, 100, 0.0f, 0.0f, ShapeCollector::kMinWork);
    const CanvasPoint area[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const size_t areaEnd = 4;
    const CanvasPoint line[2] = {{-5, 5}, {15, 5}};
    c.BeginClip(area, &areaEnd, 1);
    c.Stroke(line, 2, false, Pen());
    c.EndClip();
    c.EndClip();  // a second end is nothing
    // An even-odd fill ends the clip under way.
    c.BeginClip(area, &areaEnd, 1);
    c.Stroke(line, 2, false, Pen());
    c.Fill(area, &areaEnd, 1, FillRule::EvenOdd);
    c.EndClip();
    // A clip of no area shows nothing of what is drawn inside it.
    const size_t none = 2;
    c.BeginClip(area, &none, 1);
    c.Stroke(line, 2, false, Pen());
    c.EndClip();
    std::string kinds;
    for (const Kept& k : sink.shapes) kinds += k.kind;
    // The first clip gives "csx" and its second end adds nothing. In the second clip the fill
    // sends the end itself before its own 'e', and the later EndClip finds no clip open. The third
    // clip sends neither its start, its stroke nor an end.
    EXPECT_EQ(kinds, "csxcsxe");
    ASSERT_EQ(sink.shapes[0].loops.size(), 1u);
    EXPECT_DOUBLE_EQ(sink.shapes[0].loops[0][2].x, 50 + 10);
}

TEST(ShapeCollector, ShapesSpendTheWorkBudgetAndClipsStillEnd) {
    KeepingSink sink;
    ShapeCollector c(sink, 100, 100, 0.0f, 0.0f, 100);
    const CanvasPoint area[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const size_t areaEnd = 4;
    c.BeginClip(area, &areaEnd, 1);
    const CanvasPoint line[2] = {{0, 0}, {1, 1}};
    for (int i = 0; i < 50; ++i) c.Stroke(line, 2, false, Pen());
    c.EndClip();
    EXPECT_TRUE(c.Exceeded());
    EXPECT_LE(c.Work(), 100u + ShapeCollector::kShapeWork);  // the last spending passes it
    ASSERT_GE(sink.shapes.size(), 3u);
    // The quotient is the number of two-point strokes the whole budget could pay for; the other
    // two leave room for the start and the end of the clip.
    EXPECT_LE(sink.shapes.size(), 100u / (2 + ShapeCollector::kShapeWork) + 2);
    EXPECT_EQ(sink.shapes.front().kind, 'c');
    // The end arrives although the budget is already spent. Without it a sink would go on clipping
    // whatever it draws next.
    EXPECT_EQ(sink.shapes.back().kind, 'x');
}

TEST_F(VectorFileTest, ClippedStrokesOfTheWriterStayInsideTheArea) {
    // Strokes across the page clipped to a square ring, written as PDF and
    // rasterised: ink inside the ring only.
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm is not installed";
    const fs::path pdf = dir_ / "clip.pdf";
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 100, 100);
        cairo_t* cr = cairo_create(surface);
        // Window and page are both 100 by 100, so a window unit is a point, and at 72 dpi also one
        // pixel of the raster.
        CairoShapeWriter writer(cr, 100, 100, 100, 100);
        writer.Background({1, 1, 1});
        // Both squares run the same way round, so the inner one is a hole only under the even-odd
        // rule; nonzero winding would fill it.
        const ImagePoint area[8] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {40, 40}, {60, 40}, {60, 60}, {40, 60}};
        const size_t areaEnds[2] = {4, 8};
        writer.BeginClip({area, areaEnds, 2});
        std::vector<ImagePoint> lines;
        std::vector<size_t> ends;
        for (int y = 0; y < 100; y += 2) {
            lines.push_back({0, y + 0.5});
            lines.push_back({100, y + 0.5});
            ends.push_back(lines.size());
        }
        // The pointers are taken only now, since the vectors may move their contents while they
        // grow.
        writer.Stroke({lines.data(), ends.data(), ends.size(), false, {0, 0, 0}, 2});
        writer.EndClip();
        // At y = 10 this line runs wholly below the ring, which starts at 20, so any of its ink
        // proves that the clip has ended.
        const ImagePoint mark[2] = {{0, 10}, {100, 10}};
        const size_t markEnd = 2;
        writer.Stroke({mark, &markEnd, 1, false, {0, 0, 0}, 2});  // after the clip: whole
        writer.Finish();
        cairo_destroy(cr);
        // Finishing the surface writes out the rest of the PDF. The status is read after that, to
        // catch write errors as well, and before the last reference to the surface goes.
        cairo_surface_finish(surface);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
    }
    // Only a prefix: pdftoppm adds the page number and the extension, which is why the folder is
    // searched for the .pgm afterwards.
    const fs::path ppm = dir_ / "clip";
    const std::string cmd = "pdftoppm -r 72 -gray '" + pdf.string() + "' '" + ppm.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    fs::path page;
    for (const auto& f : fs::directory_iterator(dir_))
        if (f.path().extension() == ".pgm") page = f.path();
    ASSERT_FALSE(page.empty());
    std::ifstream in(page, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Exactly one whitespace byte separates the header from the pixels; skipping more could
    // swallow pixel bytes.
    in.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 100);
    std::vector<unsigned char> g(size_t(w) * size_t(h));
    in.read(reinterpret_cast<char*>(g.data()), std::streamsize(g.size()));
    // Page rows run downwards: window y is 100 - row.
    auto dark = [&](int x, int windowY0, int windowY1) {  // any ink in the column between two window rows
        // The range is half open, and window row 0 is the last row of the raster, 99.
        for (int y = windowY0; y < windowY1; ++y)
            if (g[size_t(100 - 1 - y) * size_t(w) + size_t(x)] < 128) return true;
        return false;
    };
    EXPECT_TRUE(dark(30, 25, 35));   // inside the ring
    // Rows 42..57 stay two pixels clear of the hole's edges at 40 and 60, so blurred edge pixels
    // do not count.
    EXPECT_FALSE(dark(50, 42, 58));  // its hole
    EXPECT_FALSE(dark(10, 25, 75));  // outside
    EXPECT_FALSE(dark(90, 25, 75));
    EXPECT_TRUE(dark(10, 8, 12));    // the stroke after the clip
    EXPECT_TRUE(dark(50, 8, 12));
}

TEST_F(VectorFileTest, SvgHoldsTheProbeWhereTheFitPutsIt) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Write("probe.dxf", Dxf(4, kProbe))));
    EXPECT_EQ(db.insUnits, 4);
    // Frame -5..105 on 1100 points: 10 points a unit, the origin at (50, 1050).
    VectorOptions o;
    o.width = 1100;
    std::string error;
    const fs::path svg = dir_ / "probe.svg";
    ASSERT_TRUE(WriteVectorFile(db, svg.string(), VectorFormat::Svg, o, error)) << error;
    // The temporary name must be gone once the file is complete.
    EXPECT_FALSE(fs::exists(dir_ / "probe.svg.partial"));

    bool outline = false, hatch = false;
    const std::vector<std::string> lines = SvgPaths(svg);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "page 1100pt 1100pt");
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string kind, rule;
        int subpaths = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Skips the page line too: its third field "1100pt" gives the integer 1100, and the "pt"
        // left over is no number for x0.
        if (!(in >> kind >> rule >> subpaths >> x0 >> y0 >> x1 >> y1)) continue;
        auto near = [](double a, double b) { return std::abs(a - b) <= 1.0; };
        if (kind == "stroke" && near(x0, 50) && near(y0, 50) && near(x1, 1050) && near(y1, 1050)) outline = true;
        // With the frame starting at -5, x = 20 lands at (20 + 5) * 10 = 250 and x = 80 at 850.
        // SVG's y runs downwards, but the square hatch lies centred in the frame, so the same
        // numbers hold. The two subpaths are its border and its hole.
        if (kind == "fill" && rule == "evenodd" && subpaths == 2 && near(x0, 250) && near(y0, 250) &&
            near(x1, 850) && near(y1, 850))
            hatch = true;
    }
    EXPECT_TRUE(outline) << "no stroke of the square at 50..1050";
    EXPECT_TRUE(hatch) << "no even-odd fill of the hatch at 250..850 with its hole";
}

TEST_F(VectorFileTest, AtAScaleTheDrawingUnitHasItsMillimetres) {
    // The millimetres are length times the unit's size in millimetres, divided by scale. For code
    // 6, a metre, that is 1 * 1000 / 50 = 20; for code 1, an inch, 2 * 25.4 / 1 = 50.8. Code 0, no
    // unit, is expected to behave like millimetres.
    struct Case {
        int insUnits;
        double length;  // of the line, drawing units
        double scale;
        double millimetres;  // on paper
    } cases[] = {{4, 100, 2, 50}, {0, 100, 2, 50}, {6, 1, 50, 20}, {1, 2, 1, 50.8}, {5, 10, 10, 10}};
    for (const Case& k : cases) {
        DrawingDatabase db;
        const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" + std::to_string(k.length) + "\n21\n0\n";
        ASSERT_TRUE(Read(db, Write("line.dxf", Dxf(k.insUnits, line))));
        VectorOptions o;
        o.scale = k.scale;
        o.page = PageSize::A4;
        o.landscape = true;
        std::string error;
        const fs::path svg = dir_ / "line.svg";
        ASSERT_TRUE(WriteVectorFile(db, svg.string(), VectorFormat::Svg, o, error)) << error;
        bool found = false;
        const std::vector<std::string> lines = SvgPaths(svg);
        ASSERT_FALSE(lines.empty());
        // A4 lying on its side, 297 by 210 mm, in points of 1/72 inch: 297 * 72 / 25.4 = 841.89.
        EXPECT_EQ(lines[0], "page 841.889764pt 595.275591pt");
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string kind, rule;
            int n = 0;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // Every stroke in the file is measured, so one of another length fails the test as
            // well.
            if (in >> kind >> rule >> n >> x0 >> y0 >> x1 >> y1 && kind == "stroke") {
                found = true;
                // From points back to millimetres. The box is that of the path's coordinates, so
                // the pen's width does not add to the length.
                EXPECT_NEAR((x1 - x0) * 25.4 / 72, k.millimetres, 0.05) << "INSUNITS " << k.insUnits;
                // The line has to sit in the middle of the page's width.
                EXPECT_NEAR((x0 + x1) / 2, 841.89 / 2, 1.0);
            }
        }
        EXPECT_TRUE(found) << "INSUNITS " << k.insUnits;
    }
}

TEST_F(VectorFileTest, AFailedConversionLeavesNoFile) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Write("probe.dxf", Dxf(4, kProbe))));
    std::string error;
    // Past the work budget: an earlier file of the name stays as it was.
    const fs::path pdf = Write("probe.pdf", "earlier");
    VectorOptions tight;
    // Far too little work for the probe's outline and hatch, so the writing breaks off.
    tight.maxWork = 20;
    EXPECT_FALSE(WriteVectorFile(db, pdf.string(), VectorFormat::Pdf, tight, error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(pdf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
    // A page too large to write, and a folder that does not exist.
    VectorOptions huge;
    // A scale of 2 halves the drawing, so 1e-6 enlarges it a million times: the 100 mm square
    // would be 100 km wide.
    huge.scale = 1e-6;
    EXPECT_FALSE(WriteVectorFile(db, (dir_ / "huge.svg").string(), VectorFormat::Svg, huge, error));
    EXPECT_FALSE(WriteVectorFile(db, (dir_ / "none" / "x.svg").string(), VectorFormat::Svg, {}, error));
    // The listing also catches temporary files left by the failed attempts. It is sorted because a
    // directory iterator gives no fixed order.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"probe.dxf", "probe.pdf"}));
}

// The ink of the PDF, rasterised at one pixel a point, against the ink of the
// image of the same drawing: F1 of the two after a 2-pixel dilation.
TEST_F(VectorFileTest, PdfMatchesTheImageOfCorpusDrawings) {
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const char* names[] = {"dxf/qcad_entities.dxf", "dxf/cnc2_stone_540203_r2018.dxf", "dwg/lzx_my_sign.dwg"};
    int tried = 0;
    for (const char* name : names) {
        const fs::path input = fs::path(PV_CORPUS_DIR) / name;
        if (!fs::exists(input)) continue;
        ++tried;
        DrawingDatabase db;
        ASSERT_TRUE(Read(db, input)) << name;
        std::unique_ptr<Bitmap> image = RenderDrawing(db, 0, 0, false);
        ASSERT_TRUE(image) << name;
        // A fresh read, so that nothing the rendering may have changed in the first database can
        // reach the PDF.
        DrawingDatabase vdb;
        ASSERT_TRUE(Read(vdb, input)) << name;
        std::string error;
        const fs::path pdf = dir_ / "out.pdf";
        ASSERT_TRUE(WriteVectorFile(vdb, pdf.string(), VectorFormat::Pdf, {}, error)) << error;
        // With -singlefile the result is named out.ppm, without a page number; each drawing
        // overwrites the one before.
        const std::string cmd =
            "pdftoppm -r 72 -singlefile '" + pdf.string() + "' '" + (dir_ / "out").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);

        std::ifstream in(dir_ / "out.ppm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxv = 0;
        in >> magic >> w >> h >> maxv;
        in.get();
        ASSERT_EQ(magic, "P6");
        // The masks are compared pixel by pixel, so the default page in points must equal the
        // default image in pixels.
        ASSERT_EQ(w, image->width) << name;
        ASSERT_EQ(h, image->height) << name;
        std::vector<unsigned char> ppm(size_t(w) * h * 3);
        in.read(reinterpret_cast<char*>(ppm.data()), std::streamsize(ppm.size()));
        // A file shorter than its header promises would have set the stream's fail state.
        ASSERT_TRUE(in) << name;

        // Ink: a pixel that is not the white background.
        std::vector<char> a(size_t(w) * h), b(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The image's rows are stored bottom first and take Stride() bytes each, while the
                // PPM runs from the top without padding.
                const uint8_t* p = &image->bits[size_t(h - 1 - y) * image->Stride() + size_t(x) * 3];
                const unsigned char* q = &ppm[(size_t(y) * w + x) * 3];
                // The darkest channel decides, so pure red counts as ink, and the differing
                // channel order of the two images does not matter. Faint edge pixels from 208
                // upwards count as background.
                a[size_t(y) * w + x] = std::min({p[0], p[1], p[2]}) < 208;
                b[size_t(y) * w + x] = std::min({q[0], q[1], q[2]}) < 208;
            }
        auto dilate = [&](const std::vector<char>& m) {
            // Written to a separate mask, so that pixels just set do not spread further. Each ink
            // pixel becomes a 5 by 5 square, cut off at the borders of the image.
            std::vector<char> d(m.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!m[size_t(y) * w + x]) continue;
                    for (int j = std::max(0, y - 2); j <= std::min(h - 1, y + 2); ++j)
                        for (int i = std::max(0, x - 2); i <= std::min(w - 1, x + 2); ++i) d[size_t(j) * w + i] = 1;
                }
            return d;
        };
        // Each mask is held undilated against the dilated other one: lines may lie up to two
        // pixels apart, yet the thickened ink itself is never counted.
        const std::vector<char> da = dilate(a), db2 = dilate(b);
        double inkA = 0, inkB = 0, hitA = 0, hitB = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            inkA += a[i];
            inkB += b[i];
            hitA += a[i] && db2[i];
            hitB += b[i] && da[i];
        }
        // Rules out a nearly blank image and a division by zero in the recall. If the PDF has no
        // ink at all, the precision is NaN and the comparison with 0.95 fails.
        ASSERT_GT(inkA, 1000) << name;
        const double precision = hitB / inkB, recall = hitA / inkA;
        // The harmonic mean is pulled towards the weaker of the two: a precision of 1 with a
        // recall of 0.9 gives 1.8 / 1.9 = 0.947, which is not enough.
        const double f1 = 2 * precision * recall / (precision + recall);
        std::printf("%s: F1 %.4f (precision %.4f, recall %.4f, ink %.0f / %.0f px)\n", name, f1, precision, recall, inkB, inkA);
        EXPECT_GT(f1, 0.95) << name;
    }
    // Single missing drawings are passed over; the test counts as skipped only when none was
    // found.
    if (tried == 0) GTEST_SKIP() << "no corpus at " << PV_CORPUS_DIR;
}
