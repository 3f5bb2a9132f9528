// Real drawings: every composite record of model space that the reader
// converts shows up as its entity class, and every drawing renders.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

struct Counts {
    int inserts = 0, splines = 0, hatches = 0, dimensions = 0;
};

// Counts, by a line scan of its own, the visible (60 absent or 0) model-space INSERT and SPLINE
// records, HATCH records with a line, arc, elliptic arc or spline edge or a polyline path,
// and DIMENSION records of the types 0 to 6 or naming a block.
Counts ScanEntities(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::string code, value;
    auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        size_t i = s.find_first_not_of(' ');
        s = i == std::string::npos ? std::string() : s.substr(i);
    };
    Counts c;
    bool inEntities = false, afterSection = false, paper = false, invisible = false, drawable = false;
    std::string kind;
    auto close = [&] {
        if (!inEntities || paper || invisible || !drawable) return;
        if (kind == "INSERT") ++c.inserts;
        if (kind == "SPLINE") ++c.splines;
        if (kind == "HATCH") ++c.hatches;
        if (kind == "DIMENSION") ++c.dimensions;
    };
    while (std::getline(f, code) && std::getline(f, value)) {
        trim(code);
        trim(value);
        if (code == "0") {
            close();
            kind = value;
            paper = false;
            invisible = false;
            drawable = kind == "INSERT" || kind == "SPLINE";
            if (value == "ENDSEC") inEntities = false;
            afterSection = value == "SECTION";
            continue;
        }
        if (afterSection && code == "2") inEntities = value == "ENTITIES";
        afterSection = false;
        if (code == "67" && value != "0") paper = true;
        if (code == "60" && value != "0") invisible = true;
        if (kind == "HATCH" && ((code == "72" && (value == "1" || value == "2" || value == "3" || value == "4")) ||
                                (code == "92" && (std::atoi(value.c_str()) & 2))))
            drawable = true;
        if (kind == "DIMENSION" && code == "70") {
            const int type = std::atoi(value.c_str()) & 31;
            drawable = drawable || type <= 6;
        }
        // A dimension of any type is kept for its block.
        if (kind == "DIMENSION" && code == "2" && !value.empty()) drawable = true;
    }
    close();
    return c;
}

bool IsBinaryDxf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    char head[18] = {};
    f.read(head, sizeof head);
    return std::string(head, sizeof head) == "AutoCAD Binary DXF";
}

}  // namespace

TEST(DxfCompositeCorpus, CompositeEntitiesAreConvertedAndDrawn) {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path dir = fs::path(PV_CORPUS_DIR) / "dxf";
    if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "corpus not present";
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".dxf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    Counts total;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        // The scan below reads text lines: binary files are tested elsewhere.
        if (IsBinaryDxf(p)) continue;
        ASSERT_TRUE(ReadDxfFile(db, p.wstring()));
        const Counts want = ScanEntities(p);
        std::map<uint32_t, int> have;
        for (const EntityPtr& e : db.entities) ++have[e->type];
        EXPECT_EQ(have[TypeCode::BlockRef], want.inserts);
        EXPECT_EQ(have[TypeCode::Spline], want.splines);
        EXPECT_EQ(have[TypeCode::Hatch], want.hatches);
        EXPECT_EQ(have[TypeCode::Dimension], want.dimensions);
        total.inserts += want.inserts;
        total.splines += want.splines;
        total.hatches += want.hatches;
        total.dimensions += want.dimensions;
        EXPECT_TRUE(RenderDrawing(db, 400, 0, false));
        // Every reference that stays shown has bounded extents after the render.
        for (const EntityPtr& e : db.entities)
            if (e->type == TypeCode::BlockRef && e->visible) {
                EXPECT_LE(e->extents.minX, e->extents.maxX);
                EXPECT_LE(e->extents.maxX - e->extents.minX, kUnboundedSize);
            }
    }
    EXPECT_GT(total.inserts, 10);
    EXPECT_GT(total.splines, 10);
    EXPECT_GT(total.hatches, 10);
    EXPECT_GT(total.dimensions, 10);
}
