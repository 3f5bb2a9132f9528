// How many rasterizer threads each conversion's GL screen gets when the
// command converts several drawings at once.
#pragma once

#include <cstddef>

// Mesa's software renderer gives the screen of every thread that draws as
// many rasterizer threads as there are cores (LP_NUM_THREADS, read when a
// screen is made); conversions on several threads share the cores instead.
// More than a few threads on one screen cost more than they give: they
// fault in the pages of one large colour buffer together and wait for each
// other in the kernel (a blank 8192 px image: 1.5 s with 15 threads, 0.4 s
// with 4).
constexpr size_t kMostRasterizerThreads = 4;

// The rasterizer threads for each of `conversions` at once on `cores`: at
// most kMostRasterizerThreads; -1 to leave the driver's choice (one
// conversion on a machine of no more cores than that), 0 (rasterize on the
// conversion's own thread) when fewer than two cores come to each.
int RasterizerThreadsEach(size_t conversions, size_t cores);

// Sets LP_NUM_THREADS for `conversions` at once on this machine's cores,
// unless the user has set it. Call it before any conversion thread starts.
void ShareCoresAmongScreens(size_t conversions);
