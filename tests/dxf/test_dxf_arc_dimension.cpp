// ARC_DIMENSION: drawn from its block as other dimensions are; one without
// a block is not drawn, and noted.
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <string>

using dxftest::Groups;
using dxftest::Section;
using fidelity::Image;

TEST(DxfArcDimension, DrawsItsBlock) {
    // The block's one entity is an arc of radius 10 round the origin from 0 to 90 degrees, so its
    // ink stays in the upper right quadrant.
    const std::string blocks =
        Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}}) +
                              Groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "90"}}) +
                              Groups({{0, "ENDBLK"}}));
    // The first record names the block in group 2; the second has no group 2 and its points lie in
    // the lower left.
    const std::string dims =
        Groups({{0, "ARC_DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "10"}, {20, "0"}, {70, "5"}, {13, "10"},
                {23, "0"}, {14, "0"}, {24, "10"}, {15, "0"}, {25, "0"}}) +
        Groups({{0, "ARC_DIMENSION"}, {8, "0"}, {10, "-10"}, {20, "-10"}, {70, "5"}, {13, "-10"}, {23, "-10"},
                {14, "-15"}, {24, "-15"}, {15, "-12"}, {25, "-12"}});
    Image img("arc_dimension.dxf", dims, blocks);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(10 * 0.70710678, 10 * 0.70710678)) << "the block's arc";
    // This is about the point at 135 degrees on the same circle, which an arc ending at 90 leaves
    // blank.
    EXPECT_FALSE(img.Inked(-7, 7, 3));
    EXPECT_EQ(img.Drawing().notes.NotDrawnCounts().count("ARC_DIMENSION"), 1u);
}
