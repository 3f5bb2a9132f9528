/*
 * Decodes the drawings of the corpus with ReadDwgFileData and checks the resulting DwgFile, not a
 * rendered picture. The version string at the start of each file decides which test looks at it:
 * the first takes R13 to R2000, the second takes the rest, so the two never share a file. Two
 * helpers go from a control handle in the header to the table objects it lists, and the first test
 * uses them to check layers, blocks and entity links. Without a corpus both tests skip.
 */
#include "dwg/DwgFileReader.h"
#include "dwg/DwgReader.h"
#include "dwg/DwgTableObjects.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Follows the header's layer control handle to its entries. An entry that is unresolved or not a
// DwgLayer is left out, so the result can be shorter than the entry list, and a missing control
// gives an empty vector. The pointers are borrowed, not copied.
std::vector<const DwgLayer*> Layers(const DwgFile& file) {
    std::vector<const DwgLayer*> layers;
    const DwgHandleRef* ref = file.header.LayerControl();
    if (!ref || !ref->object) return layers;
    const DwgTableControl* control = ref->object->As<DwgTableControl>();
    if (!control) return layers;
    for (const DwgHandleRef* e : control->entries)
        if (e->object)
            if (const DwgLayer* l = e->object->As<DwgLayer>()) layers.push_back(l);
    return layers;
}

std::vector<const DwgBlockRecord*> Blocks(const DwgFile& file) {
    std::vector<const DwgBlockRecord*> blocks;
    const DwgHandleRef* ref = file.header.BlockControl();
    if (!ref || !ref->object) return blocks;
    const DwgBlockControl* control = ref->object->As<DwgBlockControl>();
    if (!control) return blocks;
    for (const DwgHandleRef* e : control->entries)
        if (e->object)
            if (const DwgBlockRecord* b = e->object->As<DwgBlockRecord>()) blocks.push_back(b);
    return blocks;
}

}  // namespace

TEST(DwgCorpus, EveryR13ToR2000FileDecodesWithMatchingChecksums) {
    const auto files = dwgtest::CorpusDwgFiles();
    if (files.empty()) GTEST_SKIP() << "no DWG corpus";
    int decoded = 0;
    for (const auto& path : files) {
        const std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        // Files of other releases are passed over here and picked up by the second test, which has
        // the opposite condition.
        if (!dwgtest::IsR13ToR2000(dwgtest::VersionOf(bytes))) continue;
        SCOPED_TRACE(path.filename().string());
        DwgFile file;
        ASSERT_EQ(ReadDwgFileData(path, file), 0);
        ++decoded;
        // File header, header variables, classes and at least one map section.
        EXPECT_GE(file.checksums.size(), 4u);
        for (const DwgChecksum& c : file.checksums) EXPECT_TRUE(c.Matches()) << c.section;
        EXPECT_GT(file.objects.size(), 10u);

        const auto layers = Layers(file);
        ASSERT_FALSE(layers.empty());
        // A set holds a name once, so the count below asks whether a layer named 0 is present; it
        // is 1 however many layers share the name.
        std::set<std::string> names;
        for (const DwgLayer* l : layers) names.insert(l->name);
        EXPECT_EQ(names.count("0"), 1u);
        for (const DwgLayer* l : layers) EXPECT_LE(l->color.value, 256u) << l->name;

        // The block records are owned by the block control; a block's first
        // entity comes no later than its last in the object array.
        const DwgHandleRef* blockControl = file.header.BlockControl();
        // Each link is asserted before the next line follows it, because a failed ASSERT leaves
        // the test while a failed EXPECT would run on into the null pointer.
        ASSERT_NE(blockControl, nullptr);
        ASSERT_NE(blockControl->object, nullptr);
        const auto* control = blockControl->object->As<DwgBlockControl>();
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->modelSpace, nullptr);
        ASSERT_NE(control->modelSpace->object, nullptr);
        EXPECT_EQ(control->modelSpace->object->type, 49u);
        for (const DwgBlockRecord* b : Blocks(file)) {
            EXPECT_EQ(b->owner->object, blockControl->object) << b->name;
            // Blocks without entities, or with an end that did not resolve, have no order to
            // check.
            if (b->firstEntity && b->firstEntity->object && b->lastEntity && b->lastEntity->object) {
                EXPECT_LE(b->firstEntity->object->index, b->lastEntity->object->index) << b->name;
            }
        }
        // The entity layers resolve to LAYER objects.
        size_t entities = 0, onLayers = 0;
        for (const auto& o : file.objects) {
            // Only entities that carry a layer handle are counted, so the equality below fails as
            // soon as one such handle leads to nothing or to another kind of object.
            if (o->kind != kDwgEntity || !o->entity->layer) continue;
            ++entities;
            if (o->entity->layer->object && o->entity->layer->object->As<DwgLayer>()) ++onLayers;
        }
        EXPECT_EQ(onLayers, entities);
    }
    // A corpus whose files were all filtered out above fails here instead of passing with nothing
    // decoded.
    EXPECT_GT(decoded, 0);
}

// Three outcomes are told apart by version string: AC1018 is checked for its release only, the
// four later codes must read with result 0, and whatever remains must return -1.
TEST(DwgCorpus, OtherReleasesAreRecognisedAndRefused) {
    const auto files = dwgtest::CorpusDwgFiles();
    if (files.empty()) GTEST_SKIP() << "no DWG corpus";
    for (const auto& path : files) {
        const std::vector<uint8_t> bytes = dwgtest::LoadFile(path);
        const std::string version = dwgtest::VersionOf(bytes);
        if (dwgtest::IsR13ToR2000(version)) continue;
        SCOPED_TRACE(path.filename().string());
        DwgFile file;
        const int result = ReadDwgFileData(path, file);
        if (version == "AC1018") {
            EXPECT_EQ(file.release, kDwgR2004);
            continue;
        }
        if (version == "AC1021" || version == "AC1024" || version == "AC1027" || version == "AC1032") {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(file.release, version == "AC1021"   ? kDwgR2007
                                    : version == "AC1024" ? kDwgR2010
                                    : version == "AC1027" ? kDwgR2013
                                                          : kDwgR2018);
            // Every object's CRC was compared and matched.
            EXPECT_GT(file.objectCrcsCompared, 0u);
            // Zero mismatches would also hold if nothing had been compared, which is why the count
            // above must be positive too.
            EXPECT_EQ(file.objectCrcMismatches, 0u);
            EXPECT_FALSE(file.classes.empty());
            EXPECT_EQ(file.classes.front().number, 500u);
            continue;
        }
        EXPECT_EQ(result, -1);
        const char* message = DwgReadMessage(file.release, result);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(file.release, kDwgUnknown);
        // The refusal must have its own wording and not fall back to the general read error.
        EXPECT_STRNE(message, "Error reading DWG file!");
    }
}
