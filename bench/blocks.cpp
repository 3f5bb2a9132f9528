// Block reference speed: converts generated drawings end to end (read and
// render at the default 1460 pixels) and reports the time of each.
//   1. 10,000 inserts of one block of 50 entities (lines, polylines, circles, arcs);
//   2. three levels of nesting, 100 inserts per level: 100 inserts in model
//      space of a block holding 100 inserts of a block holding 100 inserts of
//      a leaf block with one line (1,000,000 leaf lines).
// Exits non-zero when a drawing takes 2 s or more.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "view/Renderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A DXF group is two lines, the code and then its value. A string literal converts to std::string
// but not to double, so Group(f, 70, "0") lands here and writes 0, while Group(f, 10, 0.0) takes
// the overload below and writes 0.000000. Integer values are therefore passed as text.
void Group(std::FILE* f, int code, const std::string& value) { std::fprintf(f, "%d\n%s\n", code, value.c_str()); }
void Group(std::FILE* f, int code, double value) { std::fprintf(f, "%d\n%.6f\n", code, value); }

// Refers to the block by name, so the name must match one given to BeginBlock. Codes 41 and 42 get
// the same scale, which keeps circles and arcs round, and the rotation is in degrees.
void Insert(std::FILE* f, const char* block, double x, double y, double scale, double rotation) {
    Group(f, 0, "INSERT");
    Group(f, 8, "0");
    Group(f, 2, block);
    Group(f, 10, x);
    Group(f, 20, y);
    Group(f, 41, scale);
    Group(f, 42, scale);
    Group(f, 50, rotation);
}

// Entities written between this call and EndBlock belong to the block. Its base point is the
// origin, so an insert's point is where the block's own (0, 0) lands.
void BeginBlock(std::FILE* f, const char* name) {
    Group(f, 0, "BLOCK");
    Group(f, 8, "0");
    Group(f, 2, name);
    Group(f, 70, "0");
    Group(f, 10, 0.0);
    Group(f, 20, 0.0);
}

void EndBlock(std::FILE* f) {
    Group(f, 0, "ENDBLK");
    Group(f, 8, "0");
}

// Writes 30 lines, 10 polylines, 5 circles and 5 arcs. The label printed by main says 50, so keep
// the loop counts adding up to that. Unrotated, the shapes stay within about 3.95 by 2.6 units,
// inside the 5 by 4 grid step main uses.
void FiftyEntities(std::FILE* f) {
    for (int i = 0; i < 30; ++i) {
        Group(f, 0, "LINE");
        Group(f, 8, "0");
        // Colours run from 1 to 7 and start again: i = 6 gives 7, i = 7 gives 1.
        Group(f, 62, std::to_string(1 + i % 7));
        Group(f, 10, i * 0.1);
        Group(f, 20, 0.0);
        Group(f, 11, i * 0.1);
        Group(f, 21, 1.0);
    }
    for (int i = 0; i < 10; ++i) {
        Group(f, 0, "LWPOLYLINE");
        Group(f, 8, "0");
        // The vertex count must agree with the loop over k below; flag 70 = 1 closes the outline.
        Group(f, 90, "4");
        Group(f, 70, "1");
        for (int k = 0; k < 4; ++k) {
            // For i = 0 the corners are (3, 0), (3.5, 0), (3.5, 0.5) and (3, 0.5), a square walked
            // counter-clockwise; each later one moves 0.05 to the right.
            Group(f, 10, 3.0 + i * 0.05 + (k == 1 || k == 2 ? 0.5 : 0));
            Group(f, 20, 0.0 + (k >= 2 ? 0.5 : 0));
        }
    }
    for (int i = 0; i < 5; ++i) {
        Group(f, 0, "CIRCLE");
        Group(f, 8, "0");
        Group(f, 10, 1.0);
        Group(f, 20, 2.0);
        Group(f, 40, 0.2 + 0.1 * i);
    }
    for (int i = 0; i < 5; ++i) {
        Group(f, 0, "ARC");
        Group(f, 8, "0");
        Group(f, 10, 3.0);
        Group(f, 20, 2.0);
        Group(f, 40, 0.2 + 0.1 * i);
        Group(f, 50, 0.0);
        Group(f, 51, 135.0);
    }
}

// The callbacks are plain function pointers, so the lambdas passed in cannot capture anything.
// Returns the path of the finished file, which Run deletes, or an empty string when no temporary
// file can be created.
std::string Write(const char* name, void (*blocks)(std::FILE*), void (*entities)(std::FILE*)) {
    // mkstemp overwrites the six X characters in place, so this must be a writable array and the X
    // run must stay at the end.
    char path[] = "/tmp/plotvane_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    std::FILE* f = fdopen(fd, "w");
    Group(f, 0, "SECTION");
    Group(f, 2, "BLOCKS");
    blocks(f);
    Group(f, 0, "ENDSEC");
    Group(f, 0, "SECTION");
    Group(f, 2, "ENTITIES");
    entities(f);
    Group(f, 0, "ENDSEC");
    Group(f, 0, "EOF");
    // Closing flushes the buffered groups and closes fd too, so the file is complete before Run
    // reads it.
    std::fclose(f);
    (void)name;
    return path;
}

bool Run(const char* what, const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    // Widening byte by byte is enough because the path is plain ASCII.
    const bool read = ReadDxfFile(db, std::wstring(path.begin(), path.end()));
    const auto t1 = std::chrono::steady_clock::now();
    // Rendering is skipped after a failed read; its time is then near zero, but ok still fails
    // through read.
    auto bitmap = read ? RenderDrawing(db, 0, 0, false) : nullptr;
    const auto t2 = std::chrono::steady_clock::now();
    // Deleted after the last clock reading, so the removal is not counted, and also when reading
    // failed.
    std::remove(path.c_str());
    const double readSeconds = std::chrono::duration<double>(t1 - t0).count();
    const double renderSeconds = std::chrono::duration<double>(t2 - t1).count();
    const double total = readSeconds + renderSeconds;
    const bool ok = read && bitmap && total < 2.0;
    std::printf("%-44s read %.3f s, render %.3f s, total %.3f s, image %dx%d: %s\n", what, readSeconds,
                renderSeconds, total, bitmap ? bitmap->width : 0, bitmap ? bitmap->height : 0,
                ok ? "under 2 s" : "TOO SLOW OR FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    // Mesa reads this variable to choose its driver, so it is set before anything is rendered. A
    // value already in the environment wins.
    if (!std::getenv("GALLIUM_DRIVER")) setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    const std::string many = Write(
        "many", [](std::FILE* f) {
            BeginBlock(f, "PART");
            FiftyEntities(f);
            EndBlock(f);
        },
        [](std::FILE* f) {
            // A grid of 100 by 100, with a quarter turn more for each next insert: i = 257 is
            // column 57, row 2, so it lands at (285, 8) turned by 90 degrees.
            for (int i = 0; i < 10000; ++i) Insert(f, "PART", (i % 100) * 5.0, (i / 100) * 4.0, 1.0, (i % 4) * 90.0);
        });
    const std::string nested = Write(
        "nested", [](std::FILE* f) {
            BeginBlock(f, "LEAF");
            Group(f, 0, "LINE");
            Group(f, 8, "0");
            Group(f, 10, 0.0);
            Group(f, 20, 0.0);
            Group(f, 11, 0.8);
            Group(f, 21, 0.5);
            EndBlock(f);
            const char* names[3] = {"LEAF", "MID", "TOP"};
            // Level 1 fills MID with inserts of LEAF and level 2 fills TOP with inserts of MID, so
            // each block is defined before another refers to it. The 0.1 scale keeps a copy inside
            // its 1-unit cell: MID is 9 + 0.08 = 9.08 wide and shrinks to 0.908 within TOP.
            for (int level = 1; level < 3; ++level) {
                BeginBlock(f, names[level]);
                for (int i = 0; i < 100; ++i)
                    Insert(f, names[level - 1], (i % 10) * 1.0, (i / 10) * 1.0, 0.1, 0.0);
                EndBlock(f);
            }
        },
        [](std::FILE* f) {
            // Placed at full scale only one unit apart, the TOP copies, about 9.9 units wide,
            // overlap heavily.
            for (int i = 0; i < 100; ++i) Insert(f, "TOP", (i % 10) * 1.0, (i / 10) * 1.0, 1.0, 0.0);
        });
    // An argument "many" or "nested" runs only that drawing.
    bool ok = true;
    // The &= does not short-circuit, so the second drawing is still timed when the first fails. An
    // unknown argument runs both.
    if (only != "nested") ok &= Run("10,000 inserts of a 50-entity block", many);
    if (only != "many") ok &= Run("3 nested levels, 100 inserts each", nested);
    return ok ? 0 : 1;
}
