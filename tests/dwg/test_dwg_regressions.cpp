// Inputs under tests/fuzz/regressions/ that once made the DWG decoder read
// outside its buffer or allocate without bound; each runs through both the
// file reader and the object harness of the fuzz targets.
#include "dwg/DwgFileReader.h"
#include "tests/dwg/DwgTestFiles.h"
#include "tests/fuzz/DwgObjectsHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(DwgRegressions, FuzzFindingsFailCleanly) {
    const std::filesystem::path dir = std::filesystem::path(PV_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    std::vector<std::filesystem::path> inputs;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() != ".dxf") inputs.push_back(e.path());  // the DXF findings have their own test
    ASSERT_FALSE(inputs.empty());
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        DwgFile whole;
        EXPECT_EQ(ReadDwgBuffer(bytes.data(), bytes.size(), whole), -1);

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
