// The packed device-independent bitmap handed to the host: a 40-byte
// information header, the colour table (none at 24 bits) and the bottom-up
// rows padded to 4 bytes, in one movable global memory block.
#pragma once

#include "platform/GlobalMemory.h"
#include "render/Bitmap.h"

#include <cstdint>

// nullptr when the block cannot be allocated or the bitmap is inconsistent.
GlobalHandle PackDib(const Bitmap& bitmap);

// A block for a width x height image of `bits` bits a pixel (1, 4, 8 or 24),
// its header written and its colour table zero, locked: `rows` is where its
// rows go, for the caller to fill and then unlock the block. nullptr when
// it cannot be allocated.
GlobalHandle NewDib(int width, int height, int bits, uint8_t** rows);
