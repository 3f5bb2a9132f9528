// Movable global memory blocks: the packed DIB handed to the host lives in one.
// On Windows these are GlobalAlloc/GlobalLock/...; elsewhere a small block
// layer of the library's own with the same contract.
#pragma once

#include <cstddef>

using GlobalHandle = void*;

GlobalHandle GlobalBlockAlloc(size_t bytes);  // zero-initialised, movable; nullptr on failure
GlobalHandle GlobalBlockRealloc(GlobalHandle h, size_t bytes);  // nullptr on failure (h stays valid)
void* GlobalBlockLock(GlobalHandle h);
void GlobalBlockUnlock(GlobalHandle h);
size_t GlobalBlockSize(GlobalHandle h);
void GlobalBlockFree(GlobalHandle h);
