#include <windows.h>

#include <cstring>

#include "picture/platform/SystemMemory.h"

namespace pixaro::system_memory {

// Large pages need a privilege that ordinary users lack, so blocks use normal pages.
Block MapBlock(std::size_t size) {
    void* base = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return base ? Block{base, size} : Block{};
}

void UnmapBlock(const Block& block) { VirtualFree(block.base, 0, MEM_RELEASE); }

// Pages can be given back and read as zeros only through decommitting a mapped block, which
// these need not be; zeroing them is what remains.
void ReleaseZeroed(void* pages, std::size_t size) { std::memset(pages, 0, size); }

// Heap pages cannot be given back one by one; they go with their buffer.
void ReleaseUnread(void*, std::size_t) {}

}  // namespace pixaro::system_memory
