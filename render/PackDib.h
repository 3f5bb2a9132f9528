// The packed device-independent bitmap handed to the host: a 40-byte
// information header, the colour table (none at 24 bits) and the bottom-up
// rows padded to 4 bytes, in one movable global memory block.
#pragma once

#include "platform/GlobalMemory.h"
#include "render/Bitmap.h"

// nullptr when the block cannot be allocated or the bitmap is inconsistent.
GlobalHandle PackDib(const Bitmap& bitmap);
