/*
 * Checks a point list that keeps short contents in itself and moves longer ones to the heap.
 * Filled() builds lists whose points tell their own index, and ExpectFilled() reads them back
 * after each copy, move or growth. The sizes are chosen on both sides of the inline room, so that
 * each kind of storage is replaced by the other.
 */
#include "entities/VertexList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

VertexList Filled(size_t n) {
    VertexList l;
    for (size_t i = 0; i < n; ++i) l.push_back({double(i), -double(i)});
    return l;
}

void ExpectFilled(const VertexList& l, size_t n) {
    // A wrong size leaves this helper at once, so the loop never reads past the end of the list.
    ASSERT_EQ(l.size(), n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(l[i].x, double(i)) << i;
        EXPECT_EQ(l[i].y, -double(i)) << i;
    }
}

}  // namespace

TEST(VertexList, KeepsEveryPointInPlaceAndPastTheInlineRoom) {
    // In place, at the edge of the inline room, and on the heap after growing.
    for (size_t n : {0u, 1u, 2u, 3u, 5u, 64u, 1000u}) {
        SCOPED_TRACE(n);
        const VertexList l = Filled(n);
        ExpectFilled(l, n);
        EXPECT_EQ(l.empty(), n == 0);
        EXPECT_GE(l.capacity(), n);
        if (n <= VertexList::kInline) {
            EXPECT_EQ(l.capacity(), VertexList::kInline);
        }
        EXPECT_EQ(size_t(l.end() - l.begin()), n);
    }
}

TEST(VertexList, CopiesAndMovesBetweenInlineAndHeapLists) {
    // Small and large sizes are paired both ways, so an assignment must also free or reuse a heap
    // block the target already has.
    for (size_t from : {1u, 2u, 7u})
        for (size_t to : {0u, 2u, 9u}) {
            SCOPED_TRACE(testing::Message() << from << " onto " << to);
            VertexList source = Filled(from);
            VertexList copy = Filled(to);
            copy = source;
            ExpectFilled(copy, from);
            ExpectFilled(source, from);
            copy[0].x = 42;  // the copy owns its points
            EXPECT_EQ(source[0].x, 0);

            VertexList moved = Filled(to);
            moved = std::move(source);
            ExpectFilled(moved, from);
            EXPECT_TRUE(source.empty());
            source.push_back({5, 6});  // a moved-from list is usable
            EXPECT_EQ(source.size(), 1u);

            VertexList constructed(std::move(moved));
            ExpectFilled(constructed, from);
            EXPECT_TRUE(moved.empty());
        }
}

TEST(VertexList, PushOfItsOwnPointWhileGrowing) {
    for (size_t n : {2u, 4u}) {  // full inline, full heap block
        VertexList l = Filled(n);
        ASSERT_EQ(l.size(), l.capacity());
        // The argument refers into the list's own storage, which growing replaces; the value must
        // be taken before the old block goes.
        l.push_back(l[0]);
        ASSERT_EQ(l.size(), n + 1);
        EXPECT_EQ(l.back().x, 0);
        EXPECT_EQ(l.back().y, 0);
        EXPECT_EQ(l[n - 1].x, double(n - 1));
    }
}

TEST(VertexList, AssignAppendResizeAndClear) {
    VertexList l{{1, 1}, {2, 2}, {3, 3}};
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l.front().x, 1);
    EXPECT_EQ(l.back().y, 3);

    const std::vector<Vertex2> more = {{4, 4}, {5, 5}};
    l.append(more.data(), more.data() + more.size());
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[4].x, 5);

    l.assign(more.data(), more.data() + 1);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].x, 4);

    l.resize(3);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].x, 4);
    // This slot held (3, 3) before assign() shortened the list, so resize() must overwrite old
    // contents, not just raise the count.
    EXPECT_EQ(l[2].x, 0);  // new points are at the origin

    l = {{9, 8}};
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].y, 8);

    l.clear();
    EXPECT_TRUE(l.empty());
    l.reserve(100);
    EXPECT_GE(l.capacity(), 100u);
    EXPECT_TRUE(l.empty());
}
