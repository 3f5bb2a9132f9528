/*
 * Divides the machine's cores among conversions that run at once and passes the share to the GL
 * driver through the environment.
 */
#include "cli/RasterizerThreads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

int RasterizerThreadsEach(size_t conversions, size_t cores) {
    cores = std::max<size_t>(cores, 1);
    if (conversions < 2) return cores > kMostRasterizerThreads ? int(kMostRasterizerThreads) : -1;
    const size_t each = cores / conversions;
    // With 16 cores, 3 conversions come to 5 each, cut to 4; 12 conversions come to 1 each, given
    // as 0.
    return each < 2 ? 0 : int(std::min(each, kMostRasterizerThreads));
}

void ShareCoresAmongScreens(size_t conversions) {
    const int each = RasterizerThreadsEach(conversions, std::thread::hardware_concurrency());
    if (each >= 0) setenv("LP_NUM_THREADS", std::to_string(each).c_str(), 0);
}
