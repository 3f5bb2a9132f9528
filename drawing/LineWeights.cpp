/*
 * Converts lineweights in two steps: a DWG index becomes a weight word, here 7 becomes 25, and an
 * entity's word becomes a pixel width.
 */
#include "drawing/LineWeights.h"

#include "render/AciPalette.h"

#include <algorithm>

uint32_t EntityLineWidth(int32_t lineWeight, uint32_t layerWidth) {
    // Tested before the other negatives, which take the layer's width.
    if (lineWeight == -3) return 1;
    if (lineWeight < 0) return layerWidth;
    return LineWeightToPixels(std::min<int32_t>(lineWeight, 211));
}

int32_t DwgLineWeight(uint32_t index) {
    static constexpr int32_t kWeights[24] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    if (index < 24) return kWeights[index];
    if (index == 29) return -1;
    if (index == 30) return -2;
    return -3;
}
