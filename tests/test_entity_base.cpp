/*
 * Checks the base entity's extents at three moments: zero when newly made, the markers kEmptyMin
 * and kEmptyMax once updated without vertices, and the bounds of its points after some are added.
 */
#include "entities/mmObject.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

TEST(EntityBase, NewEntityHasZeroExtentsAndNoGeometry) {
    mmObject o;
    EXPECT_EQ(o.type, TypeCode::Object);
    EXPECT_EQ(o.VertexCount(), 0);
    Extents e = o.GetExtents();
    EXPECT_EQ(e.minX, 0);
    EXPECT_EQ(e.maxY, 0);
    o.GenericUpdateExtents();
    EXPECT_EQ(o.extents.minX, kEmptyMin);
    EXPECT_EQ(o.extents.maxX, kEmptyMax);
}

TEST(EntityBase, AddVertexGrowsVertices) {
    mmObject o;
    o.AddVertex(1, 2);
    o.AddVertex(3, 4);
    EXPECT_EQ(o.VertexCount(), 2);
    o.GenericUpdateExtents();
    EXPECT_DOUBLE_EQ(o.extents.minX, 1);
    EXPECT_DOUBLE_EQ(o.extents.maxY, 4);
}
