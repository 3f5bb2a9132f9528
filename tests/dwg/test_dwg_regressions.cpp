// Inputs under tests/fuzz/regressions/ that once made the DWG decoder read
// outside its buffer, allocate without bound or work without bound; each runs
// through the file reader and the object harness of the fuzz targets. Inputs
// named "read-*" are drawings that read: they also run through the
// conversion and the measuring pass, as fuzz_dwg_convert runs them. All
// others must fail the read.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgR2004.h"
#include "render/Canvas.h"
#include "view/Renderer.h"
#include "tests/dwg/DwgTestFiles.h"
#include "tests/fuzz/DwgObjectsHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Objects of each type number in the decoded file.
size_t CountType(const DwgFile& file, uint32_t type) {
    size_t n = 0;
    for (const auto& o : file.objects) n += o->type == type;
    return n;
}

// Points, knots and control points of the decoded polylines and splines.
uint64_t DecodedItems(const DwgFile& file) {
    uint64_t n = 0;
    for (const auto& o : file.objects) {
        if (const auto* p = o->As<DwgLwPolylineData>()) n += p->points.size() + p->bulges.size() + p->widths.size();
        if (const auto* sp = o->As<DwgSplineData>())
            n += sp->knots.size() + sp->controlPoints.size() + sp->fitPoints.size();
    }
    return n;
}

}  // namespace

TEST(DwgRegressions, FuzzFindingsFailCleanly) {
    const std::filesystem::path dir = std::filesystem::path(PV_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    std::vector<std::filesystem::path> inputs;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() != ".dxf") inputs.push_back(e.path());  // the DXF findings have their own test
    ASSERT_FALSE(inputs.empty());
    for (const auto& path : inputs) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const bool reads = name.rfind("read-", 0) == 0;
        const std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        DwgFile whole;
        const int rc = ReadDwgBuffer(bytes.data(), bytes.size(), whole);
        EXPECT_EQ(rc, reads ? 0 : -1);
        if (rc == 0) {
            // Every object takes at least four bytes of the file and every
            // reference one, and the objects decode from at most eight times
            // the file (and a megabyte), however far an R2004 section
            // decompresses.
            EXPECT_LE(whole.objects.size(), bytes.size() / 4);
            EXPECT_LE(whole.references.size(), bytes.size());
            uint64_t objectBytes = 0;
            for (const auto& o : whole.objects) objectBytes += o->size;
            EXPECT_LE(objectBytes, 8 * bytes.size() + (size_t(1) << 20));
            // Items that take a few bits each: four per byte of the file.
            EXPECT_LE(DecodedItems(whole), 4 * bytes.size());
            const size_t blockRecords = CountType(whole, 49), layers = CountType(whole, 51);
            DrawingDatabase drawing;
            drawing.ResetDrawing(true, false);
            ConvertDwgDrawing(whole, drawing);
            ReleaseDwgFile(whole);
            MeasureDrawing(drawing);
            // One block per block record and one layer per layer object,
            // however often the tables list them (beside those made for
            // entities on a layer the table lacks).
            EXPECT_LE(drawing.blocks.size(), blockRecords);
            size_t listed = 0;
            for (const auto& [number, layer] : drawing.layers) listed += layer.listed ? 1 : 0;
            EXPECT_LE(listed, layers);
            EXPECT_LE(drawing.layers.size() - listed, DrawingDatabase::kMaxUnlistedLayers);
        }

        if (dwgtest::VersionOf(bytes) == "AC1018") {
            // Every page takes a page header of at least 20 bytes of the file.
            R2004Container c;
            if (ReadR2004Container(bytes.data(), bytes.size(), c) == 0) {
                EXPECT_LE(c.pages.size() * 20, bytes.size());
            }
        }

        DwgFile objects;
        DecodeDwgObjectsAtEveryOffset(bytes.data(), bytes.size(), objects);
        // Nothing decoded can claim more than the input holds.
        EXPECT_LE(objects.references.size(), bytes.size());
        for (const auto& o : objects.objects) {
            EXPECT_LE(o->size, bytes.size());
            EXPECT_LE(o->raw.size(), bytes.size());
            if (o->entity) {
                EXPECT_LE(o->entity->reactors.size(), bytes.size());
            }
        }
        // The objects that fail stop there: at most one object per offset.
        EXPECT_LE(objects.objects.size(), 32u);
    }
}
