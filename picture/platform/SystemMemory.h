#pragma once

#include <cstddef>

// Memory pages straight from the operating system; each system has its own
// source file beside this one, chosen by the build.
namespace pixaro::system_memory {

struct Block {
    void* base = nullptr;
    std::size_t size = 0;
};

// A block of fresh pages that read as zeros and have not been touched; empty when there is
// no memory for it. Large blocks start on a huge-page boundary where the system has them.
Block MapBlock(std::size_t size);
void UnmapBlock(const Block& block);

// Whole pages the program no longer needs. ReleaseZeroed: they read as zeros afterwards.
// ReleaseUnread: the program never reads them again, so what they then hold does not matter.
void ReleaseZeroed(void* pages, std::size_t size);
void ReleaseUnread(void* pages, std::size_t size);

}  // namespace pixaro::system_memory
