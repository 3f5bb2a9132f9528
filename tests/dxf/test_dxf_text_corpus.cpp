// The drawings of the corpus that hold TEXT or MTEXT records in model space
// get their texts.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> DxfFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(PV_CORPUS_DIR) / "dxf";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".dxf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Whether a text DXF file holds a TEXT or MTEXT record in its ENTITIES
// section (texts of anonymous blocks, such as those of dimensions, are not
// converted): a group 0 line followed by that value line.
bool HoldsModelSpaceTexts(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string prev, line;
    bool entities = false;
    auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        size_t a = 0;
        while (a < s.size() && s[a] == ' ') ++a;
        return s.substr(a);
    };
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (prev == "2" && line == "ENTITIES") entities = true;
        if (prev == "0" && line == "ENDSEC") entities = false;
        if (entities && prev == "0" && (line == "TEXT" || line == "MTEXT")) return true;
        prev = line;
    }
    return false;
}

struct TextCount {
    size_t texts = 0, withInk = 0;
};

void Count(const EntityPtr& e, TextCount& n) {
    if (e->type == TypeCode::Text) {
        ++n.texts;
        n.withInk += !static_cast<const mmText&>(*e).text.empty();
    } else if (e->type == TypeCode::MText) {
        ++n.texts;
        n.withInk += !static_cast<const mmMText&>(*e).text.empty();
    }
}

}  // namespace

TEST(DxfTextCorpus, FilesWithTextRecordsGetTheirTexts) {
    const auto files = DxfFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    int checked = 0;
    for (const auto& p : files) {
        if (!HoldsModelSpaceTexts(p)) continue;
        SCOPED_TRACE(p.filename().string());
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        if (!ReadDxfFile(db, p.wstring())) continue;  // binary files are refused
        ++checked;
        TextCount n;
        for (const EntityPtr& e : db.entities) Count(e, n);
        EXPECT_GT(n.withInk, 0u);
        // The measuring pass leaves every model-space text with finite extents.
        NullCanvas none;
        DrawPass pass(db.blocks, db.glyphs);
        for (const EntityPtr& e : db.entities) {
            if (e->type != TypeCode::Text && e->type != TypeCode::MText) continue;
            e->Draw(none, pass, 1.0f, 0, 0);
            const Extents x = e->GetExtents();
            EXPECT_TRUE(std::isfinite(x.minX) && std::isfinite(x.maxX) && std::isfinite(x.minY) &&
                        std::isfinite(x.maxY));
        }
    }
    EXPECT_GT(checked, 5);
}
