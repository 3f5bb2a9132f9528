#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> CorpusDxfFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path dir = fs::path(PV_CORPUS_DIR) / "dxf";
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool StartsWithBinarySentinel(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    char head[18] = {};
    f.read(head, sizeof head);
    return std::string(head, sizeof head) == "AutoCAD Binary DXF";
}

// True when the file's ENTITIES section holds a line, arc, circle or polyline
// record outside paper space (a line-by-line scan of its own).
bool HasPlainGeometry(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::string code, value;
    auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        size_t i = s.find_first_not_of(' ');
        s = i == std::string::npos ? std::string() : s.substr(i);
    };
    bool inEntities = false, afterSection = false, candidate = false, paper = false;
    auto closeRecord = [&] { return candidate && !paper; };
    while (std::getline(f, code) && std::getline(f, value)) {
        trim(code);
        trim(value);
        if (code == "0") {
            if (inEntities && closeRecord()) return true;
            candidate = paper = false;
            if (value == "ENDSEC") inEntities = false;
            afterSection = value == "SECTION";
            candidate = inEntities && (value == "LINE" || value == "ARC" || value == "CIRCLE" ||
                                       value == "LWPOLYLINE" || value == "POLYLINE");
            continue;
        }
        if (afterSection && code == "2") inEntities = value == "ENTITIES";
        afterSection = false;
        if (code == "67" && value != "0") paper = true;
    }
    return false;
}
}  // namespace

// Every file of the corpus goes through the reader without a crash (the
// sanitizer build reports any fault); text files with plain geometry in
// model space give entities, and so do binary ones.
TEST(DxfCorpus, EveryFileReadsCleanly) {
    const auto files = CorpusDxfFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    int withGeometry = 0;
    for (const auto& p : files) {
        SCOPED_TRACE(p.filename().string());
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        const bool ok = ReadDxfFile(db, p.wstring());
        EXPECT_TRUE(ok);
        if (StartsWithBinarySentinel(p) || HasPlainGeometry(p)) {
            ++withGeometry;
            EXPECT_GT(db.entities.size(), 0u);
            // Rendered on white, some pixel is inked.
            std::unique_ptr<Bitmap> image = RenderDrawing(db, 300, 0, false);
            ASSERT_TRUE(image);
            bool ink = false;
            for (int y = 0; y < image->height && !ink; ++y)
                for (int x = 0; x < image->width && !ink; ++x) {
                    const uint8_t* px = image->PixelFromTop(x, y);
                    ink = px[0] != 255 || px[1] != 255 || px[2] != 255;
                }
            EXPECT_TRUE(ink);
        }
    }
    EXPECT_GT(withGeometry, 10);
}
