// winbase.h declares a function GlobalHandle, the name of our handle type.
#define GlobalHandle Win32GlobalHandle
#include <windows.h>
#undef GlobalHandle

#include "platform/GlobalMemory.h"

// The block is movable, so callers hold a handle and must use GlobalBlockLock to get a pointer to
// its bytes.
GlobalHandle GlobalBlockAlloc(size_t bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

GlobalHandle GlobalBlockRealloc(GlobalHandle h, size_t bytes) {
    if (!h) return nullptr;
    // A failed resize returns null but leaves the old block valid, so the caller must keep `h`
    // until the call succeeds.
    return GlobalReAlloc(static_cast<HGLOBAL>(h), bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

void* GlobalBlockLock(GlobalHandle h) { return h ? GlobalLock(static_cast<HGLOBAL>(h)) : nullptr; }

void GlobalBlockUnlock(GlobalHandle h) {
    if (h) GlobalUnlock(static_cast<HGLOBAL>(h));
}

size_t GlobalBlockSize(GlobalHandle h) { return h ? GlobalSize(static_cast<HGLOBAL>(h)) : 0; }

void GlobalBlockFree(GlobalHandle h) {
    if (h) GlobalFree(static_cast<HGLOBAL>(h));
}
