#include <sys/mman.h>

#include <cstdint>

#include "picture/platform/SystemMemory.h"

namespace pixaro::system_memory {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step) {
    return (value + step - 1) / step * step;
}

}  // namespace

Block MapBlock(std::size_t size) {
    // Over-map by one huge page and trim, so the block starts on a 2 MiB boundary.
    const std::size_t mapped = size + HugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return {};
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, HugePage);
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = start + mapped - (aligned + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* base = reinterpret_cast<void*>(aligned);
    madvise(base, size, MADV_HUGEPAGE);
    return {base, size};
}

void UnmapBlock(const Block& block) { munmap(block.base, block.size); }

void ReleaseZeroed(void* pages, std::size_t size) { madvise(pages, size, MADV_DONTNEED); }

void ReleaseUnread(void* pages, std::size_t size) { madvise(pages, size, MADV_DONTNEED); }

}  // namespace pixaro::system_memory
