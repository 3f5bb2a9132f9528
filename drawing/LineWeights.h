// Line weights of entities: the lineweight word of the file (hundredths of a
// millimetre, or by layer -1, by block -2, default -3) against its layer's
// width, and the index form of DWG files.
#pragma once

#include <cstdint>

// The pixels an entity is drawn with: its own weight by LineWeightToPixels
// (at most that of the largest standard weight, 2.11 mm), the layer's width
// by layer, by block and for any other negative word, 1 by default.
uint32_t EntityLineWidth(int32_t lineWeight, uint32_t layerWidth);

// The lineweight word of a DWG lineweight index: 0 to 23 the standard
// weights, 29 by layer, 30 by block, 31 (and anything else) default.
int32_t DwgLineWeight(uint32_t index);
