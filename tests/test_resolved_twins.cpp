// The DXF and the DWG of one drawing resolve every entity's properties alike:
// the corpus holds drawings saved in both forms by the program that made them.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What an entity is drawn with, in terms that do not depend on the order the
// reader met things in: the layer by name, the pattern by its elements.
struct Resolved {
    bool withLayer = true;  // the layer's name and the width take part
    std::wstring layer;
    int32_t colorIndex = 0;
    uint32_t rgb = 0;
    int32_t lineWidth = 0;
    int32_t visible = 0;
    std::vector<double> pattern;  // empty: solid; {-2}: by block
    bool operator<(const Resolved& o) const {
        if (!withLayer)
            return std::tie(colorIndex, rgb, visible, pattern) < std::tie(o.colorIndex, o.rgb, o.visible, o.pattern);
        return std::tie(layer, colorIndex, rgb, lineWidth, visible, pattern) <
               std::tie(o.layer, o.colorIndex, o.rgb, o.lineWidth, o.visible, o.pattern);
    }
    bool operator==(const Resolved& o) const { return !(*this < o) && !(o < *this); }
};

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? std::string(1, char(c)) : "?";
    return s;
}

std::string Describe(const Resolved& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "index %d rgb %06x width %d visible %d pattern %zu", r.colorIndex, r.rgb,
                  r.lineWidth, r.visible, r.pattern.size());
    return "layer " + Narrow(r.layer) + " " + buf;
}

// An entity found by where it stands: its kind, its vertex count and its
// first vertex to a thousandth of a unit, within model space or its block.
using Key = std::tuple<std::wstring, uint32_t, int32_t, long long, long long>;

void Collect(const DrawingDatabase& db, const std::wstring& space, const std::vector<EntityPtr>& entities,
             bool withLayer, std::map<Key, std::multiset<Resolved>>& out) {
    for (const EntityPtr& e : entities) {
        if (!e) continue;
        Resolved r;
        r.withLayer = withLayer;
        if (const LayerRecord* layer = db.LayerByNumber(e->layer)) r.layer = layer->name;
        r.colorIndex = e->colorIndex;
        r.rgb = e->rgb;
        r.lineWidth = e->lineWidth;
        r.visible = e->visible;
        if (e->linePattern == kLinePatternByBlock) {
            r.pattern = {-2.0};
        } else if (const LinePattern* p = db.linePatterns.At(e->linePattern)) {
            for (double v : p->elements) r.pattern.push_back(std::round(v * 1e6) / 1e6);
        }
        long long x = 0, y = 0;
        if (e->VertexCount() > 0) {
            x = std::llround(e->vertices[0].x * 1000);
            y = std::llround(e->vertices[0].y * 1000);
        }
        out[Key{space, e->type, e->VertexCount(), x, y}].insert(r);
    }
}

std::map<Key, std::multiset<Resolved>> ResolvedEntities(const DrawingDatabase& db, bool withLayer) {
    std::map<Key, std::multiset<Resolved>> out;
    Collect(db, L"", db.entities, withLayer, out);
    // Named blocks: anonymous ones are named after their record in DWG.
    for (const auto& [number, block] : db.blocks)
        if (block && !block->name.empty() && block->name[0] != L'*') Collect(db, block->name, block->entities, withLayer, out);
    return out;
}

std::filesystem::path Corpus() { return PV_CORPUS_DIR; }

}  // namespace

// Entities are matched by kind, place and block; each one's layer, colour
// index, RGB word, width, visibility and dash pattern must be the same. The
// two files of ucdp_test_r2018 were saved by different programs: its DWG
// spells the layer names with underscores where the DXF has spaces and gives
// its layers no lineweight where the DXF gives 0.25 mm, so there the layer's
// name and the width are left out.
TEST(ResolvedTwins, DxfAndDwgOfOneDrawingResolveEveryEntityAlike) {
    const struct {
        const char* dwg;
        const char* dxf;
        bool sameLayers;
    } twins[] = {
        {"dwg/trk_test1_r2010.dwg", "dxf/trk_test1_r2010_large.dxf", true},
        {"dwg/gcs_test_r2013.dwg", "dxf/gcs_test_attribs_r2018.dxf", true},
        {"dwg/ucdp_test_r2018.dwg", "dxf/ucdp_test_r2018.dxf", false},
    };
    int compared = 0;
    for (const auto& [dwgName, dxfName, sameLayers] : twins) {
        const std::filesystem::path dwg = Corpus() / dwgName, dxf = Corpus() / dxfName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dwg, ec) || !std::filesystem::is_regular_file(dxf, ec)) continue;
        SCOPED_TRACE(dwgName);
        DrawingDatabase a, b;
        a.ResetDrawing(true, false);
        char message[256] = {};
        ASSERT_TRUE(ReadDwgFile(a, dwg.wstring(), message, sizeof message)) << message;
        b.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(b, dxf.wstring()));
        const auto fromDwg = ResolvedEntities(a, sameLayers), fromDxf = ResolvedEntities(b, sameLayers);
        size_t matched = 0, total = 0, differing = 0;
        for (const auto& [key, props] : fromDxf) {
            total += props.size();
            const auto twin = fromDwg.find(key);
            if (twin == fromDwg.end()) continue;
            matched += props.size();
            if (twin->second != props) {
                ++differing;
                if (differing <= 10)
                    ADD_FAILURE() << "kind " << std::get<1>(key) << " in '" << Narrow(std::get<0>(key))
                                  << "': DXF " << Describe(*props.begin()) << " / DWG " << Describe(*twin->second.begin());
            }
        }
        EXPECT_EQ(differing, 0u) << "of " << matched << " matched entities";
        // Nearly every entity finds its twin where it stands.
        EXPECT_GT(matched, total * 9 / 10) << matched << " of " << total;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "corpus not present";
}
