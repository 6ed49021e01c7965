#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "picture/Graphic.h"

namespace pixaro {

// Raised when a read would leave the bytes that are there. Each decoder decides what that
// means: a metafile player skips the record, the bitmap decoder calls the file truncated,
// the EXIF reader finds no orientation.
struct OutOfBounds {};

enum class ByteOrder { LittleEndian, BigEndian };

// A bounds-checked view of a byte range whose numbers are stored in one byte order. Offsets
// are relative to its start and every read is checked against its size, whatever the file
// claims.
class ByteView {
  public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size, ByteOrder order = ByteOrder::LittleEndian)
        : data_(data), size_(size), order_(order) {}
    explicit ByteView(ByteSpan bytes, ByteOrder order = ByteOrder::LittleEndian)
        : ByteView(bytes.data(), bytes.size(), order) {}

    std::size_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_; }
    ByteSpan Span() const { return ByteSpan(data_, size_); }
    bool Has(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    ByteView Sub(std::size_t offset, std::size_t length) const {
        Require(offset, length);
        return ByteView(data_ + offset, length, order_);
    }
    // From `offset` to the end; empty when `offset` lies beyond it.
    ByteView From(std::size_t offset) const {
        return offset >= size_ ? ByteView(nullptr, 0, order_)
                               : ByteView(data_ + offset, size_ - offset, order_);
    }
    // The `length` bytes from `offset`, for reading in bulk.
    const std::uint8_t* At(std::size_t offset, std::size_t length) const {
        Require(offset, length);
        return data_ + offset;
    }

    std::uint8_t U8(std::size_t offset) const { return *At(offset, 1); }
    std::uint16_t U16(std::size_t offset) const {
        const std::uint8_t* p = At(offset, 2);
        return static_cast<std::uint16_t>(Little() ? p[0] | p[1] << 8 : p[1] | p[0] << 8);
    }
    std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(std::size_t offset) const {
        const std::uint8_t* p = At(offset, 4);
        const auto byte = [&](std::size_t i) { return std::uint32_t{p[Little() ? i : 3 - i]}; };
        return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(std::size_t offset) const {
        const std::uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

  private:
    bool Little() const { return order_ == ByteOrder::LittleEndian; }
    void Require(std::size_t offset, std::size_t length) const {
        if (!Has(offset, length)) throw OutOfBounds{};
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    ByteOrder order_ = ByteOrder::LittleEndian;
};

}  // namespace pixaro
