// Movable memory blocks of the library's own: a handle names a small control
// record that owns the data, so a reallocation may move the data while the
// handle stays the same.
#include "platform/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x50564D42;  // "PVMB"

struct Block {
    uint32_t magic;
    uint32_t locks;
    size_t size;
    void* data;
};

Block* FromHandle(GlobalHandle h) {
    Block* b = static_cast<Block*>(h);
    return b && b->magic == kMagic ? b : nullptr;
}

}  // namespace

GlobalHandle GlobalBlockAlloc(size_t bytes) {
    Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!b) return nullptr;
    b->data = std::calloc(bytes ? bytes : 1, 1);
    if (!b->data) {
        std::free(b);
        return nullptr;
    }
    b->magic = kMagic;
    b->locks = 0;
    b->size = bytes;
    return b;
}

GlobalHandle GlobalBlockRealloc(GlobalHandle h, size_t bytes) {
    Block* b = FromHandle(h);
    if (!b) return nullptr;
    void* data = std::realloc(b->data, bytes ? bytes : 1);
    if (!data) return nullptr;
    if (bytes > b->size) std::memset(static_cast<uint8_t*>(data) + b->size, 0, bytes - b->size);
    b->data = data;
    b->size = bytes;
    return b;
}

void* GlobalBlockLock(GlobalHandle h) {
    Block* b = FromHandle(h);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

void GlobalBlockUnlock(GlobalHandle h) {
    Block* b = FromHandle(h);
    if (b && b->locks > 0) --b->locks;
}

size_t GlobalBlockSize(GlobalHandle h) {
    Block* b = FromHandle(h);
    return b ? b->size : 0;
}

void GlobalBlockFree(GlobalHandle h) {
    Block* b = FromHandle(h);
    if (!b) return;
    std::free(b->data);
    b->magic = 0;
    std::free(b);
}
