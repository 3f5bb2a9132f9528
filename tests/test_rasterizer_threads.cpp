// The rasterizer threads each conversion's screen gets when the command
// converts several drawings at once.
#include "cli/RasterizerThreads.h"

#include <gtest/gtest.h>

TEST(RasterizerThreads, ConversionsAtOnceShareTheCores) {
    struct Case {
        size_t conversions, cores;
        int each;
    } cases[] = {
        {0, 4, -1},   {1, 4, -1},   {1, 2, -1},  // one conversion on a few cores: the driver's own choice
        {1, 15, 4},   {0, 15, 4},   {2, 64, 4},  // never more than a few on one screen
        {2, 15, 4},   {4, 15, 3},  {7, 15, 2},
        {8, 15, 0},   {15, 15, 0}, {40, 15, 0},  // under two cores each: on the conversion's thread
        {2, 1, 0},    {2, 0, 0},   // a machine that says it has no cores counts as one
    };
    for (const Case& c : cases)
        EXPECT_EQ(RasterizerThreadsEach(c.conversions, c.cores), c.each) << c.conversions << " on " << c.cores;
}
