#include "picture/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "base/Error.h"
#include "picture/Messages.h"
#include "picture/platform/SystemMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXARO_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXARO_PLAIN_HEAP 1
#endif
#endif

namespace pixaro {

namespace {

constexpr std::size_t SmallPage = 4096;
// Below this a block is not worth keeping: the heap recycles small blocks by itself.
constexpr std::size_t PooledMinimum = std::size_t{1} << 20;

using system_memory::Block;

std::size_t RoundUp(std::size_t value, std::size_t step) {
    return (value + step - 1) / step * step;
}

// A fresh block reads as zeros and has not been touched.
#ifdef PIXARO_PLAIN_HEAP
// Under AddressSanitizer the heap is used, so overruns into pixel memory are caught.
Block NewBlock(std::size_t size) {
    void* base = std::calloc(size, 1);
    return base ? Block{base, size} : Block{};
}
void FreeBlock(const Block& block) { std::free(block.base); }
#else
Block NewBlock(std::size_t size) { return system_memory::MapBlock(size); }
void FreeBlock(const Block& block) { system_memory::UnmapBlock(block); }
#endif

class SparePool {
  public:
    // A block of at least `size` bytes, the spare when it fits. `fresh` tells whether it
    // was mapped just now (and so reads as zeros).
    Block Take(std::size_t size, bool& fresh) {
        Block unfit;
        {
            std::lock_guard lock(mutex_);
            fresh = spare_.size < size;
            if (!fresh) return std::exchange(spare_, Block{});
            unfit = std::exchange(spare_, Block{});
        }
        // Give the unfit spare back before mapping, so both never exist at once.
        if (unfit.base) FreeBlock(unfit);
        // Page-rounded, not huge-page rounded: a partial last huge page would be resident whole.
        return NewBlock(RoundUp(size, SmallPage));
    }

    void Give(Block block) {
        {
            std::lock_guard lock(mutex_);
            if (block.size > spare_.size) std::swap(block, spare_);
        }
        if (block.base) FreeBlock(block);
    }

    void Drop() {
        Block dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = std::exchange(spare_, Block{});
        }
        if (dropped.base) FreeBlock(dropped);
    }

  private:
    std::mutex mutex_;
    Block spare_;
};

SparePool& Pool() {
    static SparePool pool;
    return pool;
}

void ReturnBlock(void* info) {
    auto* block = static_cast<Block*>(info);
    Pool().Give(*block);
    delete block;
}

[[noreturn]] void ThrowOutOfMemory(int width, int height) {
    throw Error(messages::NoMemoryForPicture(width, height), Fault::OutOfMemory);
}

// Zeros a recycled block without touching its whole pages: they are handed back and read
// as zeros again, so a large screen with a small image costs only what the image covers.
void Clear(void* base, std::size_t size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t pagesBegin = RoundUp(begin, SmallPage);
    const std::uintptr_t pagesEnd = (begin + size) / SmallPage * SmallPage;
    if (pagesEnd <= pagesBegin) {
        std::memset(base, 0, size);
        return;
    }
    std::memset(base, 0, pagesBegin - begin);
    system_memory::ReleaseZeroed(reinterpret_cast<void*>(pagesBegin), pagesEnd - pagesBegin);
    std::memset(reinterpret_cast<void*>(pagesEnd), 0, begin + size - pagesEnd);
}

QImage Allocate(int width, int height, QImage::Format format, bool cleared) {
    const qsizetype bytesPerLine = qsizetype{width} * 4;
    const auto size = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    if (size < PooledMinimum) {
        QImage image(width, height, format);
        if (image.isNull()) ThrowOutOfMemory(width, height);
        if (cleared) image.fill(0);
        return image;
    }
    bool fresh = false;
    const Block block = Pool().Take(size, fresh);
    if (!block.base) ThrowOutOfMemory(width, height);
    if (cleared && !fresh) Clear(block.base, size);
    auto* owner = new Block(block);
    QImage image(static_cast<uchar*>(block.base), width, height, bytesPerLine, format, ReturnBlock,
                 owner);
    if (image.isNull()) {
        ReturnBlock(owner);
        ThrowOutOfMemory(width, height);
    }
    return image;
}

}  // namespace

QImage AllocatePixels(int width, int height, QImage::Format format) {
    return Allocate(width, height, format, false);
}

QImage AllocateClearedPixels(int width, int height, QImage::Format format) {
    return Allocate(width, height, format, true);
}

void DropSparePixels() { Pool().Drop(); }

}  // namespace pixaro
